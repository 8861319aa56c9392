#include "data_file_probe.h"

#include "data_file.h"
#include "file_reading.h"
#include "file_system_ops.h"
#include "path_walk.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

DataFileProbe Found(DataFileFound found, Status reason = Status::Ok()) {
    DataFileProbe probe;
    probe.Found = found;
    probe.Reason = std::move(reason);
    return probe;
}

// What a status says stands there, judged as the walk judges its end.
DataFileFound KindOf(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) {
        return DataFileFound::Folder;
    }
    if (!S_ISREG(info.st_mode)) {
        return DataFileFound::Special;
    }
    return info.st_nlink == 0 ? DataFileFound::Deleted : DataFileFound::DataFile;
}

// The walk follows a /proc/self/fd link by its text, which names no file once
// the file is deleted (or names a pipe): the system reaches what it holds.
DataFileProbe NothingWalked(const std::string& path) {
    struct stat info {};
    if (CurrentFileSystemOps().Stat(path.c_str(), &info) == 0) {
        if (const DataFileFound kind = KindOf(info); kind != DataFileFound::DataFile) {
            return Found(kind);
        }
    }
    return Found(DataFileFound::Missing, Status::FromErrno(ENOENT, path + " could not be opened"));
}

// A regular file open as `fd`, by its length and its first bytes.
DataFileProbe ByContent(int fd, const std::string& path, long long size) {
    DataFileProbe probe = Found(DataFileFound::DataFile);
    probe.Size = size;
    std::uint8_t start[ForeignFilePrefixSize];
    std::size_t got = 0;
    if (ReadOpenFilePrefix(fd, path, start, sizeof start, got)) {
        probe.Foreign = RecogniseForeignFile({start, got});
    } // else the read behind the password says why
    // A file shorter than a block has no password to try: a guess is named too.
    const bool shortFile = static_cast<std::size_t>(size) < DataBlockSize;
    if (probe.Foreign.Certain || (shortFile && probe.Foreign.Kind != ForeignKind::None)) {
        probe.Found = DataFileFound::Foreign;
    } else if (shortFile) {
        probe.Found = DataFileFound::Short;
    }
    return probe;
}

} // namespace

DataFileProbe ProbeDataFile(const std::string& path) {
    WalkedPath walked;
    if (Status done = WalkPath(path, walked); !done) {
        if (done.Is(StatusOutcome::LinkRefused)) {
            return Found(DataFileFound::LinkRefused, std::move(done));
        }
        return Found(done.IsErrno(ENOENT) ? DataFileFound::Missing : DataFileFound::NotExamined,
                     std::move(done));
    }
    if (!walked.Exists()) {
        return NothingWalked(path);
    }
    if (const DataFileFound kind = KindOf(walked.Info()); kind != DataFileFound::DataFile) {
        return Found(kind);
    }
    int fd = -1;
    struct stat info {};
    if (Status open = OpenWalkedForReading(walked, path, fd, info); !open) {
        return Found(open.IsErrno(ENOENT) ? DataFileFound::Missing : DataFileFound::NotOpened,
                     std::move(open));
    }
    DataFileProbe probe = ByContent(fd, path, static_cast<long long>(info.st_size));
    CurrentFileSystemOps().CloseRead(fd);
    return probe;
}
