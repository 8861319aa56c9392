#include "data_file_update.h"

#include "file_system_ops.h"
#include "temporary_files.h"

#include <sys/stat.h>

Status ReadDataFileImage(const std::string& path, DataFileImage& image) {
    image = {};
    return ReadWholeFile(path, image.Bytes, FileKind::RegularOnly, &image.Identity);
}

Status DataFileUpdate::Begin(const std::string& path, const std::function<void()>& waiting,
                             std::chrono::milliseconds wait) {
    Path = path;
    Current = {};
    if (Status locked = Lock.Acquire(path, wait, waiting); !locked) {
        return locked;
    }
    RemoveStaleTemporaries(path);
    if (Status read = ReadDataFileImage(path, Current); !read) {
        Lock.Release();
        return read;
    }
    return Status::Ok();
}

DataFileResult
DataFileUpdate::ReplaceUnderLock(std::span<const char, MasterPasswordSize> masterPassword,
                                 const TPassList& list) {
    DataFileImage written;
    // A sync tool takes no lock: the new file goes in only over the one read.
    const ExpectedFile expected{Current.View(), Current.Identity};
    DataFileResult saved =
        ReplaceDataFileIfUnchanged(Path, masterPassword, list, expected, &written.Bytes);
    if (saved) {
        struct stat info {};
        if (CurrentFileSystemOps().Stat(Path.c_str(), &info) == 0) {
            written.Identity = {info.st_dev, info.st_ino};
        }
        Current = std::move(written);
    }
    return saved;
}
