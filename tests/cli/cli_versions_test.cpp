// The versions kept of pass.dat, with the real wardlock-cli: what `versions`
// lists after each command, `restore` putting one back, and a window's
// session meeting a file that another computer's wardlock-cli saved (its own
// state folder, the file brought over by a sync tool) or this computer's.

#include "cli_harness.h"
#include "file_session.h"
#include "file_versions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(const TPassList& list) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        names.emplace_back(list.EntryAt(i).account);
    }
    return names;
}

class CliVersionsTest : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return Dir.Path(name); }

    ScratchDir Dir;
    ScratchDir Here;  // this computer's state folder
    ScratchDir There; // the other computer's, and its copy of the file
    StateHomeAt State{Here.Dir()};
};

// The window saved "Mine"; then a sync tool turned that file into a conflict
// copy and put in place the file the other computer made from the one before,
// with "Theirs" added. It lacks "Mine" but did not remove it. A file saved by
// wardlock-cli here does come from the window's: its removal of "Alpha" stands.
TEST_F(CliVersionsTest, TheWindowMergesAnArrivingFileAgainstTheVersionItCameFrom) {
    SaveEntries(Path("pass.dat"), "Sesame", {});
    ASSERT_EQ(RunTool(Dir.Dir(), {"add", "Alpha", "-u", "me"}, "Sesame\npw\n").Exit, 0);
    std::filesystem::copy_file(Path("pass.dat"), There.Path("pass.dat"));

    RecordVersionsAs(VersionProgram::Window);
    DataFileSession window(Path("pass.dat"));
    DataFileImage loaded;
    ASSERT_TRUE(ReadDataFileImage(Path("pass.dat"), loaded));
    window.SetBase(std::move(loaded));
    TPassList list;
    ASSERT_TRUE(LoadFileIntoList(Path("pass.dat"), MasterPassword("Sesame"), list));
    ASSERT_TRUE(list.Insert(MakeEntry("Mine", "me", "p", "")));
    ASSERT_TRUE(window.Begin());
    ASSERT_TRUE(window.Commit(MasterPassword("Sesame"), list));
    window.End();

    {
        StateHomeAt otherComputer(There.Dir());
        ASSERT_EQ(RunTool(There.Dir(), {"add", "Theirs", "-u", "me"}, "Sesame\npw\n").Exit, 0);
    }
    // The sync tool keeps the window's file as a conflict copy, the other's as pass.dat.
    ASSERT_EQ(std::rename(Path("pass.dat").c_str(),
                          Path("pass.sync-conflict-20270103-161319-UNRTABE.dat").c_str()),
              0);
    ASSERT_EQ(std::rename(There.Path("pass.dat").c_str(), Path("pass.dat").c_str()), 0);
    ASSERT_TRUE(window.Begin());
    FileCheck check = window.Reconcile(list, MasterPassword("Sesame"));
    ASSERT_EQ(check.Change, FileChange::Merged);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Alpha", "Mine", "Theirs"}));
    EXPECT_EQ(check.Merge.Report.TheirsRemoved, 0u);
    EXPECT_EQ(check.Merge.Report.TheirsAdded, 1u);
    ASSERT_TRUE(window.Commit(MasterPassword("Sesame"), list));
    window.End();

    ASSERT_EQ(RunTool(Dir.Dir(), {"rm", "Alpha", "--yes"}, "Sesame\n").Exit, 0);
    ASSERT_TRUE(window.Begin());
    check = window.Reconcile(list, MasterPassword("Sesame"));
    ASSERT_EQ(check.Change, FileChange::Merged);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Mine", "Theirs"}));
    EXPECT_EQ(check.Merge.Report.TheirsRemoved, 1u);
    window.End();
    RecordVersionsAs(std::nullopt);
}

// What `versions` says, less the times: "N ENTRIES HOW" per line, and
// "now" after the one pass.dat holds.
std::vector<std::string> Listed(const std::string& dir) {
    const CliRun run = RunTool(dir, {"versions"});
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    static const std::regex line(
        R"( *([0-9]+)  [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} +([0-9]+) entr(y|ies)  )"
        R"(([a-z]+) by (wardlock-cli|the window)(  \(.* now\))?)");
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = run.Out.find('\n'); end != std::string::npos;
         start = end + 1, end = run.Out.find('\n', start)) {
        const std::string text = run.Out.substr(start, end - start);
        std::smatch parts;
        if (!std::regex_match(text, parts, line)) {
            ADD_FAILURE() << "not a line of the list: " << text;
            continue;
        }
        lines.push_back(parts[1].str() + " " + parts[2].str() + " " + parts[4].str() +
                        (parts[6].matched ? " now" : ""));
    }
    return lines;
}

TEST_F(CliVersionsTest, VersionsListsWhatEachCommandKept) {
    EXPECT_EQ(RunTool(Dir.Dir(), {"versions"}).Out,
              "no version of pass.dat is kept on this computer\n");
    ASSERT_EQ(RunTool(Dir.Dir(), {"init"}, "Sesame\nSesame\n").Exit, 0);
    ASSERT_EQ(RunTool(Dir.Dir(), {"add", "Mail", "-u", "me"}, "Sesame\npw\n").Exit, 0);
    ASSERT_EQ(RunTool(Dir.Dir(), {"list"}, "Sesame\n").Exit, 0); // the same bytes: nothing new
    SaveEntries(Path("pass.dat"), "Sesame", {MakeEntry("Mail"), MakeEntry("Bank")}); // elsewhere
    ASSERT_EQ(RunTool(Dir.Dir(), {"show", "Bank"}, "Sesame\n").Exit, 0);
    EXPECT_EQ(Listed(Dir.Dir()),
              (std::vector<std::string>{"1 2 read now", "2 1 saved", "3 0 saved"}));
    // Another file's versions are its own.
    EXPECT_EQ(RunTool(Dir.Dir(), {"versions", "-f", "other.dat"}).Out,
              "no version of other.dat is kept on this computer\n");
    const std::vector<KeptVersion> kept = FileVersions::For(Path("pass.dat")).List();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[1].Parent, kept[2].Digest);
    EXPECT_EQ(kept[0].Parent, std::nullopt);
}

TEST_F(CliVersionsTest, RestorePutsAVersionBackAsASave) {
    ASSERT_EQ(RunTool(Dir.Dir(), {"init"}, "Sesame\nSesame\n").Exit, 0);
    ASSERT_EQ(RunTool(Dir.Dir(), {"add", "Mail", "-u", "me"}, "Sesame\npw\n").Exit, 0);
    ASSERT_EQ(RunTool(Dir.Dir(), {"add", "Bank", "-u", "me"}, "Sesame\npw\n").Exit, 0);
    const CliRun restored = RunTool(Dir.Dir(), {"restore", "2", "--yes"}, "Sesame\n");
    EXPECT_EQ(restored.Exit, 0) << restored.Err;
    EXPECT_EQ(restored.Out, "version 2 of pass.dat restored (1 entry); the file it replaced is "
                            "kept as a version too\n");
    EXPECT_EQ(ReadBack(Path("pass.dat"), "Sesame"), (Entries{{"Mail", "me", "pw"}}));
    EXPECT_EQ(Listed(Dir.Dir()), (std::vector<std::string>{"1 1 restored now", "2 2 saved",
                                                           "3 1 saved", "4 0 saved"}));

    struct Refusal {
        const char* What;
        std::vector<std::string> Args;
        std::string Input;
        int Exit;
        std::string Said; // on standard error, or on standard output when Exit is 0
    };
    const Refusal refusals[] = {
        {"no terminal to ask on",
         {"restore", "2"},
         "Sesame\n",
         2,
         "restore asks before it replaces pass.dat, and standard input is not a terminal: --yes "
         "restores without asking"},
        {"no such version",
         {"restore", "9", "--yes"},
         "Sesame\n",
         1,
         "there is no version 9 of pass.dat: 4 are kept (wardlock-cli versions lists them)"},
        {"the version in place",
         {"restore", "1", "--yes"},
         "Sesame\n",
         0,
         "pass.dat is version 1 already; nothing was restored"},
        {"a wrong master password",
         {"restore", "2", "--yes"},
         "wrong\n",
         1,
         "wrong master password for pass.dat"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.What);
        const std::vector<std::uint8_t> before = ReadBytes(Path("pass.dat"));
        const CliRun run = RunTool(Dir.Dir(), r.Args, r.Input);
        EXPECT_EQ(run.Exit, r.Exit);
        if (r.Exit == 0) {
            EXPECT_EQ(run.Out, r.Said + "\n");
        } else {
            EXPECT_TRUE(OneErrorLine(run, r.Said));
        }
        EXPECT_EQ(ReadBytes(Path("pass.dat")), before);
    }
}

// A version from before a new master password opens only with the old one:
// restore asks for it, and pass.dat is sealed under it again.
TEST_F(CliVersionsTest, AVersionUnderAnotherPasswordAsksForIt) {
    ASSERT_EQ(RunTool(Dir.Dir(), {"init"}, "Sesame\nSesame\n").Exit, 0);
    ASSERT_EQ(RunTool(Dir.Dir(), {"add", "Mail", "-u", "me"}, "Sesame\npw\n").Exit, 0);
    ASSERT_EQ(RunTool(Dir.Dir(), {"passwd"}, "Sesame\nNew-pass-1\nNew-pass-1\n").Exit, 0);
    ASSERT_EQ(RunTool(Dir.Dir(), {"rm", "Mail", "--yes"}, "New-pass-1\n").Exit, 0);

    const std::vector<std::uint8_t> before = ReadBytes(Path("pass.dat"));
    const CliRun wrong = RunTool(Dir.Dir(), {"restore", "3", "--yes"}, "New-pass-1\nwrong\n");
    EXPECT_EQ(wrong.Exit, 1);
    EXPECT_TRUE(OneErrorLine(wrong, "wrong master password for version 3 of pass.dat; nothing "
                                    "was restored"));
    EXPECT_EQ(ReadBytes(Path("pass.dat")), before);

    const CliRun run = RunTool(Dir.Dir(), {"restore", "3", "--yes"}, "New-pass-1\nSesame\n");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Out, "version 3 of pass.dat restored (1 entry); the file it replaced is kept as "
                       "a version too; pass.dat now opens with that version's master password\n");
    EXPECT_EQ(ReadBack(Path("pass.dat"), "Sesame"), (Entries{{"Mail", "me", "pw"}}));
}

} // namespace
