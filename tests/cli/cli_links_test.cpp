// wardlock-cli among other users' links, as root and as an ordinary user
// (setpriv, with uids that no account holds), in a sticky world-writable
// directory as /tmp is: a link is followed only when it belongs to the user
// who runs the command or to root, and refused with a line that names it. A
// file of another user's that the runner cannot open is named as such too.

#include "cli_harness.h"
#include "other_user.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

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
            RunToolAs(c.Runner, Dir.Dir(),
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

// Another user's private data file: told before any password is asked for,
// in the words its read would have said.
TEST_F(CliLinks, AFileTheRunnerCannotOpenIsToldBeforeThePassword) {
    const std::string data = DataFileOf(OtherUid, "theirs.dat");
    ASSERT_EQ(::chmod(data.c_str(), 0600), 0);
    const CliRun run = RunToolAs(ThirdUid, Dir.Dir(), {"-f", "theirs.dat", "list"}, "");
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err, "wardlock-cli: theirs.dat could not be opened: Permission denied\n");
    EXPECT_EQ(run.Out, "");
}

// pass.dat behind another user's link is not read, let alone saved over.
TEST_F(CliLinks, ADataFileBehindAnotherUsersLinkIsRefused) {
    const std::string data = DataFileOf(OtherUid, "theirs.dat");
    const std::string before = ReadText(data);
    ASSERT_EQ(::symlink(data.c_str(), Dir.Path("pass.dat").c_str()), 0);
    ASSERT_EQ(::lchown(Dir.Path("pass.dat").c_str(), OtherUid, OtherUid), 0);

    for (const uid_t runner : {uid_t{0}, ThirdUid}) {
        SCOPED_TRACE(runner);
        const CliRun listed = RunToolAs(runner, Dir.Dir(), {"list"}, "Sesame\n");
        EXPECT_EQ(listed.Exit, 1);
        EXPECT_TRUE(OneErrorLine(listed,
                                 "pass.dat is a symbolic link of another user; Wardlock does "
                                 "not follow it"));
        EXPECT_EQ(listed.Out, "");
        const CliRun added =
            RunToolAs(runner, Dir.Dir(), {"add", "Mail", "--generate"}, "Sesame\n");
        EXPECT_EQ(added.Exit, 1);
        EXPECT_EQ(ReadText(data), before);
    }
    // Its owner follows it.
    const CliRun own = RunToolAs(OtherUid, Dir.Dir(), {"list"}, "Sesame\n");
    EXPECT_EQ(own.Exit, 0) << own.Err;
    EXPECT_EQ(own.Out, "Bank\n");
}

// -f through another user's link to a private folder: nothing is read from,
// added to or exported out of the file in it; its owner goes through.
TEST_F(CliLinks, ALinkAmongTheDirectoriesIsJudgedToo) {
    const std::string folder = Dir.Path("private");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    ASSERT_EQ(::chown(folder.c_str(), ThirdUid, ThirdUid), 0);
    const std::string data = DataFileOf(ThirdUid, "private/pass.dat");
    const std::string before = ReadText(data);
    const std::string link = Dir.Path("d");
    ASSERT_EQ(::symlink(folder.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), OtherUid, OtherUid), 0);

    const std::vector<std::vector<std::string>> commands = {
        {"list"}, {"add", "Mail", "--generate"}, {"export", "--format", "csv"}};
    for (const uid_t runner : {uid_t{0}, ThirdUid}) {
        for (const std::vector<std::string>& command : commands) {
            SCOPED_TRACE(std::to_string(runner) + " " + command.front());
            std::vector<std::string> args = {"-f", "d/pass.dat"};
            args.insert(args.end(), command.begin(), command.end());
            const CliRun run = RunToolAs(runner, Dir.Dir(), args, "Sesame\n");
            EXPECT_EQ(run.Exit, 1);
            EXPECT_TRUE(OneErrorLine(
                run, "d is a symbolic link of another user; Wardlock does not follow it"));
            EXPECT_EQ(run.Out, "");
        }
    }
    EXPECT_EQ(ReadText(data), before);
    const CliRun own = RunToolAs(OtherUid, Dir.Dir(), {"-f", "d/pass.dat", "list"}, "Sesame\n");
    EXPECT_EQ(own.Exit, 0) << own.Err;
    EXPECT_EQ(own.Out, "Bank\n");
}

} // namespace
