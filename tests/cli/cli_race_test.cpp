// A user who shares the machine swaps, in a directory she can write, her own
// data file with her link to another user's private one (renameat2's
// RENAME_EXCHANGE, as fast as she can) while wardlock-cli reads, adds to and
// exports from the path, run by root and by an ordinary user: not one run
// reads or writes the private file. And a FIFO behind a link is never opened.

#include "cli_harness.h"
#include "other_user.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int Rounds = 150; // runs per command and runner: enough to meet both names often

// A process of `uid` that swaps `first` and `second` until it is ended.
class Swapper {
public:
    Swapper(uid_t uid, const std::string& first, const std::string& second) {
        Child = ::fork();
        if (Child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 ||
                ::setresuid(uid, uid, uid) != 0) {
                ::_exit(127);
            }
            for (;;) {
                ::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE);
            }
        }
    }
    ~Swapper() {
        if (Child > 0) {
            ::kill(Child, SIGKILL);
            int status = 0;
            ::waitpid(Child, &status, 0);
        }
    }
    Swapper(const Swapper&) = delete;
    Swapper& operator=(const Swapper&) = delete;

private:
    pid_t Child = -1;
};

struct RaceCase {
    const char* Name;
    uid_t Runner; // the user whose private file the link points at
};

void PrintTo(const RaceCase& c, std::ostream* out) {
    *out << c.Name;
}

class CliRace : public ::testing::TestWithParam<RaceCase> {
protected:
    void SetUp() override {
        if (::geteuid() != 0 || !std::filesystem::exists("/usr/bin/setpriv")) {
            GTEST_SKIP() << "needs root and setpriv, to become two users";
        }
        const uid_t runner = GetParam().Runner;
        ASSERT_EQ(::chmod(Dir.Dir().c_str(), 0755), 0);
        // The runner's private folder and file.
        MakeFolder("private", runner, 0700);
        SaveEntries(Private, "Sesame", {MakeEntry("Secret", "me", "private")});
        Own(Private, runner, 0600);
        WriteText(Dir.Path("private/kept.csv"), "kept\n");
        Own(Dir.Path("private/kept.csv"), runner, 0600);
        PrivateBytes = ReadBytes(Private);
        // Hers, in a folder she owns and anyone may write (not sticky, so
        // that the runner's saves there can go through).
        MakeFolder("shared", OtherUid, 0777);
        SaveEntries(Theirs, "Sesame", {MakeEntry("Theirs", "her", "known")});
        Own(Theirs, OtherUid, 0644);
        PlantHerLink(Dir.Path("shared/alt"), Private);
        WriteText(Dir.Path("shared/out.csv"), "hers\n");
        Own(Dir.Path("shared/out.csv"), OtherUid, 0644);
        PlantHerLink(Dir.Path("shared/alt.csv"), Dir.Path("private/kept.csv"));
    }

    void MakeFolder(const std::string& name, uid_t owner, mode_t mode) {
        ASSERT_TRUE(std::filesystem::create_directory(Dir.Path(name)));
        Own(Dir.Path(name), owner, mode);
    }
    static void Own(const std::string& path, uid_t owner, mode_t mode) {
        ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }
    static void PlantHerLink(const std::string& link, const std::string& target) {
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
        ASSERT_EQ(::lchown(link.c_str(), OtherUid, OtherUid), 0);
    }

    // Her data file: whichever of the two names holds it now.
    std::string HerFile() const {
        return std::filesystem::is_symlink(Theirs) ? Dir.Path("shared/alt") : Theirs;
    }

    // Runs `args` `Rounds` times while she swaps `first` and `second`; the
    // runs whose output holds `secret`.
    int RunsThatShow(const std::vector<std::string>& args, const std::string& first,
                     const std::string& second, const std::string& secret) {
        int shown = 0;
        Swapper swapper(OtherUid, first, second);
        for (int round = 0; round < Rounds; ++round) {
            const CliRun run = RunToolAs(GetParam().Runner, Dir.Dir(), args, "Sesame\n");
            if (run.Out.find(secret) != std::string::npos ||
                run.Err.find(secret) != std::string::npos) {
                ++shown;
            }
        }
        return shown;
    }

    ScratchDir Dir{"/tmp"};
    const std::string Private = Dir.Path("private/pass.dat");
    const std::string Theirs = Dir.Path("shared/pass.dat");
    std::vector<std::uint8_t> PrivateBytes;
};

TEST_P(CliRace, ListAndExportNeverReadThePrivateFile) {
    EXPECT_EQ(RunsThatShow({"-f", Theirs, "list"}, Theirs, Dir.Path("shared/alt"), "Secret"), 0);
    EXPECT_EQ(RunsThatShow({"-f", Theirs, "export", "--format", "csv"}, Theirs,
                           Dir.Path("shared/alt"), "private"),
              0);
}

TEST_P(CliRace, AddNeverWritesThePrivateFileNorCopiesIt) {
    int round = 0;
    {
        Swapper swapper(OtherUid, Theirs, Dir.Path("shared/alt"));
        for (; round < Rounds; ++round) {
            static_cast<void>(RunToolAs(
                GetParam().Runner, Dir.Dir(),
                {"-f", Theirs, "add", "Mail" + std::to_string(round), "--generate"}, "Sesame\n"));
        }
    }
    EXPECT_EQ(ReadBytes(Private), PrivateBytes);
    for (const TestEntry& entry : ReadBack(HerFile(), "Sesame")) {
        EXPECT_NE(entry.Account, "Secret") << "the private entries went into her file";
    }
}

// The export's target swapped with her link to the runner's private file:
// that file keeps every byte.
TEST_P(CliRace, AnExportNeverReplacesThePrivateFile) {
    const std::string out = Dir.Path("shared/out.csv");
    const std::string data = Dir.Path("private/pass.dat");
    // The runner exports their own file into her folder.
    EXPECT_EQ(RunsThatShow({"-f", data, "export", "--format", "csv", "-o", out, "--force"}, out,
                           Dir.Path("shared/alt.csv"), "no-such-text"),
              0);
    EXPECT_EQ(ReadText(Dir.Path("private/kept.csv")), "kept\n");
    EXPECT_EQ(ReadBytes(Private), PrivateBytes);
}

INSTANTIATE_TEST_SUITE_P(Runners, CliRace,
                         ::testing::Values(RaceCase{"Root", 0}, RaceCase{"AUser", ThirdUid}),
                         [](const ::testing::TestParamInfo<RaceCase>& info) {
                             return std::string(info.param.Name);
                         });

// A FIFO behind the runner's own link: refused as no data file, and never
// opened: a writer waiting for a reader to open it is still waiting.
TEST(CliFifo, AFifoBehindALinkIsNeverOpened) {
    ScratchDir dir;
    const std::string fifo = dir.Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("fifo", dir.Path("pass.dat").c_str()), 0);
    int opened[2];
    ASSERT_EQ(::pipe(opened), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
        ::close(opened[0]);
        const int fd = ::open(fifo.c_str(), O_WRONLY); // waits for a reader
        (void)!::write(opened[1], "o", 1);
        ::_exit(fd >= 0 ? 0 : 1);
    }
    ::close(opened[1]);

    for (const auto& args : std::vector<std::vector<std::string>>{
             {"list"}, {"add", "Mail", "--generate"}, {"export", "--format", "csv"}}) {
        SCOPED_TRACE(args.front());
        const CliRun run = RunTool(dir.Dir(), args, "Sesame\n");
        EXPECT_EQ(run.Exit, 1);
        EXPECT_NE(run.Err.find("is not a regular file"), std::string::npos) << run.Err;
    }
    pollfd told{opened[0], POLLIN, 0};
    EXPECT_EQ(::poll(&told, 1, 200), 0) << "the FIFO was opened";
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ::close(opened[0]);
}

} // namespace
