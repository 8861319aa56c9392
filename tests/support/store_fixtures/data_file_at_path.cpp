/*
 * Reads a data file whole into a local image, then hands that image to the decode, the opening
 * into a list or the password check. The two loading calls go through ReadImage, which turns a
 * failed read and a lack of memory alike into a result, so neither decodes after a failed read.
 */
#include "data_file_at_path.h"

#include "data_file_open.h"

#include <cerrno>
#include <new>

namespace {

// The whole file, its read failure told as a load's outcome.
DataFileResult ReadImage(const std::string& path, DataFileImage& image) {
    try {
        if (Status read = ReadDataFileImage(path, image); !read) {
            return FailedRead(std::move(read));
        }
    } catch (const std::bad_alloc&) {
        // Dropped before the message is built, since the strings below need memory too.
        image = {};
        DataFileResult result;
        result.Outcome = DataFileOutcome::OutOfMemory;
        result.Reason = Status::FromErrno(ENOMEM, "no memory for the blocks of " + path);
        return result;
    }
    return {};
}

} // namespace

DataFileResult ReadDataFile(const std::string& path,
                            std::span<const char, MasterPasswordSize> masterPassword,
                            EntryBuffer& entries) {
    // Emptied before the read, so that a failed read cannot leave the entries of an earlier call
    // behind.
    entries.Release();
    DataFileImage image;
    if (DataFileResult read = ReadImage(path, image); !read) {
        return read;
    }
    return DecodeDataFile(image.View(), path, masterPassword, entries);
}

DataFileResult LoadFileIntoList(const std::string& path,
                                std::span<const char, MasterPasswordSize> masterPassword,
                                TPassList& list) {
    DataFileImage image;
    if (DataFileResult read = ReadImage(path, image); !read) {
        return read;
    }
    return OpenImageIntoList(image.View(), path, masterPassword, list);
}

PasswordCheckResult CheckPassword(const std::string& path,
                                  std::span<char, MasterPasswordSize> password) {
    DataFileImage image;
    return ReadWithPassword(path, password, image);
}
