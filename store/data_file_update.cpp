#include "data_file_update.h"

#include "file_system_ops.h"
#include "temporary_files.h"

#include <sys/stat.h>

Status ReadDataFileImage(const std::string& path, DataFileImage& image) {
    image = {};
    return ReadWholeFile(path, image.Bytes, FileKind::RegularOnly, &image.Identity);
}

// The file's state is taken before its bytes: a change between the two shows
// as a change at the next look. Unknown when it cannot be had: the save's
// comparison of bytes is left.
Status DataFileUpdate::Read() {
    if (!ReadFileState(Path, State)) {
        State = {};
    }
    return ReadDataFileImage(Path, Current);
}

Status DataFileUpdate::Begin(const std::string& path, const std::function<void()>& waiting,
                             std::chrono::milliseconds wait, const DataFileImage* loaded,
                             std::function<void()> writing) {
    Path = path;
    Current = {};
    State = {};
    Writing = std::move(writing);
    if (Status locked = Lock.Acquire(path, wait, waiting); !locked) {
        return locked;
    }
    RemoveStaleTemporaries(path);
    Status read = Read();
    // The file as loaded needs no look: only a change can be half written.
    if (read && (loaded == nullptr || !Current.SameBytes(*loaded))) {
        FileState quiet;
        read = WaitUntilQuiet(path, WatchedTimes::All, DefaultQuietWait, Writing, quiet);
        if (read && !SameState(quiet, State, WatchedTimes::All)) {
            read = Read();
        }
    }
    if (!read) {
        Lock.Release();
        Current = {};
        return read;
    }
    return Status::Ok();
}

DataFileResult
DataFileUpdate::ReplaceUnderLock(std::span<const char, MasterPasswordSize> masterPassword,
                                 const TPassList& list) {
    return PutUnderLock([&](const ExpectedFile& expected, std::vector<std::uint8_t>& written) {
        return ReplaceDataFileIfUnchanged(Path, masterPassword, list, expected, &written);
    });
}

DataFileResult DataFileUpdate::ReplaceWithSealedUnderLock(std::span<const std::uint8_t> sealed) {
    return PutUnderLock([&](const ExpectedFile& expected, std::vector<std::uint8_t>& written) {
        return ReplaceWithSealedIfUnchanged(Path, sealed, expected, &written);
    });
}

DataFileResult DataFileUpdate::PutUnderLock(
    const std::function<DataFileResult(const ExpectedFile&, std::vector<std::uint8_t>&)>& put) {
    DataFileImage written;
    // A sync tool takes no lock: the new file goes in only over the one read.
    const ExpectedFile expected{Current.View(), Current.Identity, State, Writing};
    DataFileResult saved = put(expected, written.Bytes);
    if (saved) {
        struct stat info {};
        if (CurrentFileSystemOps().Stat(Path.c_str(), &info) == 0) {
            written.Identity = {info.st_dev, info.st_ino};
            State = {written.Identity, info.st_size, info.st_mtim, info.st_ctim};
        } else {
            State = {};
        }
        Current = std::move(written);
    }
    return saved;
}
