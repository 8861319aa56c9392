// Both programs turn core dumps off for themselves before any secret is in
// memory: a zero core-file limit, and not dumpable (which also keeps other
// processes of the same user from reading their memory). Seen from outside,
// as a user would, while each waits for its master password: the core limit
// in /proc/PID/limits is 0, and the files in /proc/PID belong to root although
// the process runs as an ordinary user (the kernel's mark of a process that
// is not dumpable).

#include "data_file.h"
#include "pass_list.h"
#include "program_run.h"

#include "scratch_dir.h"
#include "test_entries.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uid_t Nobody = 65534;

struct Seen {
    bool Alive = false;
    bool CoreLimitZero = false;
    bool NotDumpable = false; // /proc/PID/status is root's while the process is not
};

// The "Max core file size" line of /proc/PID/limits reads "0 0 bytes".
bool CoreLimitIsZero(pid_t pid) {
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    std::string line;
    while (std::getline(limits, line)) {
        if (line.rfind("Max core file size", 0) == 0) {
            std::istringstream fields(line.substr(std::strlen("Max core file size")));
            std::string soft, hard;
            fields >> soft >> hard;
            return soft == "0" && hard == "0";
        }
    }
    return false;
}

// Starts `program` in `dir` as an ordinary user (when we are root), its
// standard input a pipe that stays open and silent, so that it waits for its
// password; watches it for up to ten seconds, then ends it.
Seen WatchWaitingProgram(const std::string& program, const std::string& dir,
                         const std::vector<std::string>& args,
                         const std::vector<std::string>& environment) {
    int input[2];
    EXPECT_EQ(::pipe(input), 0);
    const bool root = ::geteuid() == 0;
    const uid_t user = root ? Nobody : ::geteuid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(input[0], 0);
        ::close(input[1]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (::chdir(dir.c_str()) != 0) {
            ::_exit(126);
        }
        if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(Nobody, Nobody, Nobody) != 0 ||
                     ::setresuid(Nobody, Nobody, Nobody) != 0)) {
            ::_exit(125);
        }
        for (const std::string& variable : environment) {
            ::putenv(const_cast<char*>(variable.c_str()));
        }
        ExecProgram(program, args);
    }
    ::close(input[0]);

    Seen seen;
    const std::string proc = "/proc/" + std::to_string(pid);
    const std::string exe = std::filesystem::canonical(program).string();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ADD_FAILURE() << program << " ended before its password was typed, status " << status;
            ::close(input[1]);
            return seen;
        }
        std::error_code error;
        struct stat info {};
        const bool started = std::filesystem::read_symlink(proc + "/exe", error).string() == exe;
        // Past exec, and past the program's first steps once the limit reads 0.
        if (started && CoreLimitIsZero(pid) && ::stat((proc + "/status").c_str(), &info) == 0) {
            seen.CoreLimitZero = true;
            seen.NotDumpable = info.st_uid == 0 && user != 0;
            if (seen.NotDumpable) {
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    seen.Alive = ::kill(pid, 0) == 0;
    ::kill(pid, SIGKILL);
    ::close(input[1]);
    ::waitpid(pid, nullptr, 0);
    return seen;
}

// A directory and a pass.dat the ordinary user can reach, and a copy of the
// program there: the build tree may not be open to that user.
class CoreDumps : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::chmod(Work.Dir().c_str(), 0755), 0);
        TPassList list;
        ASSERT_TRUE(ReplaceDataFile(Work.Path("pass.dat"), MasterPassword("core-dump-test"), list));
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(Work.Path("pass.dat").c_str(), Nobody, Nobody), 0);
        }
    }

    std::string Copy(const std::string& program) {
        const std::string copy = Work.Path(std::filesystem::path(program).filename().string());
        std::filesystem::copy_file(program, copy);
        ::chmod(copy.c_str(), 0755);
        return copy;
    }

    ScratchDir Work{"/tmp"};
};

TEST_F(CoreDumps, WardlockCliTurnsThemOffAtStart) {
    const Seen seen = WatchWaitingProgram(Copy(WARDLOCK_CLI), Work.Dir(), {"list"}, {});
    EXPECT_TRUE(seen.Alive);
    EXPECT_TRUE(seen.CoreLimitZero) << "the core-file limit is not 0";
    EXPECT_TRUE(seen.NotDumpable) << "the process is still dumpable";
}

#ifdef WARDLOCK_PROGRAM
TEST_F(CoreDumps, WardlockTurnsThemOffAtStart) {
    // Offscreen, at its enter-password dialog.
    const Seen seen = WatchWaitingProgram(
        Copy(WARDLOCK_PROGRAM), Work.Dir(), {},
        {"QT_QPA_PLATFORM=offscreen", "HOME=" + Work.Dir(), "XDG_RUNTIME_DIR=" + Work.Dir()});
    EXPECT_TRUE(seen.Alive);
    EXPECT_TRUE(seen.CoreLimitZero) << "the core-file limit is not 0";
    EXPECT_TRUE(seen.NotDumpable) << "the process is still dumpable";
}
#endif

} // namespace
