// wardlock-cli's commands for one entry (add, edit, rm), for finding one
// (search, show -a, the letter-case hint) and for a new password (generate),
// end to end: the built binary on files sealed by the openssl tool
// (tests/data/store) and by the store, passwords on standard input.

#include "cli_harness.h"

#include <gmock/gmock.h>

#include <set>

using ::testing::HasSubstr;

namespace {

// Drives wardlock-cli through adding, editing, removing, finding and generating, and checks both
// what it prints and what it leaves on disk. SetUp copies a fixture sealed under "Sesame" into a
// scratch directory and keeps its bytes in Before. After a change that should succeed, Held reads
// the entries back through the store; after a refusal, Untouched compares the file with Before and
// the directory with a lone pass.dat. A test that puts another file in place must therefore read
// Before again and remove its helper files before it calls Untouched.
class CliEdit : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(FixturePath("out_of_order.dat"), File);
        Before = ReadText(File);
    }
    CliRun Run(const std::vector<std::string>& args, const std::string& input = "Sesame\n") {
        return RunTool(Dir.Dir(), args, input);
    }
    // Opens with "Sesame" only; after a change of the master password a test has to call ReadBack
    // itself.
    Entries Held(CallSite caller = {}) const { return ReadBack(File, "Sesame", caller); }
    // A failure leaves the file byte for byte and the directory as it was.
    ::testing::AssertionResult Untouched() const {
        // Returns an AssertionResult rather than a bool, so EXPECT_TRUE prints which of the two
        // checks failed.
        if (ReadText(File) != Before) {
            return ::testing::AssertionFailure() << "pass.dat was changed";
        }
        // A temporary or settings file left behind by the tool fails here even when pass.dat
        // itself is intact.
        if (const std::vector<std::string> names = Listing(Dir.Dir());
            names != std::vector<std::string>{"pass.dat"}) {
            return ::testing::AssertionFailure()
                   << "the directory holds " << ::testing::PrintToString(names);
        }
        return ::testing::AssertionSuccess();
    }

    // Declared ahead of File, whose initializer uses it.
    ScratchDir Dir;
    const std::string File = Dir.Path("pass.dat");
    // Not const, because tests that build their own pass.dat replace it.
    std::string Before;
};

// The fixture's entries in account order, as ReadBack gives them.
const Entries FixtureEntries = {{"a b", "space"},
                                {"a1", "digit"},
                                {"aa", "double"},
                                {"Alpha", "al", "a-pass"},
                                {"a_b", "under"},
                                {"beta", "bee", "b-pass"},
                                {"Mail", "first", "m1", "line one\r\nline two"},
                                {"mail", "second", "m2"},
                                {"MAIL", "third", "m3"},
                                {"zeta", "zed", "z-pass", "last of all"}};

TEST_F(CliEdit, ShowOneFieldForAScript) {
    struct Case {
        std::vector<std::string> Args;
        std::string Out;
    };
    // With -a only the value and one line feed are printed, with no label. The option may stand
    // before or after the account, and an empty field still gives a line, so a script can count on
    // reading one.
    const Case cases[] = {
        {{"show", "Mail", "-a", "password"}, "m1\n"},
        {{"show", "-a", "username", "Mail"}, "first\n"},
        {{"show", "Mail", "-a", "account"}, "Mail\n"},
        {{"show", "Mail", "-a", "notes"}, "line one\r\nline two\n"}, // as stored
        {{"show", "a_b", "-a", "password"}, "\n"},                   // empty, still a line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const CliRun run = Run(c.Args);
        EXPECT_EQ(run.Exit, 0) << run.Err;
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_EQ(run.Err, "");
    }
    const CliRun unknown = Run({"show", "Mail", "-a", "url"});
    // A field name that does not exist is a usage error, so 2 and not 1.
    EXPECT_EQ(unknown.Exit, 2);
    EXPECT_TRUE(OneErrorLine(unknown, "unknown field \"url\""));
}

TEST_F(CliEdit, NamesThatDifferInCaseGetAHint) {
    struct Case {
        std::vector<std::string> Args;
        std::string Err;
    };
    // A name that differs only in letter case is never taken as a match, not even when there is a
    // single candidate. The hint lists each such name in file order, joined by commas and a final
    // "or"; without a candidate the plain message appears.
    const Case cases[] = {
        {{"show", "ALPHA"}, "no account \"ALPHA\"; did you mean \"Alpha\"?"},
        {{"show", "mAIL", "-a", "password"},
         "no account \"mAIL\"; did you mean \"Mail\", \"mail\" or \"MAIL\"?"},
        {{"edit", "BETA", "-u", "x"}, "no account \"BETA\"; did you mean \"beta\"?"},
        {{"rm", "Zeta", "--yes"}, "no account \"Zeta\"; did you mean \"zeta\"?"},
        {{"show", "Nobody"}, "there is no account named \"Nobody\" in pass.dat"},
        {{"rm", "Nobody", "--yes"}, "there is no account named \"Nobody\" in pass.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Err);
        const CliRun run = Run(c.Args);
        EXPECT_EQ(run.Exit, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_TRUE(OneErrorLine(run, c.Err));
        // Checked for edit and rm as well: the hint is only text, and the entry it suggests is not
        // acted on.
        EXPECT_TRUE(Untouched());
    }
}

TEST_F(CliEdit, SearchFoldsCaseAsTheListDoes) {
    SaveEntries(File, "Sesame",
                {MakeEntry("Bank", "jo@mail.example"), MakeEntry("Forum", "", "", "see MAIL box"),
                 MakeEntry("Mailbox"), MakeEntry("caf\xE9", "CAF\xC9"), MakeEntry("Other")});
    struct Case {
        std::string Text;
        int Exit;
        std::string Out;
    };
    // Each entry is printed once by its account name, in file order, whichever field matched.
    // "mail" finds Bank by user name, Forum by its notes in capitals and Mailbox by account.
    const Case cases[] = {
        {"mail", 0, "Bank\nForum\nMailbox\n"}, // user name, notes, account name
        {"BOX", 0, "Forum\nMailbox\n"},
        {"caf\u00e9", 0, "caf\u00e9\n"}, // only a to z fold: \u00c9 is another letter
        {"nowhere", 1, ""},
        {"\u4e2d", 1, ""}, // no Windows-1252 form: in no entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const CliRun run = Run({"search", c.Text});
        EXPECT_EQ(run.Exit, c.Exit);
        EXPECT_EQ(run.Out, c.Out);
        if (c.Exit != 0) {
            // Finding nothing gives exit 1 and a message, so a script can tell it from a match.
            EXPECT_TRUE(OneErrorLine(run, "no account in pass.dat holds \"" + c.Text + "\""));
        }
    }
    // No password is searched, nor shown.
    SaveEntries(File, "Sesame", {MakeEntry("Bank", "", "hidden")});
    // The text is there, but only as a password, so the search must come up empty.
    EXPECT_EQ(Run({"search", "hidden"}).Exit, 1);
}

TEST_F(CliEdit, GenerateDrawsVisibleAscii) {
    std::set<std::string> seen;
    // Each row holds the arguments, the expected length and whether symbols may occur. The first
    // row gives no -L and so pins the default of 20.
    for (const auto& [args, length, symbols] :
         std::vector<std::tuple<std::vector<std::string>, std::size_t, bool>>{
             {{"generate"}, 20, true},
             {{"generate", "-L", "31"}, 31, true},
             {{"generate", "-L", "1"}, 1, true},
             {{"generate", "--no-symbols", "-L", "31"}, 31, false}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        for (int i = 0; i < 20; ++i) {
            const CliRun run = RunTool(Dir.Dir(), args); // no data file needed
            ASSERT_EQ(run.Exit, 0) << run.Err;
            // ASSERT, because back and substr below rely on this length; the extra 1 is the line
            // feed.
            ASSERT_EQ(run.Out.size(), length + 1);
            EXPECT_EQ(run.Out.back(), '\n');
            for (const char c : run.Out.substr(0, length)) {
                // The range from ! to ~ is 0x21 to 0x7E, which leaves out the space and DEL.
                EXPECT_TRUE(c >= '!' && c <= '~') << int(c);
                if (!symbols) {
                    // The cast matters: isalnum is undefined for a negative char.
                    EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
                }
            }
            seen.insert(run.Out);
        }
    }
    // Three rows draw 20 long passwords each, 60 in all if none repeats. The 1-character row adds
    // at least one more, so the set holds at least 61.
    EXPECT_GT(seen.size(), 60u); // 80 draws; only the 1-character ones may repeat
    // 0 and 32 lie just outside the range. "-1" gets the message about the length, so it is read
    // as the value of -L and not as another option.
    for (const char* wrong : {"0", "32", "x", "-1"}) {
        const CliRun run = RunTool(Dir.Dir(), {"generate", "-L", wrong});
        EXPECT_EQ(run.Exit, 2) << wrong;
        EXPECT_TRUE(OneErrorLine(run, "-L takes a length from 1 to 31"));
    }
}

TEST_F(CliEdit, AddKeepsTheWindowsRules) {
    struct Case {
        std::vector<std::string> Args;
        std::string Input;
        std::string Err;
    };
    // One character more than the 31 that fit.
    const std::string longName(32, 'L');
    // The first input line is the master password, the second the password of the new entry. The
    // notes row holds 254 letters and one line break, which is stored as CR LF: 254 + 2 = 256, one
    // over the limit of 255. An input that ends after the first line means that no password was
    // given; that differs from an empty second line, which is accepted as an empty password.
    const Case cases[] = {
        {{"add", ""}, "Sesame\npw\n", "the account name is empty; nothing was added"},
        {{"add", " x"},
         "Sesame\npw\n",
         "the account name must start with a letter A-Z, a-z or a digit 0-9; nothing was added"},
        {{"add", "\u00e9t\u00e9"}, "Sesame\npw\n", "the account name must start with a letter"},
        {{"add", "Mail"}, "Sesame\npw\n", "an account named \"Mail\" is already in pass.dat"},
        {{"add", longName},
         "Sesame\npw\n",
         "the account name is 32 characters long in Windows-1252, at most 31 fit"},
        {{"add", "ok", "-u", std::string(32, 'u')},
         "Sesame\npw\n",
         "the user name is 32 characters long"},
        {{"add", "ok", "--notes", std::string(254, 'n') + "\n"},
         "Sesame\npw\n",
         "the notes are 256 characters long in Windows-1252 (a line break counts as 2)"},
        {{"add", "\u4e2d"},
         "Sesame\npw\n",
         "the account name holds U+4E2D, which Windows-1252 cannot hold"},
        {{"add", "ok", "-u", "\u4e2d"},
         "Sesame\npw\n",
         "the user name holds a character that Windows-1252 cannot hold"},
        {{"add", "a\x1b[31m"},
         "Sesame\npw\n",
         "the account name holds the control character U+001B"},
        {{"add", "ok", "-u", "x\x7f"}, "Sesame\npw\n", "the user name holds a control character"},
        {{"add", "ok", "-u", "two\nlines"}, "Sesame\npw\n", "the user name holds a line break"},
        {{"add", "ok", "--notes", "bell\x07"},
         "Sesame\npw\n",
         "the notes hold a control character other than tab and line breaks"},
        {{"add", "ok", "--notes", "c1\u009d"},
         "Sesame\npw\n",
         "the notes hold a control character"},
        {{"add", "ok"}, "Sesame\np\x1bw\n", "the password holds a control character"},
        {{"add", "ok"}, "Sesame\n" + std::string(32, 'p') + "\n", "longer than 31 characters"},
        {{"add", "ok"}, "Sesame\n", "no password was given"},
        {{"add", "ok"}, "wrong\npw\n", "wrong master password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Err);
        const CliRun run = Run(c.Args, c.Input);
        // The arguments are well formed and only their values or the input are refused, hence 1
        // and not 2.
        EXPECT_EQ(run.Exit, 1);
        EXPECT_EQ(run.Out, "");
        // The expected text may be just a part of the line, as in the rows that stop after "must
        // start with a letter".
        EXPECT_TRUE(OneErrorLine(run, c.Err));
        EXPECT_TRUE(Untouched());
    }
}

TEST_F(CliEdit, AddPutsTheEntryInAccountOrder) {
    // Another letter case is another name, as in the window; tab and line breaks in the notes.
    const CliRun run = Run({"add", "mAIL", "-u", "fourth", "--notes", "one\ntwo\r\nthree\tend"},
                           "Sesame\np\u00e4ss word\n");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Out, "\"mAIL\" added to pass.dat\n");
    EXPECT_EQ(run.Err, "");
    Entries expected = FixtureEntries;
    // Index 9 lies between MAIL (8) and zeta (9). The lone line feed in the notes has become CR
    // LF, the CR LF already there is not doubled and the tab stays; the password is stored with
    // the Windows-1252 byte E4.
    expected.insert(expected.begin() + 9,
                    {"mAIL", "fourth", "p\xE4ss word", "one\r\ntwo\r\nthree\tend"});
    EXPECT_EQ(Held(), expected);                                         // behind every equal key
    EXPECT_EQ(Listing(Dir.Dir()), std::vector<std::string>{"pass.dat"}); // no pass.ini

    // Fields at their widths, and an empty password.
    const std::string name31 = "N" + std::string(30, '\xE9');
    const CliRun full = Run({"add",
                             "N" +
                                 [] {
                                     // Built in a loop because the string constructor repeats a
                                     // single char, and this letter takes two in UTF-8.
                                     std::string s;
                                     for (int i = 0; i < 30; ++i) {
                                         s += "\u00e9";
                                     }
                                     return s;
                                 }(),
                             "-u", std::string(31, 'u'), "--notes", std::string(255, 'n')},
                            "Sesame\n\n");
    // The blank second input line was taken as an empty password.
    ASSERT_EQ(full.Exit, 0) << full.Err;
    EXPECT_THAT(Held(), ::testing::Contains(
                            TestEntry{name31, std::string(31, 'u'), "", std::string(255, 'n')}));
}

// The password made is the first line of standard output, for a script;
// the summary follows on the same stream as every summary, and -q leaves it out.
TEST_F(CliEdit, AddGeneratesAndPrintsThePassword) {
    const CliRun run = Run({"add", "New", "--generate", "24"}, "Sesame\n");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    // 25 is the 24 characters asked for and their line feed. ASSERT, since the substr calls below
    // depend on the size.
    ASSERT_EQ(run.Out.size(), 25u + std::string("\"New\" added to pass.dat\n").size());
    const std::string password = run.Out.substr(0, 24);
    EXPECT_EQ(run.Out.substr(24), "\n\"New\" added to pass.dat\n");
    EXPECT_EQ(run.Err, "");
    // The password printed must be the one that was stored.
    EXPECT_EQ(Run({"show", "New", "-a", "password"}).Out, password + "\n");

    // Without a number --generate makes 20 characters, and the -q behind it is not mistaken for a
    // length.
    const CliRun quiet = Run({"add", "Other", "--generate", "-q"}, "Sesame\n");
    ASSERT_EQ(quiet.Exit, 0) << quiet.Err;
    EXPECT_EQ(quiet.Out.size(), 21u); // the password alone
    EXPECT_EQ(quiet.Err, "");
    // A length out of range is a usage error, 2, while a typed password that is too long gives 1.
    EXPECT_EQ(Run({"add", "x", "--generate", "32"}).Exit, 2);

    const CliRun edited = Run({"edit", "New", "--generate=12", "-u", "jo"}, "Sesame\n");
    ASSERT_EQ(edited.Exit, 0) << edited.Err;
    ASSERT_EQ(edited.Out.size(), 13u + std::string("\"New\" changed in pass.dat\n").size());
    const std::string made = edited.Out.substr(0, 12);
    // A fresh draw, not the old password cut to 12 characters.
    EXPECT_NE(made, password.substr(0, 12));
    // Show accepts -a several times and prints one line for each, here in the order given.
    EXPECT_EQ(Run({"show", "New", "-a", "username", "-a", "password"}, "Sesame\n").Out,
              "jo\n" + made + "\n");
}

TEST_F(CliEdit, EditChangesOnlyWhatIsGiven) {
    struct Case {
        std::vector<std::string> Args;
        std::string Input;
        std::string Out;
        TestEntry Entry; // what "Mail" or its new name holds afterwards
    };
    // Each row gives the complete entry expected afterwards, so a field that was not named must
    // keep its old value. An empty --notes clears the notes, and --password takes the new password
    // from the second input line.
    const Case cases[] = {
        {{"edit", "Mail", "-u", "new user"},
         "Sesame\n",
         "\"Mail\" changed in pass.dat\n",
         {"Mail", "new user", "m1", "line one\r\nline two"}},
        {{"edit", "Mail", "--notes", ""},
         "Sesame\n",
         "\"Mail\" changed in pass.dat\n",
         {"Mail", "first", "m1"}},
        {{"edit", "Mail", "--password"},
         "Sesame\nn\u00e9w\n",
         "\"Mail\" changed in pass.dat\n",
         {"Mail", "first", "n\xE9w", "line one\r\nline two"}},
        {{"edit", "Mail", "--rename", "Mail"},
         "Sesame\n",
         "\"Mail\" changed in pass.dat\n",
         {"Mail", "first", "m1", "line one\r\nline two"}}, // its own name is no conflict
        {{"edit", "Mail", "--rename", "Post", "--notes", "a\nb"},
         "Sesame\n",
         "\"Mail\" changed in pass.dat, now named \"Post\"\n",
         {"Post", "first", "m1", "a\r\nb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        // Each edit seals the file anew, so every row has to start from the original bytes.
        WriteText(File, Before);
        const CliRun run = Run(c.Args, c.Input);
        ASSERT_EQ(run.Exit, 0) << run.Err;
        EXPECT_EQ(run.Out, c.Out);
        // Out of its place and in again behind the equal keys mail and MAIL (and
        // Post, too, sorts there).
        Entries expected = FixtureEntries;
        // Mail is at index 6. Once it is erased, mail is at 6, MAIL at 7 and zeta at 8, so
        // inserting at 8 puts the edited entry right behind MAIL.
        expected.erase(expected.begin() + 6);
        expected.insert(expected.begin() + 8, c.Entry);
        EXPECT_EQ(Held(), expected);
        EXPECT_EQ(Listing(Dir.Dir()), std::vector<std::string>{"pass.dat"});
    }
}

TEST_F(CliEdit, EditMovesAnEntryBehindItsEqualKeys) {
    const CliRun run = Run({"edit", "Mail", "-u", "moved"});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    const CliRun listed = Run({"list"});
    // Mail goes from first to last of the three although its name did not change. Alpha stands
    // before a_b because names compare as if in capitals: L is 0x4C and the underscore 0x5F.
    EXPECT_EQ(listed.Out, "a b\na1\naa\nAlpha\na_b\nbeta\nmail\nMAIL\nMail\nzeta\n");

    // Only a case change: allowed when no other entry has exactly the new name.
    ASSERT_EQ(Run({"edit", "beta", "--rename", "BETA"}).Exit, 0);
    // The new spelling keeps its place, since letter case does not count in the order.
    EXPECT_THAT(Run({"list"}).Out, HasSubstr("a_b\nBETA\nmail\n"));
}

TEST_F(CliEdit, EditRefusals) {
    struct Case {
        std::vector<std::string> Args;
        std::string Input;
        int Exit;
        std::string Err;
    };
    // Renaming Mail to mail is refused because another entry has exactly that name. The rows with
    // exit 2 fail on the command line alone; an empty ACCOUNT counts as none given. The notes row
    // holds the escape sequence that sets a terminal's title.
    const Case cases[] = {
        {{"edit", "Mail", "--rename", "mail"},
         "Sesame\n",
         1,
         "an account named \"mail\" is already in pass.dat; nothing was changed"},
        {{"edit", "Mail", "--rename", ""}, "Sesame\n", 1, "the new account name is empty"},
        {{"edit", "Mail", "--rename", "_x"},
         "Sesame\n",
         1,
         "the new account name must start with a letter"},
        {{"edit", "Mail", "--rename", std::string(32, 'x')},
         "Sesame\n",
         1,
         "the account name is 32 characters long"},
        {{"edit", "Mail", "--notes", "\x1b]0;t\x07"},
         "Sesame\n",
         1,
         "the notes hold a control character"},
        {{"edit", "Mail", "--password"}, "Sesame\n", 1, "no password was given"},
        {{"edit", "Mail"}, "Sesame\n", 2, "edit needs something to change"},
        {{"edit", "Mail", "-u", "a", "-u", "b"}, "Sesame\n", 2, "-u is given twice"},
        {{"edit", "Mail", "--rename"}, "Sesame\n", 2, "--rename needs a value"},
        {{"edit", "", "-u", "x"}, "Sesame\n", 2, "edit needs exactly one ACCOUNT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Err);
        const CliRun run = Run(c.Args, c.Input);
        EXPECT_EQ(run.Exit, c.Exit);
        EXPECT_EQ(run.Out, "");
        EXPECT_TRUE(OneErrorLine(run, c.Err));
        // Rows with a valid master password also get here, so a refusal after the file was opened
        // must not seal it again.
        EXPECT_TRUE(Untouched());
    }
}

TEST_F(CliEdit, OneOfTwoExactDuplicatesIsNeverGuessed) {
    // Two blocks of the same name, as only a file made elsewhere holds them.
    SaveEntries(Dir.Path("a.dat"), "Sesame", {MakeEntry("Twin", "one")});
    // Must use the same master password as a.dat, since the joined file is opened with one.
    SaveEntries(Dir.Path("b.dat"), "Sesame", {MakeEntry("Twin", "two")});
    // The file is made of blocks of 372 bytes, one leading block and then one for each entry.
    // Dropping the first 372 bytes of b.dat removes its leading block, so the result is a.dat with
    // one more entry behind it.
    WriteText(File, ReadText(Dir.Path("a.dat")) + ReadText(Dir.Path("b.dat")).substr(372));
    // Untouched accepts no file but pass.dat in the directory.
    std::filesystem::remove(Dir.Path("a.dat"));
    std::filesystem::remove(Dir.Path("b.dat"));
    // The reference for Untouched is now the joined file, not the fixture.
    Before = ReadText(File);
    // Commands that change or print a single entry must stop here, as picking either one could hit
    // the wrong account.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"edit", "Twin", "-u", "x"},
                                               {"rm", "Twin", "--yes"},
                                               {"show", "Twin", "-a", "password"}}) {
        SCOPED_TRACE(args[0]);
        const CliRun run = Run(args);
        EXPECT_EQ(run.Exit, 1);
        EXPECT_TRUE(OneErrorLine(run, "2 entries of pass.dat are named \"Twin\""));
        EXPECT_TRUE(Untouched());
    }
    EXPECT_EQ(Run({"show", "Twin"}).Exit, 0); // the whole view shows both
}

// Entries that share a name: show numbers them, and --nth picks the one of
// that number for show, edit and rm; the others stay as they are.
TEST_F(CliEdit, NthPicksOneOfEquallyNamedEntries) {
    // Joined as in the test above, the file reads Solo, then Twin one, two and three, so --nth 1
    // to 3 mean these in turn.
    SaveEntries(Dir.Path("a.dat"), "Sesame",
                {MakeEntry("Solo", "me"), MakeEntry("Twin", "one", "p1")});
    SaveEntries(Dir.Path("b.dat"), "Sesame",
                {MakeEntry("Twin", "two", "p2"), MakeEntry("Twin", "three", "p3")});
    WriteText(File, ReadText(Dir.Path("a.dat")) + ReadText(Dir.Path("b.dat")).substr(372));
    std::filesystem::remove(Dir.Path("a.dat"));
    std::filesystem::remove(Dir.Path("b.dat"));
    Before = ReadText(File);

    const CliRun all = Run({"show", "Twin"});
    // The "Entry" line gives the number that --nth takes. Passwords stay hidden unless -s is
    // given.
    EXPECT_EQ(all.Out, "Entry:     1 of 3\nAccount:   Twin\nUser name: one\nPassword:  PROTECTED\n"
                       "Notes:\n\nEntry:     2 of 3\nAccount:   Twin\nUser name: two\n"
                       "Password:  PROTECTED\nNotes:\n\nEntry:     3 of 3\nAccount:   Twin\n"
                       "User name: three\nPassword:  PROTECTED\nNotes:\n");
    // The chosen entry is still shown as 2 of 3, so the number stays usable for the next command.
    EXPECT_EQ(Run({"show", "Twin", "--nth", "2", "-s"}).Out,
              "Entry:     2 of 3\nAccount:   Twin\nUser name: two\nPassword:  p2\nNotes:\n");
    EXPECT_EQ(Run({"show", "Twin", "--nth=3", "-a", "password"}).Out, "p3\n");
    // Number 1 is valid for a name that occurs once.
    EXPECT_EQ(Run({"show", "Solo", "--nth", "1", "-a", "username"}).Out, "me\n");

    // A number beyond the last entry is refused with the real count, and the wording changes when
    // there is only one. Zero is refused because counting starts at 1.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"show", "Twin", "--nth", "4"}, "--nth 4: 3 entries are named \"Twin\" in pass.dat"},
        {{"edit", "Solo", "--nth", "2", "-u", "x"},
         "--nth 2: only 1 entry is named \"Solo\" in pass.dat"},
        {{"rm", "Twin", "--yes"},
         "3 entries of pass.dat are named \"Twin\"; --nth 1 to --nth 3 "
         "picks one of them, in the order show numbers them"},
        {{"show", "Twin", "--nth", "0"}, "--nth takes a number from 1"},
    };
    for (const auto& [args, err] : refused) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const CliRun run = Run(args);
        EXPECT_NE(run.Exit, 0);
        EXPECT_TRUE(OneErrorLine(run, err));
        EXPECT_TRUE(Untouched());
    }

    // The edit moves entry 2 behind its equals, so the Twins now run one, three, second.
    const CliRun edited = Run({"edit", "Twin", "--nth", "2", "-u", "second"});
    ASSERT_EQ(edited.Exit, 0) << edited.Err;
    // Numbers are counted anew for each command: 1 is still the entry "one", and its removal
    // leaves three and then second.
    const CliRun removed = Run({"rm", "--nth", "1", "Twin", "--yes"});
    ASSERT_EQ(removed.Exit, 0) << removed.Err;
    // The edited entry goes back in behind its equal keys, as the window puts it.
    EXPECT_EQ(Held(), (Entries{{"Solo", "me"}, {"Twin", "three", "p3"}, {"Twin", "second", "p2"}}));
}

TEST_F(CliEdit, RemoveAsksOrNeedsYes) {
    // Run feeds standard input from a string, so there is no terminal on which to ask.
    const CliRun refused = Run({"rm", "beta"});
    EXPECT_EQ(refused.Exit, 2);
    EXPECT_TRUE(
        OneErrorLine(refused, "standard input is not a terminal: --yes removes without asking"));
    EXPECT_TRUE(Untouched());

    const CliRun removed = Run({"rm", "beta", "--yes"});
    ASSERT_EQ(removed.Exit, 0) << removed.Err;
    EXPECT_EQ(removed.Out, "\"beta\" removed from pass.dat\n");
    Entries expected = FixtureEntries;
    // Index 5 is beta.
    expected.erase(expected.begin() + 5);
    EXPECT_EQ(Held(), expected);
    // Nine entries are left, and with the leading block that makes 10 blocks or 3720 bytes: a
    // removed entry leaves no gap.
    EXPECT_EQ(std::filesystem::file_size(File), 372u * 10);
    EXPECT_EQ(Listing(Dir.Dir()), std::vector<std::string>{"pass.dat"});
}

TEST_F(CliEdit, DamagedFileIsLeftToTheUser) {
    // Needed first, as copy_file fails by default when the target exists.
    std::filesystem::remove(File);
    std::filesystem::copy_file(FixturePath("partial_block.dat"), File);
    // Without this Untouched would compare against the first fixture.
    Before = ReadText(File);
    // The three commands that rewrite the file. Sealing it again could lose whatever the damaged
    // part still holds, so each one stops with a pointer to check.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"add", "new"}, {"edit", "first", "-u", "x"}, {"rm", "first", "--yes"}}) {
        SCOPED_TRACE(args[0]);
        // This fixture has its own master password; the "pw" line is the new entry's password for
        // add.
        const CliRun run = Run(args, "correct horse battery\npw\n");
        EXPECT_EQ(run.Exit, 1);
        EXPECT_TRUE(OneErrorLine(run, "pass.dat is damaged (wardlock-cli check tells how)"));
        EXPECT_TRUE(Untouched());
    }
}

TEST_F(CliEdit, SmallMends) {
    // One entry, not "1 entries".
    WriteText(Dir.Path("one.csv"), "Group,Title,Username,Password,URL,Notes\r\nG,one,,,,\r\n");
    // The file name is relative because the tool runs in the scratch directory. The entry stays in
    // pass.dat and is counted at the end of this test.
    const CliRun imported = Run({"import", "--format", "csv", "one.csv"});
    EXPECT_EQ(imported.Out, "1 entry added to pass.dat\n");
    std::filesystem::remove(Dir.Path("one.csv"));

    // A missing file names the directory looked in.
    const CliRun missing = Run({"-f", "absent.dat", "list"});
    EXPECT_EQ(missing.Exit, 1);
    // The path is compared in canonical form, since a temporary directory may be reached through a
    // symbolic link.
    EXPECT_TRUE(OneErrorLine(missing, "absent.dat does not exist in " +
                                          std::filesystem::canonical(Dir.Dir()).string()));

    // A new password whose first seven characters are the old ones: the key
    // stays. (Keys a guesser would not find soon, so that no other warning shows.)
    const CliRun first = Run({"passwd"}, "Sesame\nKq7#vZp-1\nKq7#vZp-1\n");
    // Passwd reads the old password and then the new one twice.
    EXPECT_EQ(first.Exit, 0);
    EXPECT_EQ(first.Err, ""); // "Sesame" has six characters: the key changes
    // Both passwords start with "Kq7#vZp", and only these seven characters make the key; the ends
    // -1 and -2 do not count.
    const CliRun same = Run({"passwd"}, "Kq7#vZp-1\nKq7#vZp-2\nKq7#vZp-2\n");
    EXPECT_EQ(same.Exit, 0) << same.Err;
    // The command still succeeds; that the key is unchanged is told on standard error.
    EXPECT_EQ(same.Out, "pass.dat is sealed under the new master password\n"
                        "master password key (its first 7 characters): 45 bits, weak\n");
    EXPECT_TRUE(OneErrorLine(same,
                             "the new password begins with the same seven characters as the old "
                             "one, and only those make the key: pass.dat is still sealed under "
                             "the same key"));
    // Ten entries of the fixture and the imported one: changing the master password twice has lost
    // none.
    EXPECT_EQ(ReadBack(File, "Kq7#vZp-2").size(), 11u);
    const CliRun other = Run({"passwd"}, "Kq7#vZp-2\nWt9$hRb\nWt9$hRb\n");
    EXPECT_EQ(other.Exit, 0);
    // "Wt9$hRb" has exactly seven characters and differs from the old key, so there is nothing to
    // warn about.
    EXPECT_EQ(other.Err, "");
}

// One field goes through a pipe as stored, an export with its controls as
// pictures (both are data for a script, which takes them back); list, search, check and show's
// labelled view are for people and line tools (head, grep) that pass bytes on to a terminal, and
// are escaped wherever they go, as an error line is.
TEST_F(CliEdit, ControlCharactersThroughAPipe) {
    std::filesystem::remove(File);
    std::filesystem::copy_file(FixturePath("controls.dat"), File);
    // The account argument carries the real control characters and must match the stored name. The
    // lone CR and the tab come out unchanged.
    EXPECT_EQ(Run({"show", "Esc\x1b]0;owned\x07", "-a", "notes"}).Out, "line\rover\r\nnext\ttab\n");
    // A control code below 0x20 becomes its picture at U+2400 plus the code, so 0x1B gives U+241B;
    // DEL has its own, U+2421. The byte 9D has no picture and is moved to U+E09D. In the notes
    // only the lone CR is replaced, while CR LF and tab stay as they are.
    EXPECT_THAT(
        Run({"export", "--format", "csv"}).Out,
        HasSubstr(
            "\"C1\uE09Dname\",\"plain\",\"pw\",\"\",\"\"\r\n\"Wardlock\",\"Esc\u241B]0;"
            "owned\u2407\",\"user\u241B[2J\",\"pw\u2421\",\"\",\"line\u240Dover\r\nnext\ttab\""));
    struct Escaped {
        std::vector<std::string> Args;
        std::string Out; // all of it, or a part of it
    };
    // Searching "plain" also lists the C1 entry, whose user name is "plain". Here a control
    // character appears as a backslash, x and two hex digits.
    const Escaped escaped[] = {
        {{"list"}, "C1\\x9dname\nEsc\\x1b]0;owned\\x07\nPlain\n"},
        {{"search", "plain"}, "C1\\x9dname\nPlain\n"},
        {{"check"}, "(first: entry 2, \"C1\\x9dname\")"},
        {{"show", "Esc\x1b]0;owned\x07", "-s"},
         "Account:   Esc\\x1b]0;owned\\x07\nUser name: user\\x1b[2J\nPassword:  pw\\x7f\n"},
    };
    for (const Escaped& e : escaped) {
        SCOPED_TRACE(e.Args[0]);
        const CliRun run = Run(e.Args);
        EXPECT_THAT(run.Out, HasSubstr(e.Out));
        // The expected text may be only a part of the output, so all of it is scanned for raw
        // control characters.
        for (const char control : {'\x1b', '\x07', '\x7f'}) {
            EXPECT_EQ(run.Out.find(control), std::string::npos) << int(control) << run.Out;
        }
        // U+009D is looked for as its UTF-8 pair C2 9D, since the byte 9D alone can also be part
        // of another character.
        EXPECT_EQ(run.Out.find("\xC2\x9D"), std::string::npos) << run.Out;
    }

    const CliRun hint = Run({"show", "ESC\x1b]0;owned\x07"});
    EXPECT_EQ(hint.Exit, 1);
    // Both the name as typed and the suggested one are escaped, and the whole of standard error is
    // compared.
    EXPECT_EQ(hint.Err, "wardlock-cli: no account \"ESC\\x1b]0;owned\\x07\"; did you mean "
                        "\"Esc\\x1b]0;owned\\x07\"?\n");
    const CliRun c1 = Run({"rm", "c1\u009dname", "--yes"});
    // The argument holds U+009D as two UTF-8 bytes, yet it is matched with the stored byte 9D and
    // shown as the one code \x9d.
    EXPECT_EQ(c1.Err, "wardlock-cli: no account \"c1\\x9dname\"; did you mean \"C1\\x9dname\"?\n");
}

} // namespace
