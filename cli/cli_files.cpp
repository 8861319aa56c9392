#include "cli_files.h"

#include "data_file.h"
#include "file_system_ops.h"
#include "safe_replace.h"
#include "write_all.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <span>

namespace {

constexpr std::string_view SettingsName = "pass.ini"; // the window's, in its working directory

Status WriteNewFile(const std::string& path, std::string_view content) {
    const FileSystemOps& ops = CurrentFileSystemOps();
    // New, never an existing file or a link: as the safe replace makes its temporary file.
    const int fd = ops.CreateTemporary(path.c_str(), 0600);
    if (fd < 0) {
        const int error = errno;
        if (error == EEXIST) {
            return Status::Failure(EEXIST, path + " already exists (--force replaces it)");
        }
        return Status::FromErrno(error, path + " could not be created");
    }
    Status status;
    if (ops.SetMode(fd, 0600) != 0) { // the umask may have taken bits off, never added
        status = Status::FromErrno(errno, path + " could not be given mode 0600");
    }
    if (status) {
        status = WriteAll(fd, content, path + " could not be written");
    }
    if (status && ops.SyncFile(fd) != 0) {
        status = Status::FromErrno(errno, path + " could not be flushed to disk");
    }
    if (ops.CloseFile(fd) != 0 && status) {
        status = Status::FromErrno(errno, path + " could not be written");
    }
    if (!status) {
        ops.RemoveFile(path.c_str()); // ours alone: the exclusive create made it
    }
    return status;
}

// The old file is never changed (its mode and owner are its owner's): a new,
// private file of ours takes its name.
Status ReplaceExportFile(const std::string& path, std::string_view content) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(content.data()),
                                              content.size());
    return ReplaceWithNewFile(path, bytes);
}

// The folder part of `path`: "." for a bare name.
std::string Folder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool SameFolder(const std::string& a, const std::string& b) {
    const FileSystemOps& ops = CurrentFileSystemOps();
    struct stat first {};
    struct stat second {};
    return ops.Stat(a.c_str(), &first) == 0 && ops.Stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// What Wardlock keeps at `output` when it is named pass.dat or pass.ini and
// lies in the data file's folder or the working directory, whether that file
// exists yet or not (the window would take a plaintext file there for its
// own); empty otherwise.
std::string_view OwnFileNamed(const std::string& output, const std::string& dataFile) {
    const std::size_t slash = output.rfind('/');
    const std::string name = slash == std::string::npos ? output : output.substr(slash + 1);
    const std::string_view what = name == DataFileName   ? "its entries"
                                  : name == SettingsName ? "its settings"
                                                         : "";
    const std::string folder = Folder(output);
    if (what.empty() || !(SameFolder(folder, Folder(dataFile)) || SameFolder(folder, "."))) {
        return {};
    }
    return what;
}

} // namespace

Status RefuseOwnFile(const std::string& output, const std::string& dataFile) {
    const std::string never = ", which an export never writes over; nothing was written";
    if (const std::string_view what = OwnFileNamed(output, dataFile); !what.empty()) {
        return Status::Failure(EEXIST,
                               output + " is where Wardlock keeps " + std::string(what) + never);
    }
    const FileSystemOps& ops = CurrentFileSystemOps();
    struct stat out {};
    if (ops.Stat(output.c_str(), &out) != 0) {
        return Status::Ok(); // nothing there yet, or nothing it could be
    }
    const std::string beside = Folder(dataFile) + "/" + std::string(SettingsName);
    const struct {
        std::string Path;
        std::string What;
    } own[] = {{dataFile, "the data file " + dataFile},
               {std::string(SettingsName), "the settings file pass.ini"},
               {beside, "the settings file " + beside}};
    for (const auto& file : own) {
        struct stat info {};
        if (ops.Stat(file.Path.c_str(), &info) == 0 && info.st_dev == out.st_dev &&
            info.st_ino == out.st_ino) {
            return Status::Failure(EEXIST, output + " is " + file.What + never);
        }
    }
    return Status::Ok();
}

Status WriteExportFile(const std::string& path, std::string_view content, bool replace) {
    return replace ? ReplaceExportFile(path, content) : WriteNewFile(path, content);
}
