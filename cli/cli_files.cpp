#include "cli_files.h"

#include "commands.h"
#include "data_file.h"
#include "failure_sentence.h"
#include "file_system_ops.h"
#include "kept_file_names.h"
#include "safe_replace.h"
#include "temporary_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <span>
#include <utility>

namespace {

std::span<const std::uint8_t> Bytes(std::string_view content) {
    return {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()};
}

// A failure of the system's, or a file found not to be a regular one, told as
// the export's `step` ("./out could not be created: …"); any other says it all.
Status AsExportStep(Status done, const std::string& step) {
    if (done.Errno == 0 && !done.Is(StatusOutcome::NotRegularFile)) {
        return done;
    }
    return done.Reworded(step + ": " + ReasonText(done));
}

Status AlreadyThere(const std::string& path) {
    return Status::Failure(EEXIST, path + " already exists (--force replaces it)");
}

// Written whole beside `path` and renamed in only where nothing is, so that a
// killed export leaves no part of the file under its name.
Status WriteNewFile(const std::string& path, std::string_view content) {
    // Anything at `path`, even a link that leads nowhere, is the user's.
    if (struct stat info{}; CurrentFileSystemOps().LinkStat(path.c_str(), &info) == 0) {
        return AlreadyThere(path);
    }
    Status created = CreateNewFileOnce(path, Bytes(content));
    if (created.IsErrno(EEXIST)) {
        return AlreadyThere(path);
    }
    return AsExportStep(std::move(created), path + " could not be created");
}

// What an export cannot be written over, named for the user; empty for a
// regular file.
std::string_view NonFileKind(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a pipe";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return S_ISREG(mode) ? "" : "a device";
}

// The old file is never changed (its mode and owner are its owner's): a new,
// private file of ours takes its name.
Status ReplaceExportFile(const std::string& path, std::string_view content) {
    return AsExportStep(ReplaceWithNewFile(path, Bytes(content)), path + " could not be replaced");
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
    const std::string_view what = name == DataFileName       ? "its entries"
                                  : name == SettingsFileName ? "its settings"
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
    const std::string beside = Folder(dataFile) + "/" + std::string(SettingsFileName);
    const struct {
        std::string Path;
        std::string What;
    } own[] = {{dataFile, "the data file " + dataFile},
               {std::string(SettingsFileName), "the settings file pass.ini"},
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
    // Only looked at, never opened: what stands there may be a pipe (/dev/stdout)
    // reached through a link that names no file.
    if (struct stat info{}; CurrentFileSystemOps().Stat(path.c_str(), &info) == 0) {
        if (const std::string_view what = NonFileKind(info.st_mode); !what.empty()) {
            return Status::Failure(EINVAL, path + " is " + std::string(what) +
                                               ", not a file; nothing was written (without -o "
                                               "the export goes to standard output)");
        }
    }
    return replace ? ReplaceExportFile(path, content) : WriteNewFile(path, content);
}

void RemoveStaleExportsBeside(const std::string& path) {
    for (const std::string& removed : RemoveStaleExports(path)) {
        WriteWarning("removed " + removed + ", left behind by an export that did not finish");
    }
}
