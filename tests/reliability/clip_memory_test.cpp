// The process that serves `clip`'s clipboard holds the copied field and
// nothing else of the file: not the master password, not another entry's
// password; and every copy of the field it holds lies in locked memory, also
// after a program has pasted it. Its memory is read through /proc while it
// serves, which a process that is not dumpable allows only to a tracer with
// the right to trace it (root here). Its command line, which every user may
// read, names no account and no file.

#include "pass_list.h"

#include "other_user.h"
#include "program_run.h"
#include "scratch_dir.h"
#include "test_entries.h"
#include "x_display.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef WARDLOCK_CLI
#error "WARDLOCK_CLI must name the wardlock-cli binary"
#endif

namespace {

const std::string Master = "MasterPlant-7x";
const std::string Copied = "CopiedPlant-9q";
const std::string Other = "OtherPlant-3z";

struct Copies {
    int Locked = 0;
    int Unlocked = 0;
};

// Occurrences of `needle` in the private writable mappings of `pid`, by
// whether the kernel keeps the mapping locked.
Copies CountCopies(pid_t pid, const std::string& needle) {
    Copies copies;
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    const int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
    EXPECT_GE(mem, 0) << std::strerror(errno);
    std::string line;
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool scanned = false;
    while (std::getline(smaps, line)) {
        char perms[5] = "";
        // sscanf may fill a field before it fails on a line of another kind.
        std::uintptr_t first = 0;
        std::uintptr_t last = 0;
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %4s", &first, &last, perms) == 3) {
            start = first;
            end = last;
            const bool shadow = end - start > (std::uintptr_t{1} << 30); // a sanitizer's
            scanned = perms[0] == 'r' && perms[1] == 'w' && perms[3] == 'p' && !shadow &&
                      line.find("[vvar]") == std::string::npos;
            continue;
        }
        if (!scanned || !line.starts_with("VmFlags:")) {
            continue;
        }
        const bool locked = (line + " ").find(" lo ") != std::string::npos;
        // In chunks that overlap by the needle, a copy counted where it starts.
        constexpr std::size_t Chunk = std::size_t{1} << 20;
        std::string bytes(Chunk + needle.size(), '\0');
        for (std::uintptr_t at = start; at < end; at += Chunk) {
            const std::size_t want = std::min<std::uintptr_t>(bytes.size(), end - at);
            const ssize_t got = ::pread(mem, bytes.data(), want, static_cast<off_t>(at));
            if (got <= 0) {
                break;
            }
            const std::size_t starts = std::min<std::size_t>(static_cast<std::size_t>(got), Chunk);
            for (std::size_t i = bytes.find(needle); i != std::string::npos && i < starts;
                 i = bytes.find(needle, i + 1)) {
                if (i + needle.size() <= static_cast<std::size_t>(got)) {
                    ++(locked ? copies.Locked : copies.Unlocked);
                }
            }
        }
    }
    if (mem >= 0) {
        ::close(mem);
    }
    return copies;
}

// The serving process: a live wardlock-cli that this process adopted.
pid_t FindServer() {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string pidText, comm, state;
        pid_t parent = 0;
        stat >> pidText >> comm >> state >> parent;
        // The process between the command and the server is a zombie by now.
        if (parent == ::getpid() && comm == "(wardlock-cli)" && state != "Z") {
            return std::stoi(name);
        }
    }
    return -1;
}

TEST(ClipServerMemory, HoldsTheFieldAloneAndOnlyInLockedMemory) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "reading another process's memory needs root";
    }
    XDisplay display;
    if (!display.Ready()) {
        GTEST_SKIP() << "Xvfb and xclip are needed";
    }
    ScratchDir dir;
    SaveEntries(dir.Path("pass.dat"), Master,
                {MakeEntry("Mail", "alice", Copied, "notes"), MakeEntry("Bank", "bob", Other)});
    // The server's parent ends at once; this process adopts it, to find it.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const ProgramRun run = RunProgram(WARDLOCK_CLI, dir.Dir(), {"clip", "Mail"}, Master + "\n");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    const pid_t server = FindServer();
    ASSERT_GT(server, 0);

    // Pasted twice, so that the answers have passed through every buffer.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(PasteClipboard("UTF8_STRING").Out, Copied);
        EXPECT_EQ(PasteClipboard("STRING").Out, Copied);
    }
    const Copies copied = CountCopies(server, Copied);
    EXPECT_GE(copied.Locked, 1);
    EXPECT_EQ(copied.Unlocked, 0);
    const Copies master = CountCopies(server, Master);
    EXPECT_EQ(master.Locked + master.Unlocked, 0);
    const Copies other = CountCopies(server, Other);
    EXPECT_EQ(other.Locked + other.Unlocked, 0);

    // Another copy ends it, cleanly.
    CopyElsewhere("something else");
    int status = 0;
    ASSERT_EQ(::waitpid(server, &status, 0), server);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 0), 0);
}

// What /proc/PID/cmdline holds, read by `uid` (another user's view too).
std::string CommandLineOf(pid_t pid, uid_t uid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/cmdline";
    const auto read = [path] {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    return uid == ::geteuid() ? read() : RunAsUser(uid, read);
}

TEST(ClipServerCommandLine, ShowsTheProgramAlone) {
    XDisplay display;
    if (!display.Ready()) {
        GTEST_SKIP() << "Xvfb and xclip are needed";
    }
    ScratchDir dir;
    SaveEntries(dir.Path("clip.dat"), Master, {MakeEntry("Mail", "alice", Copied)});
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const ProgramRun run = RunProgram(WARDLOCK_CLI, dir.Dir(),
                                      {"-f", "clip.dat", "clip", "Mail", "20"}, Master + "\n");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    const pid_t server = FindServer();
    ASSERT_GT(server, 0);

    const std::string program(WARDLOCK_CLI);
    std::vector<uid_t> readers{::geteuid()};
    if (::geteuid() == 0) {
        readers.push_back(OtherUid);
    }
    for (const uid_t reader : readers) {
        SCOPED_TRACE("read by uid " + std::to_string(reader));
        const std::string line = CommandLineOf(server, reader);
        ASSERT_GT(line.size(), program.size());
        EXPECT_EQ(line.substr(0, program.size() + 1), program + '\0');
        EXPECT_EQ(line.find_first_not_of('\0', program.size()), std::string::npos)
            << ::testing::PrintToString(line);
    }
    const ProgramRun ps =
        RunProgram("/bin/ps", dir.Dir(), {"-o", "args=", "-p", std::to_string(server)});
    EXPECT_EQ(ps.Exit, 0) << ps.Err;
    EXPECT_EQ(ps.Out.find("Mail"), std::string::npos) << ps.Out;
    EXPECT_EQ(ps.Out.find("clip.dat"), std::string::npos) << ps.Out;
    EXPECT_TRUE(ps.Out.starts_with(program)) << ps.Out;

    // It still serves, and ends as it should.
    EXPECT_EQ(PasteClipboard("UTF8_STRING").Out, Copied);
    CopyElsewhere("something else");
    int status = 0;
    ASSERT_EQ(::waitpid(server, &status, 0), server);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 0), 0);
}

} // namespace
