// One pass.dat, several writers: wardlock-cli processes run at once on one
// file, and the files an export must never write over.

#include "cli_harness.h"
#include "file_lock.h"

#include <gmock/gmock.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <thread>

using ::testing::HasSubstr;

namespace {

// Rows named PREFIX000, PREFIX001 ... as an import file.
std::string Rows(const std::string& prefix, int count) {
    std::string csv = "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\n";
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%03d", prefix.c_str(), i);
        csv += std::string("\"\",\"") + name + "\",\"u\",\"p\",\"\",\"\"\n";
    }
    return csv;
}

// The entries whose account name is `account`, or begins with `prefix`.
std::size_t CountNamed(const Entries& entries, const std::string& account) {
    return static_cast<std::size_t>(std::count_if(
        entries.begin(), entries.end(), [&](const TestEntry& e) { return e.Account == account; }));
}
std::size_t CountPrefix(const Entries& entries, const std::string& prefix) {
    return static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(),
                      [&](const TestEntry& e) { return e.Account.starts_with(prefix); }));
}

// Until each program says it waits for the lock the test holds, for at most
// a deadline that a busy machine meets. Checked with EXPECT: after a failure
// the test must still release the lock they wait for.
::testing::AssertionResult AllWaiting(std::initializer_list<const RunningProgram*> programs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (const RunningProgram* program : programs) {
        while (program->ErrSoFar().find("is being saved by another program") == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) {
                return ::testing::AssertionFailure()
                       << "a program did not wait for the lock; it said: " << program->ErrSoFar();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return ::testing::AssertionSuccess();
}

class CliSharedFile : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return Dir.Path(name); }
    ScratchDir Dir;
};

// Both imports wait for a lock the test holds, then run at once: every row a
// command reports as added is in the file, and a command that fails says so.
TEST_F(CliSharedFile, ConcurrentImportsLoseNoRow) {
    constexpr int rows = 150;
    WriteText(Path("a.csv"), Rows("A", rows));
    WriteText(Path("b.csv"), Rows("B", rows));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        SaveEntries(Path("pass.dat"), "Sesame", {MakeEntry("kept", "u", "p")});
        FileLock held;
        ASSERT_TRUE(held.Acquire(Path("pass.dat")).IsOk());
        RunningProgram a(WARDLOCK_CLI, Dir.Dir(), {"import", "--format", "csv", "a.csv"},
                         "Sesame\n");
        RunningProgram b(WARDLOCK_CLI, Dir.Dir(), {"import", "--format", "csv", "b.csv"},
                         "Sesame\n");
        EXPECT_TRUE(AllWaiting({&a, &b}));
        held.Release();
        const CliRun ranA = a.Finish();
        const CliRun ranB = b.Finish();

        const Entries now = ReadBack(Path("pass.dat"), "Sesame");
        EXPECT_EQ(CountNamed(now, "kept"), 1u);
        for (const auto& [run, prefix] : {std::pair{&ranA, "A"}, std::pair{&ranB, "B"}}) {
            SCOPED_TRACE(prefix);
            EXPECT_THAT(run->Err, HasSubstr("pass.dat is being saved by another program; "
                                            "waiting\u2026\n"));
            if (run->Exit == 0) {
                EXPECT_EQ(run->Out, std::to_string(rows) + " entries added to pass.dat\n");
                EXPECT_EQ(CountPrefix(now, prefix), static_cast<std::size_t>(rows));
            } else {
                EXPECT_EQ(run->Out, "");
                EXPECT_THAT(run->Err, HasSubstr("wardlock-cli: "));
                EXPECT_EQ(CountPrefix(now, prefix), 0u);
            }
        }
        // The lock makes the second wait for the first: both get through.
        EXPECT_EQ(ranA.Exit, 0) << ranA.Err;
        EXPECT_EQ(ranB.Exit, 0) << ranB.Err;
    }
}

// add, edit and rm hold the same lock from their read to their rename: run at
// once, each works on the file the one before it left, and nothing is lost.
TEST_F(CliSharedFile, ConcurrentOneEntryCommandsLoseNothing) {
    SaveEntries(Path("pass.dat"), "Sesame",
                {MakeEntry("edited", "old"), MakeEntry("gone"), MakeEntry("kept")});
    FileLock held;
    ASSERT_TRUE(held.Acquire(Path("pass.dat")).IsOk());
    std::vector<std::unique_ptr<RunningProgram>> running;
    const std::vector<std::pair<std::vector<std::string>, std::string>> commands = {
        {{"add", "new1"}, "Sesame\np1\n"},           {{"add", "new2", "-u", "two"}, "Sesame\np2\n"},
        {{"add", "new3", "--generate"}, "Sesame\n"}, {{"edit", "edited", "-u", "new"}, "Sesame\n"},
        {{"rm", "gone", "--yes"}, "Sesame\n"},
    };
    for (const auto& [args, input] : commands) {
        running.push_back(std::make_unique<RunningProgram>(WARDLOCK_CLI, Dir.Dir(), args, input));
    }
    for (const auto& program : running) {
        EXPECT_TRUE(AllWaiting({program.get()}));
    }
    held.Release();
    for (const auto& program : running) {
        const CliRun run = program->Finish();
        EXPECT_EQ(run.Exit, 0) << run.Err;
    }
    const Entries now = ReadBack(Path("pass.dat"), "Sesame");
    ASSERT_EQ(now.size(), 5u);
    EXPECT_EQ(now[0], (TestEntry{"edited", "new"}));
    EXPECT_EQ(now[1], TestEntry{"kept"});
    EXPECT_EQ(now[2], (TestEntry{"new1", "", "p1"}));
    EXPECT_EQ(now[3], (TestEntry{"new2", "two", "p2"}));
    EXPECT_EQ(now[4], (TestEntry{"new3", "", now[4].Password}));
    EXPECT_EQ(now[4].Password.size(), 20u); // the generated password
}

// passwd and import at once: whichever comes second works on the file the
// first left. An import that finds the password changed adds nothing and says so.
TEST_F(CliSharedFile, PasswdAndImportAtOnceNeverClaimLostRows) {
    WriteText(Path("a.csv"), Rows("A", 50));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        SaveEntries(Path("pass.dat"), "Sesame", {MakeEntry("kept", "u", "p")});
        FileLock held;
        ASSERT_TRUE(held.Acquire(Path("pass.dat")).IsOk());
        RunningProgram passwd(WARDLOCK_CLI, Dir.Dir(), {"passwd"}, "Sesame\nOpen-2\nOpen-2\n");
        RunningProgram import(WARDLOCK_CLI, Dir.Dir(), {"import", "--format", "csv", "a.csv"},
                              "Sesame\n");
        EXPECT_TRUE(AllWaiting({&passwd, &import}));
        held.Release();
        const CliRun changed = passwd.Finish();
        const CliRun imported = import.Finish();

        ASSERT_EQ(changed.Exit, 0) << changed.Err;
        const Entries now = ReadBack(Path("pass.dat"), "Open-2");
        EXPECT_EQ(CountNamed(now, "kept"), 1u);
        if (imported.Exit == 0) {
            EXPECT_EQ(CountPrefix(now, "A"), 50u);
        } else {
            EXPECT_THAT(imported.Err, HasSubstr("wrong master password for pass.dat"));
            EXPECT_EQ(CountPrefix(now, "A"), 0u);
        }
    }
}

// An export never writes over the data file it reads nor over pass.ini,
// under its own name or through a link, with --force or without.
TEST_F(CliSharedFile, ExportNeverWritesOverTheDataFileOrTheSettings) {
    SaveEntries(Path("pass.dat"), "Sesame", {MakeEntry("kept", "u", "p")});
    WriteText(Path("pass.ini"), "[settings]\nconfirmRemove=1\nautoSave=0\n");
    ASSERT_EQ(::symlink("pass.dat", Path("data-link").c_str()), 0);
    ASSERT_EQ(::link(Path("pass.ini").c_str(), Path("ini-hard").c_str()), 0);
    const std::vector<std::uint8_t> data = ReadBytes(Path("pass.dat"));
    const std::string ini = ReadText(Path("pass.ini"));
    for (const char* output : {"pass.dat", "./pass.dat", "data-link", "pass.ini", "ini-hard"}) {
        for (const bool force : {false, true}) {
            SCOPED_TRACE(std::string(output) + (force ? " --force" : ""));
            std::vector<std::string> args{"export", "--format", "csv", "-o", output};
            if (force) {
                args.push_back("--force");
            }
            const CliRun run = RunTool(Dir.Dir(), args, "Sesame\n");
            EXPECT_EQ(run.Exit, 1);
            EXPECT_THAT(run.Err, HasSubstr("an export never writes over; nothing was written"));
            EXPECT_EQ(ReadBytes(Path("pass.dat")), data);
            EXPECT_EQ(ReadText(Path("pass.ini")), ini);
        }
    }
}

// A data file that is a FIFO is refused at once; nothing waits on it.
TEST_F(CliSharedFile, AFifoIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo(Path("pass.dat").c_str(), 0600), 0);
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"list"}, {"check"}, {"passwd"}}) {
        const CliRun run = RunTool(Dir.Dir(), args, "Sesame\n");
        EXPECT_EQ(run.Exit, 1);
        EXPECT_THAT(run.Err, HasSubstr("pass.dat is not a regular file"));
    }
}

// A sync tool takes no lock and renames its file in whenever it likes. Here it
// does so the moment the command starts writing its new file, after its read:
// the command must neither lose the sync tool's entry nor report success.
TEST_F(CliSharedFile, AFileRenamedInWhileACommandSavesIsNeverLost) {
    TPassList many;
    for (int i = 0; i < 2000; ++i) { // a file large enough to take a moment to write
        char name[32];
        std::snprintf(name, sizeof name, "Entry%04d", i);
        ASSERT_TRUE(many.Insert(MakeEntry(name, "u", "p", "")));
    }
    ASSERT_TRUE(ReplaceDataFile(Path("pass.dat"), MasterPassword("Sesame"), many));
    ASSERT_TRUE(many.Insert(MakeEntry("Synced", "u", "p", "")));
    ASSERT_TRUE(ReplaceDataFile(Path("synced"), MasterPassword("Sesame"), many));
    const std::vector<std::uint8_t> syncedBytes = ReadBytes(Path("synced"));

    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, Dir.Dir().c_str(), IN_CREATE), 0);
    const pid_t syncTool = ::fork();
    ASSERT_GE(syncTool, 0);
    if (syncTool == 0) {
        alignas(inotify_event) char events[4096];
        for (;;) {
            const ssize_t got = ::read(watch, events, sizeof events);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0 && std::string(event->name).starts_with(".pass.dat.tmp-")) {
                    ::_exit(::rename(Path("synced").c_str(), Path("pass.dat").c_str()) == 0 ? 0
                                                                                            : 1);
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
            if (got <= 0) {
                ::_exit(2);
            }
        }
    }
    ::close(watch);
    const CliRun run = RunTool(Dir.Dir(), {"add", "Cliadd", "-u", "me"}, "Sesame\npw\n");
    int status = 0;
    ASSERT_EQ(::waitpid(syncTool, &status, 0), syncTool);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the sync tool did not run";

    const Entries entries = ReadBack(Path("pass.dat"), "Sesame");
    EXPECT_EQ(CountNamed(entries, "Synced"), 1u) << "the sync tool's entry was lost";
    if (run.Exit == 0) {
        // Saved before the sync tool came round (a slow machine): its rename then
        // replaced the command's file, which is the sync tool's doing, not a loss.
        const bool syncCameLater = ReadBytes(Path("pass.dat")) == syncedBytes;
        EXPECT_TRUE(syncCameLater || CountNamed(entries, "Cliadd") == 1u)
            << "success reported over a file the command did not see";
    } else {
        EXPECT_EQ(run.Exit, 1) << run.Err;
        EXPECT_TRUE(OneErrorLine(run, "was replaced by another program while it was being saved"));
    }
}

} // namespace
