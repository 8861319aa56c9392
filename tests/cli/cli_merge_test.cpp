// A sync tool's conflict copies through the real wardlock-cli: every command
// that opens pass.dat names them once on standard error, check lists them,
// and merge merges them into the file.

#include "cli_harness.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace {

// The three marks bear different dates, and the expected outputs list the copies by them:
// Nextcloud's of 2 January, then Syncthing's of the 3rd, then Dropbox's of the 4th. Plain byte
// order would put "pass (Jo's" first, so a change to a date here can turn round the order that
// later tests expect.
constexpr char Syncthing[] = "pass.sync-conflict-20270103-161319-UNRTABE.dat";
constexpr char Nextcloud[] = "pass (conflicted copy 2027-01-02 080000).dat";
constexpr char Dropbox[] = "pass (Jo's conflicted copy 2027-01-04).dat";

// Each test gets a fixture object of its own, and with it an empty scratch directory. Run starts
// the tool there, so relative names in arguments and messages mean files of that directory, while
// Save and Read reach the same files through the harness without running a command.
class CliMerge : public ::testing::Test {
protected:
    CliRun Run(const std::vector<std::string>& args, const std::string& input = "") {
        return RunTool(Dir.Dir(), args, input);
    }
    // This does not go through a command of the tool, so no earlier version of the file is kept: a
    // merge of files made here has nothing to compare them with. A test that needs a three-way
    // merge has to build its files with init, add and the like.
    void Save(const std::string& name, const std::vector<TPassListEntry>& entries,
              const std::string& password = "Sesame") {
        SaveEntries(Dir.Path(name), password, entries);
    }
    Entries Read(const std::string& name, const std::string& password = "Sesame") {
        return ReadBack(Dir.Path(name), password);
    }

    ScratchDir Dir;
};

TEST_F(CliMerge, EveryCommandThatOpensTheFileNamesItsCopiesOnceAndGoesOn) {
    // This is the whole of standard error, newline included, and is compared for equality below. A
    // second naming of the copy, or any further message, fails the test.
    const std::string warning = "wardlock-cli: pass.dat has a conflict copy made by Syncthing: \"" +
                                std::string(Syncthing) + "\"; wardlock-cli merge merges it\n";
    struct Case {
        std::vector<std::string> Args;
        std::string Input;
    };
    // The first line of each input is the master password, and what follows is what that command
    // asks for next: add reads the entry's password, passwd reads the new master password twice. A
    // new case must supply its lines in that order.
    const Case cases[] = {
        {{"list"}, "Sesame\n"},
        {{"show", "Mail"}, "Sesame\n"},
        {{"search", "mail"}, "Sesame\n"},
        {{"export", "--format", "csv"}, "Sesame\n"},
        {{"add", "Bank"}, "Sesame\nbank-pw\n"},
        {{"edit", "Mail", "-u", "jo"}, "Sesame\n"},
        {{"rm", "Mail", "--yes"}, "Sesame\n"},
        {{"passwd"}, "Sesame\nKq7#vZp-new\nKq7#vZp-new\n"}, // a key that draws no warning
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args[0]);
        // Both files are written anew each round because some commands change pass.dat. After rm,
        // for instance, Mail would be gone for a later case that names it, and after passwd
        // "Sesame" would no longer open the file.
        Save("pass.dat", {MakeEntry("Mail", "me", "m1")});
        Save(Syncthing, {MakeEntry("Shop", "me", "s1")});
        const CliRun run = Run(c.Args, c.Input);
        EXPECT_EQ(run.Exit, 0) << run.Err;
        EXPECT_EQ(run.Err, warning);
        EXPECT_TRUE(Exists(Dir.Path(Syncthing))); // named, never touched
    }
}

TEST_F(CliMerge, SeveralCopiesAreOneLineAndAnotherDataFileNamesItsOwn) {
    Save("pass.dat", {MakeEntry("Mail")});
    // Syncthing's copy is saved first, yet the message must name Nextcloud's as the first, so the
    // order cannot come from the order of saving.
    for (const char* copy : {Syncthing, Nextcloud, Dropbox}) {
        Save(copy, {MakeEntry("Shop")});
    }
    const CliRun run = Run({"list"}, "Sesame\n");
    EXPECT_TRUE(OneErrorLine(run, "pass.dat has 3 conflict copies, the first made by Nextcloud "
                                  "or ownCloud: \"" +
                                      std::string(Nextcloud) +
                                      "\"; wardlock-cli merge merges them"));

    // The message gives the copy's path with its folder, and the suggested command repeats -f, so
    // that it works as typed from the same directory. The three copies of pass.dat still lie in
    // the outer folder and must not be counted: the text speaks of one copy.
    ASSERT_EQ(::mkdir(Dir.Path("sync").c_str(), 0700), 0);
    Save("sync/vault", {MakeEntry("Mail")});
    Save("sync/vault_conflict-20270103-161319", {MakeEntry("Shop")});
    const CliRun other = Run({"-f", "sync/vault", "list"}, "Sesame\n");
    EXPECT_TRUE(OneErrorLine(other, "sync/vault has a conflict copy made by Nextcloud or "
                                    "ownCloud: \"sync/vault_conflict-20270103-161319\"; "
                                    "wardlock-cli -f sync/vault merge merges it"));
}

TEST_F(CliMerge, CheckListsEveryCopyInItsReport) {
    Save("pass.dat", {MakeEntry("Mail")});
    Save(Syncthing, {MakeEntry("Shop")});
    Save(Dropbox, {MakeEntry("Shop")});
    // Syncthing gives a file this kind of name while it is still being transferred. It contains
    // "pass.dat" but is no conflict copy, so the report line expected below ends after the two
    // real ones.
    WriteText(Dir.Path(".syncthing.pass.dat.tmp"), "partial");
    const CliRun run = Run({"check"}, "Sesame\n");
    EXPECT_EQ(run.Exit, 0);
    // With check the copies belong to the report on standard output, so the warning that other
    // commands print must not appear as well.
    EXPECT_EQ(run.Err, "");
    EXPECT_THAT(run.Out, HasSubstr("\nconflict copies: \"" + std::string(Syncthing) +
                                   "\" (Syncthing); \"" + Dropbox + "\" (Dropbox)\n"));
}

// Both computers added, changed and removed while apart; with no version
// kept of the file they both came from, every entry of both stays.
TEST_F(CliMerge, MergesEveryCopyNamesEveryDifferenceAndRemovesThem) {
    // Nextcloud's copy is merged first: Mail is the same on both sides, so only Wiki is added, 1
    // account. Syncthing's copy then adds Shop and a second Bank, since its b1 differs from b2,
    // which makes 2 accounts and one name that appears twice. Bank and Work are missing from
    // Nextcloud's copy but stay, because without a common version a missing entry does not count
    // as removed.
    Save("pass.dat", {MakeEntry("Bank", "jo", "b2"), MakeEntry("Mail", "me", "m1"),
                      MakeEntry("Work", "jo", "w1")});
    Save(Syncthing, {MakeEntry("Bank", "jo", "b1"), MakeEntry("Mail", "me", "m1"),
                     MakeEntry("Shop", "me", "s1")});
    Save(Nextcloud, {MakeEntry("Mail", "me", "m1"), MakeEntry("Wiki", "me", "k1")});
    const CliRun run = Run({"merge"}, "Sesame\n");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    const std::string noBase = " No earlier version of pass.dat is known to compare the two "
                               "with, so every entry of both is kept.";
    EXPECT_EQ(run.Out, "\"" + std::string(Nextcloud) + "\" was merged into pass.dat and removed." +
                           noBase + " The copy added 1 account.\n\"" + Syncthing +
                           "\" was merged into pass.dat and removed." + noBase +
                           " The copy added 2 accounts. This account now appears twice: "
                           "\"Bank\".\n");
    EXPECT_EQ(Read("pass.dat"), (Entries{{"Bank", "jo", "b1"},
                                         {"Bank", "jo", "b2"},
                                         {"Mail", "me", "m1"},
                                         {"Shop", "me", "s1"},
                                         {"Wiki", "me", "k1"},
                                         {"Work", "jo", "w1"}}));
    // An exact listing proves two things at once: both copies are gone, and the merge left no
    // other file that the listing shows.
    EXPECT_EQ(Listing(Dir.Dir()), std::vector<std::string>{"pass.dat"});
}

// The version both came from is kept here (every save of wardlock-cli keeps
// one): the merge is three-way, so what this side removed or changed since
// holds instead of coming back or being kept twice.
TEST_F(CliMerge, AgainstTheVersionBothCameFromRemovalsAndChangesHold) {
    ASSERT_EQ(Run({"init"}, "Sesame\nSesame\n").Exit, 0);
    for (const char* account : {"Alpha", "Beta", "Gamma"}) {
        ASSERT_EQ(Run({"add", account}, "Sesame\npw\n").Exit, 0);
    }
    // The other computer goes its own way from here.
    std::filesystem::copy_file(Dir.Path("pass.dat"), Dir.Path(Syncthing));
    // With -f the copy itself is the data file, so Delta goes into the copy alone. The two
    // commands after it change pass.dat alone, which gives each side changes that the other has
    // not seen.
    ASSERT_EQ(Run({"-f", Syncthing, "add", "Delta"}, "Sesame\npw\n").Exit, 0);
    ASSERT_EQ(Run({"rm", "Alpha", "--yes"}, "Sesame\n").Exit, 0);
    ASSERT_EQ(Run({"edit", "Gamma", "-u", "jo"}, "Sesame\n").Exit, 0);

    const CliRun run = Run({"merge"}, "Sesame\n");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    // Equality also rules out the sentence about no earlier version being known, so the test fails
    // if the merge falls back to keeping every entry of both.
    EXPECT_EQ(run.Out, "\"" + std::string(Syncthing) +
                           "\" was merged into pass.dat and removed. The copy added 1 "
                           "account.\n");
    // The common version holds Alpha, Beta and Gamma. Alpha is unchanged in the copy and removed
    // here, so it stays removed; Gamma was changed only here, so the user name jo holds; Delta is
    // new in the copy and is added. Without the common version Alpha would come back and Gamma
    // would stand twice.
    EXPECT_EQ(Read("pass.dat"),
              (Entries{{"Beta", "", "pw"}, {"Delta", "", "pw"}, {"Gamma", "jo", "pw"}}));
    EXPECT_EQ(Listing(Dir.Dir()), std::vector<std::string>{"pass.dat"});
}

TEST_F(CliMerge, DryRunWritesNothingAndKeepKeepsTheCopy) {
    Save("pass.dat", {MakeEntry("Mail", "me", "m1")});
    Save(Syncthing, {MakeEntry("Shop", "me", "s1")});
    // Bytes are compared instead of entries because a save writes new IVs: a file saved again with
    // the same entries would differ here, though reading it back would show no change.
    const std::vector<std::uint8_t> before = ReadBytes(Dir.Path("pass.dat"));
    const std::vector<std::uint8_t> copy = ReadBytes(Dir.Path(Syncthing));

    const CliRun dry = Run({"merge", "--dry-run"}, "Sesame\n");
    EXPECT_EQ(dry.Exit, 0) << dry.Err;
    EXPECT_THAT(dry.Out, HasSubstr("\"" + std::string(Syncthing) +
                                   "\" would be merged into pass.dat. No earlier version"));
    EXPECT_THAT(dry.Out, ::testing::EndsWith("\nNothing was written (--dry-run).\n"));
    EXPECT_EQ(ReadBytes(Dir.Path("pass.dat")), before);
    EXPECT_EQ(ReadBytes(Dir.Path(Syncthing)), copy);

    const CliRun kept = Run({"merge", "--keep"}, "Sesame\n");
    EXPECT_EQ(kept.Exit, 0) << kept.Err;
    EXPECT_THAT(kept.Out,
                HasSubstr("\"" + std::string(Syncthing) + "\" was merged into pass.dat and kept."));
    EXPECT_EQ(Read("pass.dat"), (Entries{{"Mail", "me", "m1"}, {"Shop", "me", "s1"}}));
    EXPECT_EQ(ReadBytes(Dir.Path(Syncthing)), copy);

    // Now the copy holds nothing new: the next run says so and removes it.
    const CliRun again = Run({"merge"}, "Sesame\n");
    EXPECT_EQ(again.Out, "\"" + std::string(Syncthing) +
                             "\" holds nothing that pass.dat lacks and was removed.\n");
    EXPECT_EQ(Listing(Dir.Dir()), std::vector<std::string>{"pass.dat"});
}

// Two computers that merged the same copies write the same entries under new IVs.
TEST_F(CliMerge, ACopyAlreadyMergedIsRemovedWithANoteAndTheFileLeftAsItIs) {
    const std::vector<TPassListEntry> entries = {MakeEntry("Mail", "me", "m1"),
                                                 MakeEntry("Shop", "me", "s1")};
    Save("pass.dat", entries);
    // The copy has the same entries in reverse order, so a mere difference in order must not count
    // as something that pass.dat lacks.
    Save(Dropbox, {entries[1], entries[0]});
    // This guards the premise. If the two files were equal byte for byte, a plain comparison of
    // files would pass the test and the comparison of entries would go untested.
    ASSERT_NE(ReadBytes(Dir.Path("pass.dat")), ReadBytes(Dir.Path(Dropbox)));
    const std::vector<std::uint8_t> before = ReadBytes(Dir.Path("pass.dat"));
    const CliRun run = Run({"merge"}, "Sesame\n");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Out, "\"" + std::string(Dropbox) +
                           "\" holds nothing that pass.dat lacks and was removed.\n");
    EXPECT_EQ(ReadBytes(Dir.Path("pass.dat")), before);
    EXPECT_EQ(Listing(Dir.Dir()), std::vector<std::string>{"pass.dat"});
}

// The data file's password first, then each password typed so far; a new
// one is asked for only when none of them opens the copy.
TEST_F(CliMerge, ACopyUnderAnotherPasswordAsksForItOnce) {
    Save("pass.dat", {MakeEntry("Mail")});
    Save(Nextcloud, {MakeEntry("Shop")}, "Other one");
    Save(Syncthing, {MakeEntry("Wiki")}, "Other one");
    // Nextcloud's copy comes first, does not open with "Sesame" and takes the line "Other one".
    // Syncthing's copy then opens with that password without a question, and this one opens with
    // pass.dat's own.
    Save(Dropbox, {MakeEntry("Work")});
    // Three lines: a second question would find no fourth one.
    const CliRun run = Run({"merge"}, "Sesame\nOther one\n");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(Read("pass.dat"), (Entries{{"Mail"}, {"Shop"}, {"Wiki"}, {"Work"}}));
    // The copies under another password stay: which password pass.dat keeps
    // is the user's to say (one computer may have changed it while apart).
    std::vector<std::string> left = Listing(Dir.Dir());
    std::sort(left.begin(), left.end());
    // Dropbox's copy is not in this list: it shares pass.dat's password, so it was removed once
    // merged.
    std::vector<std::string> kept = {"pass.dat", Nextcloud, Syncthing};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(left, kept);
    EXPECT_THAT(run.Out, testing::HasSubstr("\"" + std::string(Syncthing) +
                                            "\" opens with another master password than "
                                            "pass.dat, so it was kept"));
}

// A master password changed on one side after the copy parted: the versions
// kept show which side, and the newer password stays, whichever side has it;
// the copy goes.
TEST_F(CliMerge, ANewMasterPasswordOnOneSideIsTheOneThatStays) {
    // OnFile and OnCopy are the commands run on each side after the parting. Each case has a
    // Folder of its own, so that init starts without the pass.dat of the case before.
    struct Case {
        const char* What;
        const char* Folder;
        std::vector<std::string> OnFile; // after the parting, on pass.dat
        std::vector<std::string> OnCopy; // on the copy
        std::string Input;               // pass.dat's password, then the copy's
        std::string Note;
    };
    // Only the first case uses this, as its copy gained Delta. In the second the copy changed
    // nothing but its password, so its note counts no added accounts.
    const std::string added = "was merged into pass.dat and removed. The copy added 1 account. ";
    const Case cases[] = {
        {"changed here",
         "here",
         {"passwd"},
         {"add", "Delta"},
         "Newer\nSesame\n",
         added + "pass.dat keeps its own master password, which was changed after the copy "
                 "parted from it."},
        {"changed on the copy's side",
         "there",
         {"add", "Beta"},
         {"passwd"},
         "Sesame\nNewer\n",
         "was merged into pass.dat and removed. pass.dat now opens with the copy's master "
         "password, which was changed after the two parted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string folder = Dir.Path(c.Folder);
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        const auto run = [&](std::vector<std::string> args, const std::string& input) {
            return RunTool(folder, args, input);
        };
        // The command must be args[0], so callers pass the case's own list and not onCopy, which
        // begins with "-f". After the current password, passwd reads the new one twice, while add
        // reads the entry's password.
        const auto input = [](const std::vector<std::string>& args, const char* password) {
            return std::string(password) + (args[0] == "passwd" ? "\nNewer\nNewer\n" : "\npw\n");
        };
        ASSERT_EQ(run({"init"}, "Sesame\nSesame\n").Exit, 0);
        ASSERT_EQ(run({"add", "Alpha"}, "Sesame\npw\n").Exit, 0);
        std::filesystem::copy_file(folder + "/pass.dat", folder + "/" + Syncthing);
        std::vector<std::string> onCopy = {"-f", Syncthing};
        onCopy.insert(onCopy.end(), c.OnCopy.begin(), c.OnCopy.end());
        ASSERT_EQ(run(onCopy, input(c.OnCopy, "Sesame")).Exit, 0);
        ASSERT_EQ(run(c.OnFile, input(c.OnFile, "Sesame")).Exit, 0);

        const CliRun merged = run({"merge"}, c.Input);
        EXPECT_EQ(merged.Exit, 0) << merged.Err;
        EXPECT_EQ(merged.Out, "\"" + std::string(Syncthing) + "\" " + c.Note + "\n");
        // "Newer" must open the file in both cases, whichever side changed it. The 2 entries are
        // Alpha from before the parting and the one added after it, Delta or Beta.
        EXPECT_EQ(ReadBack(folder + "/pass.dat", "Newer").size(), 2U);
        EXPECT_EQ(Listing(folder), std::vector<std::string>{"pass.dat"});
    }
}

// Exit code 1, an empty standard output and unchanged files are common to all cases, so a case
// holds only what differs. An empty Input means that the refusal must come without any password
// being given.
struct RefusedCase {
    const char* What;
    std::vector<std::string> Args;
    std::string Input;
    std::string Error;
};

// Nothing is merged, saved or removed when one copy cannot be taken whole.
TEST_F(CliMerge, ACopyThatCannotBeTakenLeavesEverythingAsItWas) {
    const std::string damaged = std::string(Syncthing) + " is damaged (wardlock-cli -f " +
                                Syncthing + " check tells how); nothing was merged";
    const RefusedCase cases[] = {
        {"a damaged copy", {"merge"}, "Sesame\n", damaged},
        {"a wrong password for a copy",
         {"merge", Dropbox},
         "Sesame\nnot it\n",
         "wrong master password for " + std::string(Dropbox) + "; nothing was merged"},
        {"the data file itself",
         {"merge", "./pass.dat"},
         "",
         "./pass.dat is pass.dat itself; nothing was merged"},
        {"a copy that is not there", {"merge", "gone.dat"}, "", "gone.dat does not exist in"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Every file is saved anew in each round, so a case does not depend on what the one before
        // left. It also keeps the damage the same: the extra text is appended to a fresh copy and
        // does not pile up.
        Save("pass.dat", {MakeEntry("Mail")});
        Save(Nextcloud, {MakeEntry("Shop")}); // sound, and first in line
        Save(Syncthing, {MakeEntry("Wiki")});
        WriteText(Dir.Path(Syncthing), ReadText(Dir.Path(Syncthing)) + "cut block");
        Save(Dropbox, {MakeEntry("Work")}, "Other one");
        const std::vector<std::string> before = Listing(Dir.Dir());
        const std::vector<std::uint8_t> data = ReadBytes(Dir.Path("pass.dat"));
        const CliRun run = Run(c.Args, c.Input);
        EXPECT_EQ(run.Exit, 1);
        EXPECT_TRUE(OneErrorLine(run, c.Error));
        EXPECT_EQ(run.Out, "");
        // Nextcloud's copy is sound and comes before the damaged one, so a merge that saved after
        // each copy would already have put Shop into pass.dat by the time it failed.
        EXPECT_EQ(ReadBytes(Dir.Path("pass.dat")), data);
        EXPECT_EQ(Listing(Dir.Dir()), before);
    }
}

TEST_F(CliMerge, NamedFilesAreMergedWhateverTheirNameAndNoCopyIsNoWork) {
    // Not even pass.dat exists at this point. Having no copies is a success with a note, not an
    // error.
    const CliRun none = Run({"merge"}, ""); // no password asked: nothing to merge
    EXPECT_EQ(none.Exit, 0) << none.Err;
    EXPECT_EQ(none.Out, "pass.dat has no conflict copies beside it.\n");

    Save("pass.dat", {MakeEntry("Mail")});
    Save("from-laptop.dat", {MakeEntry("Shop")});
    Save(Syncthing, {MakeEntry("Wiki")});
    // The same file is named twice and must be merged once: a second attempt would look for a file
    // that the first had removed.
    const CliRun run = Run({"merge", "from-laptop.dat", "from-laptop.dat"}, "Sesame\n");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_THAT(run.Out, HasSubstr("\"from-laptop.dat\" was merged into pass.dat and removed."));
    EXPECT_EQ(Read("pass.dat"), (Entries{{"Mail"}, {"Shop"}}));
    // Naming files limits the merge to them. Syncthing's copy is a true conflict copy beside
    // pass.dat, yet it stays, and its Wiki entry is not among the entries read above.
    EXPECT_EQ(Listing(Dir.Dir()), (std::vector<std::string>{"pass.dat", Syncthing}));

    // Another data file (-f) has copies of its own name.
    ASSERT_EQ(::mkdir(Dir.Path("sync").c_str(), 0700), 0);
    Save("sync/vault", {MakeEntry("Mail")});
    // The data file has no extension, so the mark follows the whole name instead of standing
    // before ".dat".
    Save("sync/vault (conflicted copy 2027-01-03 161319)", {MakeEntry("Wiki")});
    const CliRun other = Run({"-f", "sync/vault", "merge"}, "Sesame\n");
    EXPECT_EQ(other.Exit, 0) << other.Err;
    EXPECT_THAT(other.Out, HasSubstr("\"sync/vault (conflicted copy 2027-01-03 161319)\" was "
                                     "merged into sync/vault and removed. No earlier version of "
                                     "sync/vault is known"));
    EXPECT_EQ(Read("sync/vault"), (Entries{{"Mail"}, {"Wiki"}}));
    EXPECT_EQ(Listing(Dir.Path("sync")), std::vector<std::string>{"vault"});
}

} // namespace
