// pass.dat on a file system that gives no locks (flock fails, as on a
// network file system without lock support): real wardlock-cli processes
// under a shim that makes it so take the lock file beside pass.dat instead,
// and lose no entry they report added.

#include "cli_harness.h"
#include "lock_file.h"
#include "no_locks.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>

using ::testing::HasSubstr;

namespace {

constexpr int Writers = 8;
constexpr int AddsEach = 25;

const std::string NoLocksNote = "wardlock-cli: pass.dat is on a file system that has no locks; "
                                "Wardlock uses the lock file pass.dat.lock instead.\n";

bool TellsOnce(const std::string& err, const std::string& line) {
    const auto at = err.find(line);
    return at != std::string::npos && err.find(line, at + 1) == std::string::npos;
}

class CliNoLocks : public ::testing::TestWithParam<const char*> {
protected:
    std::string Path(const std::string& name) const { return Dir.Path(name); }
    ScratchDir Dir;
};

// Eight writers of 25 entries each, all started at once, one add after
// another: every entry a command reported added is in the file, and each
// command told once that the file system has no locks.
TEST_P(CliNoLocks, AStormOfAddsLosesNothing) {
    SaveEntries(Path("pass.dat"), "Sesame", {MakeEntry("kept", "u", "p")});
    NoFileLocks noLocks(GetParam());
    std::atomic<int> ready{0};
    std::vector<std::set<std::string>> added(Writers);
    std::vector<std::string> failures(Writers);
    std::vector<std::thread> writers;
    for (int writer = 0; writer < Writers; ++writer) {
        writers.emplace_back([&, writer] {
            ++ready;
            while (ready.load() < Writers) {
                std::this_thread::yield();
            }
            for (int i = 0; i < AddsEach; ++i) {
                const std::string account = "w" + std::to_string(writer) + "-" + std::to_string(i);
                const CliRun run = RunTool(Dir.Dir(), {"add", account}, "Sesame\npw\n");
                if (run.Exit == 0 && run.Out == "\"" + account + "\" added to pass.dat\n" &&
                    TellsOnce(run.Err, NoLocksNote)) {
                    added[writer].insert(account);
                } else {
                    failures[writer] += account + ": " + run.Out + run.Err;
                }
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    const Entries now = ReadBack(Path("pass.dat"), "Sesame");
    std::multiset<std::string> names;
    for (const TestEntry& entry : now) {
        names.insert(entry.Account);
    }
    EXPECT_EQ(names.count("kept"), 1u);
    for (int writer = 0; writer < Writers; ++writer) {
        SCOPED_TRACE(writer);
        // The lock file keeps them in turn: each waits, none gives up.
        EXPECT_EQ(failures[writer], "");
        for (const std::string& account : added[writer]) {
            EXPECT_EQ(names.count(account), 1u) << account << " was reported added";
        }
    }
    EXPECT_EQ(now.size(), 1u + Writers * AddsEach);
    EXPECT_EQ(Listing(Dir.Dir()), std::vector<std::string>{"pass.dat"}); // the lock file is gone
}

// The lock file a killed writer left: of a process of this host that is gone,
// or of another host, older than the bound. The add takes it over at once.
TEST_P(CliNoLocks, AStaleLockFileIsTakenOver) {
    const struct {
        std::string Text;
        bool Old;
    } cases[] = {
        {LockFileText(ThisHost(), GoneProcess()), false},
        {LockFileText("another-host", 1234), true},
    };
    for (const auto& [text, old] : cases) {
        SCOPED_TRACE(text);
        SaveEntries(Path("pass.dat"), "Sesame", {MakeEntry("kept", "u", "p")});
        WriteText(Path("pass.dat.lock"), text);
        if (old) {
            const time_t then = ::time(nullptr) - 3600;
            const struct timespec times[2] = {{0, UTIME_OMIT}, {then, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, Path("pass.dat.lock").c_str(), times, 0), 0);
        }
        NoFileLocks noLocks(GetParam());
        const CliRun run = RunTool(Dir.Dir(), {"add", "new"}, "Sesame\npw\n");
        EXPECT_EQ(run.Exit, 0) << run.Err;
        EXPECT_EQ(run.Err, NoLocksNote);
        EXPECT_EQ(ReadBack(Path("pass.dat"), "Sesame").size(), 2u);
        EXPECT_EQ(Listing(Dir.Dir()), std::vector<std::string>{"pass.dat"});
    }
}

INSTANTIATE_TEST_SUITE_P(Errors, CliNoLocks, ::testing::Values("ENOLCK", "EOPNOTSUPP"));

} // namespace
