/*
 * Lets a test act as another user. A forked child takes the wanted ids, runs the body and sends
 * its text back through a pipe; the parent drains the pipe and then reaps the child. A gtest check
 * that fails inside the body is recorded only in the child, so the body has to report through the
 * string it returns. The other functions prepare what such a child meets: a link and its target
 * with chosen owners, and a program path it can reach.
 */
#include "other_user.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

namespace {

bool TakeIds(uid_t uid) {
    if (uid == ::geteuid()) {
        return true;
    }
    // The order matters: once the uid is given up, the process may no longer change its groups or
    // its gid.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0 &&
           ::setresuid(uid, uid, uid) == 0;
}

// A write to a pipe may take only part of the text, so this goes on from what was taken. On an
// error it stops, and the parent gets a shorter text.
void WriteFully(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

std::string RunAsUser(uid_t uid, const std::function<std::string()>& body) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return "child failed: no pipe";
    }
    // Text still buffered in stdio would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        WriteFully(pipeFds[1], TakeIds(uid) ? body() : "child failed: the ids were refused");
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string said;
    char buffer[4096];
    ssize_t n = 0;
    // Read to the end before waiting: a child with more text than the pipe holds would block in
    // write and never exit. The end comes only once the parent's own write end is closed too.
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        said.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return "child failed: it did not end well";
    }
    return said;
}

std::string PlantLink(const std::string& link, uid_t linkOwner, uid_t fileOwner,
                      const std::string& text, CallSite caller) {
    const std::string target = link + ".target";
    WriteText(target, text);
    const auto step = [&](const char* what, int result) {
        // Saved first, since building the message may change errno.
        const int error = errno;
        if (result != 0) {
            ADD_FAILURE_AT(caller.File, caller.Line)
                << "planting " << link << ": " << what << " failed: " << std::strerror(error);
        }
    };
    step("chown", ::chown(target.c_str(), fileOwner, fileOwner));
    // Set explicitly because the umask limits the mode a file is created with.
    step("chmod", ::chmod(target.c_str(), 0666));
    step("symlink", ::symlink(target.c_str(), link.c_str()));
    // chown would follow the link and change the target's owner instead.
    step("lchown", ::lchown(link.c_str(), linkOwner, linkOwner));
    return link;
}

namespace {

// True when others may pass through every folder above `path`.
bool OthersCanReach(const std::filesystem::path& path) {
    // For /home/a/bin/tool this looks at /home/a/bin, /home/a, /home and /. The root is its own
    // parent, so the loop must break there.
    for (std::filesystem::path dir = path.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        struct stat info {};
        if (::stat(dir.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) {
            return false;
        }
        if (dir == dir.root_path()) {
            break;
        }
    }
    return true;
}

// The folder of the copies, removed when the test process ends.
class CopiesFolder {
public:
    CopiesFolder() {
        char name[] = "/tmp/wardlock-programs-XXXXXX";
        if (::mkdtemp(name) != nullptr) {
            Path = name;
            ::chmod(name, 0755); // entered by the other users, written by none
        }
    }
    ~CopiesFolder() {
        // A forked child has a copy of this object; only the process that made the folder may
        // remove it.
        if (!Path.empty() && ::getpid() == Owner) {
            std::error_code ignored;
            std::filesystem::remove_all(Path, ignored);
        }
    }
    CopiesFolder(const CopiesFolder&) = delete;
    CopiesFolder& operator=(const CopiesFolder&) = delete;

    std::string Path;

private:
    pid_t Owner = ::getpid();
};

} // namespace

std::string ProgramOtherUsersCanRun(const std::string& program) {
    const std::filesystem::path path = std::filesystem::absolute(program);
    if (OthersCanReach(path)) {
        return path.string();
    }
    static std::map<std::string, std::string> copies;
    if (const auto found = copies.find(path.string()); found != copies.end()) {
        return found->second;
    }
    // Made on first need, so a run whose programs are all reachable leaves /tmp alone.
    static const CopiesFolder folder;
    const std::string copy = folder.Path + "/" + path.filename().string();
    std::error_code error;
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing,
                               error);
    EXPECT_FALSE(error) << "cannot copy " << path << " to " << copy << ": " << error.message();
    ::chmod(copy.c_str(), 0755);
    copies[path.string()] = copy;
    return copy;
}
