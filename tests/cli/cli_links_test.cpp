// wardlock-cli among other users' links, as root and as an ordinary user
// (setpriv, with uids that no account holds), in a sticky world-writable
// directory as /tmp is: a link is followed only when it belongs to the user
// who runs the command or to root, and refused with a line that names it.

#include "cli_harness.h"
#include "other_user.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs wardlock-cli as `uid` through setpriv (as root when `uid` is 0).
CliRun RunAs(uid_t uid, const std::string& dir, const std::vector<std::string>& args,
             const std::string& input) {
    if (uid == 0) {
        return RunTool(dir, args, input);
    }
    const std::string id = std::to_string(uid);
    // LeakSanitizer needs ptrace rights the user lacks; leaks are other tests' job.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> full = {"--reuid=" + id,
                                     "--regid=" + id,
                                     "--clear-groups",
                                     "--",
                                     "/usr/bin/env",
                                     std::string("ASAN_OPTIONS=") +
                                         (asan != nullptr ? std::string(asan) + ":" : "") +
                                         "detect_leaks=0",
                                     ProgramOtherUsersCanRun(WARDLOCK_CLI)};
    full.insert(full.end(), args.begin(), args.end());
    return RunProgram("/usr/bin/setpriv", dir, full, input);
}

class CliLinks : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0 || !std::filesystem::exists("/usr/bin/setpriv")) {
            GTEST_SKIP() << "needs root and setpriv, to become two users";
        }
        ASSERT_EQ(::chmod(Dir.Dir().c_str(), 01777), 0);
    }

    // A data file of `owner`, readable by all (only the rule may stop a reader).
    std::string DataFileOf(uid_t owner, const std::string& name) {
        const std::string path = Dir.Path(name);
        SaveEntries(path, "Sesame", {MakeEntry("Bank", "jo", "secret")});
        EXPECT_EQ(::chown(path.c_str(), owner, owner), 0);
        EXPECT_EQ(::chmod(path.c_str(), 0644), 0);
        return path;
    }

    ScratchDir Dir{"/tmp"};
};

struct ExportCase {
    const char* Name;
    uid_t Runner;
    uid_t LinkOwner;
    bool Followed;
};

// `export -o LINK --force`: the target is replaced only under the rule, by a
// new private file of the runner's; otherwise it keeps every byte.
TEST_F(CliLinks, ExportForcedThroughALinkOnlyUnderTheRule) {
    const ExportCase cases[] = {
        {"root, through a user's link", 0, OtherUid, false},
        {"a user, through another user's link", OtherUid, ThirdUid, false},
        {"a user, through root's link", OtherUid, 0, true},
        {"a user, through a link of their own", OtherUid, OtherUid, true},
    };
    const std::string data = DataFileOf(OtherUid, "shared.dat");
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string name = "out-" + std::to_string(&c - cases) + ".csv";
        const std::string link =
            PlantLink(Dir.Path(name), c.LinkOwner, c.Followed ? c.Runner : c.LinkOwner, "theirs\n");
        const CliRun run =
            RunAs(c.Runner, Dir.Dir(),
                  {"-f", data, "export", "--format", "csv", "-o", name, "--force"}, "Sesame\n");
        struct stat target {};
        ASSERT_EQ(::stat((link + ".target").c_str(), &target), 0);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        if (c.Followed) {
            EXPECT_EQ(run.Exit, 0) << run.Err;
            EXPECT_NE(ReadText(link + ".target").find("secret"), std::string::npos);
            EXPECT_EQ(target.st_mode & 07777, 0600u);
            EXPECT_EQ(target.st_uid, c.Runner);
            continue;
        }
        EXPECT_EQ(run.Exit, 1);
        EXPECT_TRUE(OneErrorLine(run, name +
                                          " is a symbolic link of another user; Wardlock does not "
                                          "follow it"));
        EXPECT_EQ(ReadText(link + ".target"), "theirs\n");
        EXPECT_EQ(target.st_mode & 07777, 0666u);
        EXPECT_EQ(target.st_uid, c.LinkOwner);
    }
}

// pass.dat behind another user's link is not read, let alone saved over.
TEST_F(CliLinks, ADataFileBehindAnotherUsersLinkIsRefused) {
    const std::string data = DataFileOf(OtherUid, "theirs.dat");
    const std::string before = ReadText(data);
    ASSERT_EQ(::symlink(data.c_str(), Dir.Path("pass.dat").c_str()), 0);
    ASSERT_EQ(::lchown(Dir.Path("pass.dat").c_str(), OtherUid, OtherUid), 0);

    for (const uid_t runner : {uid_t{0}, ThirdUid}) {
        SCOPED_TRACE(runner);
        const CliRun listed = RunAs(runner, Dir.Dir(), {"list"}, "Sesame\n");
        EXPECT_EQ(listed.Exit, 1);
        EXPECT_TRUE(OneErrorLine(listed,
                                 "pass.dat is a symbolic link of another user; Wardlock does "
                                 "not follow it"));
        EXPECT_EQ(listed.Out, "");
        const CliRun added = RunAs(runner, Dir.Dir(), {"add", "Mail", "--generate"}, "Sesame\n");
        EXPECT_EQ(added.Exit, 1);
        EXPECT_EQ(ReadText(data), before);
    }
    // Its owner follows it.
    const CliRun own = RunAs(OtherUid, Dir.Dir(), {"list"}, "Sesame\n");
    EXPECT_EQ(own.Exit, 0) << own.Err;
    EXPECT_EQ(own.Out, "Bank\n");
}

} // namespace
