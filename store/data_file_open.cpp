/*
 * Reads a data file in two steps, the first block to check the password and the whole file only
 * after a match. The header bytes stay in memory until the second read is done, because comparing
 * them shows whether the match also holds for the bytes being returned.
 */
#include "data_file_open.h"

#include "file_reading.h"
#include "wipe_guard.h"

#include <cerrno>
#include <cstring>

namespace {

// A read that failed, as the check's outcome.
PasswordCheckResult CheckOfFailedRead(Status read, std::span<char, MasterPasswordSize> password) {
    TerminateAndPad(password);
    // A braced list is evaluated left to right, so errno is tested before the status is moved
    // away.
    return {read.IsErrno(ENOENT) ? PasswordCheckOutcome::Missing : PasswordCheckOutcome::Unreadable,
            std::move(read)};
}

} // namespace

PasswordCheckResult ReadWithPassword(const std::string& path,
                                     std::span<char, MasterPasswordSize> password,
                                     DataFileImage& image, const WholeFileRead& readWhole) {
    image = {};
    std::uint8_t header[DataBlockSize];
    WipeGuard headerGuard(header);
    std::size_t got = 0;
    if (Status read = ReadFilePrefix(path, header, sizeof header, got, FileKind::RegularOnly);
        !read) {
        return CheckOfFailedRead(std::move(read), password);
    }
    PasswordCheckResult checked =
        CheckPasswordIn(std::span<const std::uint8_t>(header, got), path, password);
    if (!checked.IsMatch()) {
        return checked;
    }
    if (Status read = readWhole ? readWhole(image) : ReadDataFileImage(path, image); !read) {
        image = {};
        return CheckOfFailedRead(std::move(read), password);
    }
    // `got` may be less than a block for a short file, so just the bytes really checked are
    // compared, and only if the new read has that many.
    if (image.Bytes.size() >= got && std::memcmp(image.Bytes.data(), header, got) == 0) {
        return checked;
    }
    // The file was replaced between the two reads: the read that is loaded decides.
    return CheckPasswordIn(image.View(), path, password);
}

DataFileResult FailedRead(Status read) {
    DataFileResult result;
    result.Outcome = read.IsErrno(ENOENT) ? DataFileOutcome::Missing : DataFileOutcome::IoFailed;
    result.Reason = std::move(read);
    return result;
}
