// wardlock-cli for daily use, end to end: clip on a private Xvfb read back
// with xclip, the strength estimate of estimate and generate, and the weak
// and shared passwords that check --weak lists.

#include "cli_harness.h"
#include "x_display.h"

#include <gmock/gmock.h>

#include <cstdlib>

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

namespace {

// Runs the built wardlock-cli against a small password file in a scratch directory and compares
// its exit code, standard output and standard error with fixed text. Each test starts from the
// file that SetUp saves under "Sesame"; Run feeds that master password unless a test gives other
// input. The clipboard tests hold an XDisplay for their whole body, while the test of an
// unreachable clipboard works by changing DISPLAY and WAYLAND_DISPLAY, which the tool sees as its
// own environment.
class CliDesk : public ::testing::Test {
protected:
    void SetUp() override {
        // The two Twins make a name ambiguous, and their empty user names give clip a field with
        // nothing to copy.
        SaveEntries(File, "Sesame",
                    {MakeEntry("Mail", "jo@mail.example", "pw-Mail"),
                     MakeEntry("Bank", "jo", "T5#qv9!Lm2@xR8&kW4zB"), MakeEntry("Twin", "", "same"),
                     MakeEntry("Twin", "", "other")});
    }
    CliRun Run(const std::vector<std::string>& args, const std::string& input = "Sesame\n") {
        return RunTool(Dir.Dir(), args, input);
    }

    // Must stay ahead of File, whose initializer calls Dir.Path: members are initialized in the
    // order they are declared.
    ScratchDir Dir;
    const std::string File = Dir.Path("pass.dat");
};

TEST_F(CliDesk, ClipServesTheFieldAndSaysForHowLong) {
    XDisplay display;
    if (!display.Ready()) {
        GTEST_SKIP() << "Xvfb and xclip are needed";
    }
    const CliRun run = Run({"clip", "Mail"});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    // No SECONDS was given, so this also pins the default of 30.
    EXPECT_EQ(run.Out, "the password of \"Mail\" is on the clipboard for 30 seconds, unless "
                       "something else is copied first\n");
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(PasteClipboard("UTF8_STRING").Out, "pw-Mail");
    // Clipboard managers that know this KDE target keep an entry marked "secret" out of their
    // history.
    EXPECT_EQ(PasteClipboard("x-kde-passwordManagerHint").Out, "secret");
    // TARGETS is how an X selection lists its formats; a manager finds the hint only if it is
    // listed here.
    EXPECT_THAT(PasteClipboard("TARGETS").Out, HasSubstr("x-kde-passwordManagerHint"));

    // The user name, for a second, replaces it and goes at its deadline.
    const CliRun user = Run({"clip", "-a", "username", "Mail", "1"});
    ASSERT_EQ(user.Exit, 0) << user.Err;
    // The comma after "second" is part of the check: "1 seconds," would not match.
    EXPECT_THAT(user.Out, HasSubstr("the user name of \"Mail\" is on the clipboard for 1 second,"));
    EXPECT_EQ(PasteClipboard("UTF8_STRING").Out, "jo@mail.example");
    // The 20 seconds are only an upper limit for a slow machine; the text itself is due to go
    // after 1.
    EXPECT_TRUE(ClipboardEmptiesWithin(std::chrono::seconds(20)));

    // One of two entries of a name, as show numbers them.
    const CliRun second = Run({"clip", "Twin", "--nth", "2", "1"});
    // The first "2" belongs to --nth and the last "1" is SECONDS, so a positional argument may
    // follow an option.
    ASSERT_EQ(second.Exit, 0) << second.Err;
    EXPECT_EQ(PasteClipboard("UTF8_STRING").Out, "other");
    EXPECT_TRUE(ClipboardEmptiesWithin(std::chrono::seconds(20)));

    // What another program copied meanwhile stays after the deadline.
    ASSERT_EQ(Run({"clip", "Bank", "1"}).Exit, 0);
    CopyElsewhere("copied elsewhere");
    // A fixed wait, since there is no change to poll for: 2 seconds put the paste behind the 1
    // second deadline of clip.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(PasteClipboard("UTF8_STRING").Out, "copied elsewhere");
}

TEST_F(CliDesk, ClipRefusals) {
    // Clip looks for a clipboard before it asks for the master password, so the rows that reach
    // the entries need a display.
    XDisplay display;
    struct Case {
        std::vector<std::string> Args;
        int Exit;
        std::string Error;
    };
    // Exit 2 is a command line that is refused, exit 1 a request that fails against the file. 0
    // and 3601 lie just outside the range, "1x" shows that the whole argument must be a number,
    // and in "5", "6" the 5 is taken as SECONDS, so the 6 is the one named.
    const Case cases[] = {
        {{"clip"}, 2, "clip needs exactly one ACCOUNT"},
        {{"clip", "Mail", "0"}, 2, "clip takes SECONDS from 1 to 3600"},
        {{"clip", "Mail", "3601"}, 2, "clip takes SECONDS from 1 to 3600"},
        {{"clip", "Mail", "1x"}, 2, "clip takes SECONDS from 1 to 3600"},
        {{"clip", "Mail", "5", "6"}, 2, "clip does not take \"6\""},
        {{"clip", "Mail", "-a", "notes"}, 2, "clip copies the password or, with -a username"},
        {{"clip", "Mail", "-a", "password", "-a", "username"}, 2, "-a is given twice"},
        {{"estimate", "-f", "x"}, 2, "estimate does not take \"-f\""},
        {{"check", "--weak=no"}, 2, "--weak takes no value"},
        {{"clip", "mail"}, 1, "did you mean \"Mail\"?"},
        {{"clip", "Twin"}, 1, "2 entries of"},
        {{"clip", "Twin", "--nth", "3"}, 1, "Twin"},
        {{"clip", "Twin", "--nth", "1", "-a", "username"},
         1,
         "the user name of \"Twin\" is empty; nothing was copied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const CliRun run = Run(c.Args);
        EXPECT_EQ(run.Exit, c.Exit);
        EXPECT_TRUE(OneErrorLine(run, c.Error));
        EXPECT_EQ(run.Out, "");
    }
}

TEST_F(CliDesk, ClipSaysSoWhenNoClipboardIsReachable) {
    const char* display = std::getenv("DISPLAY");
    // Copied before unsetenv, which may leave the pointer from getenv dangling. An empty string
    // stands for "was not set".
    const std::string saved = display != nullptr ? display : "";
    ::unsetenv("DISPLAY");
    // The cast gives both list elements the type const char*; a bare nullptr beside a string
    // literal would not deduce one.
    for (const char* wayland : {static_cast<const char*>(nullptr), "wayland-0"}) {
        if (wayland != nullptr) {
            ::setenv("WAYLAND_DISPLAY", wayland, 1);
        } else {
            ::unsetenv("WAYLAND_DISPLAY");
        }
        // Said before the master password is asked for: standard input is empty.
        const CliRun run = Run({"clip", "Mail"}, "");
        EXPECT_EQ(run.Exit, 1);
        EXPECT_TRUE(OneErrorLine(
            run, wayland != nullptr ? "no clipboard is reachable: this Wayland session offers no "
                                      "X display (DISPLAY is not set)"
                                    : "no clipboard is reachable: neither DISPLAY nor "
                                      "WAYLAND_DISPLAY is set"));
    }
    ::unsetenv("WAYLAND_DISPLAY");
    // A display that is named but not there.
    ::setenv("DISPLAY", ":4093", 1);
    // Input is empty again: the display is tried before any password is read.
    const CliRun gone = Run({"clip", "Mail"}, "");
    EXPECT_EQ(gone.Exit, 1);
    EXPECT_TRUE(OneErrorLine(
        gone, "no clipboard is reachable: the X display \":4093\" could not be opened"));
    ::unsetenv("DISPLAY");
    // The environment belongs to the whole test process, so later tests need the old value. The
    // checks above are EXPECT, not ASSERT, so a failed one still gets here.
    if (!saved.empty()) {
        ::setenv("DISPLAY", saved.c_str(), 1);
    }
}

TEST_F(CliDesk, EstimateFromTheLineOrFromInput) {
    const CliRun given = RunTool(Dir.Dir(), {"estimate", "Tr0ub4dor&3"});
    EXPECT_EQ(given.Exit, 0);
    EXPECT_EQ(given.Out, "estimated strength: 46 bits, weak\n");
    // The warning goes to standard error and leaves the exit code at 0.
    EXPECT_TRUE(OneErrorLine(given, "a password on the command line is visible to other users"));

    const CliRun typed = RunTool(Dir.Dir(), {"estimate"}, "password\n");
    EXPECT_EQ(typed.Exit, 0);
    EXPECT_EQ(typed.Out, "estimated strength: 0 bits, poor\n");
    EXPECT_EQ(typed.Err, "");

    const CliRun nothing = RunTool(Dir.Dir(), {"estimate"}, "");
    // No password on input is a failure at run time, 1; two arguments are a usage error, 2.
    EXPECT_EQ(nothing.Exit, 1);
    EXPECT_EQ(RunTool(Dir.Dir(), {"estimate", "a", "b"}).Exit, 2);
}

TEST_F(CliDesk, GenerateEstimatesBesideThePassword) {
    const CliRun run = RunTool(Dir.Dir(), {"generate"});
    ASSERT_EQ(run.Exit, 0);
    EXPECT_EQ(run.Out.size(), 21u); // the password alone, for a script
    // MatchesRegex takes the whole text, so this line is all there is on standard error. Both
    // ratings are allowed because the password is random.
    EXPECT_THAT(run.Err, MatchesRegex("wardlock-cli: estimated strength: [0-9]+ bits, "
                                      "(good|excellent)\n"));
    const CliRun quiet = RunTool(Dir.Dir(), {"generate", "-q"});
    EXPECT_EQ(quiet.Out.size(), 21u);
    EXPECT_EQ(quiet.Err, "");
}

TEST_F(CliDesk, CheckWeakListsWeakAndSharedPasswords) {
    // A second file, for its own master password. Sorted by account it runs Bank 1, Forum 2, Mail
    // 3, Note 4, Shop 5, Wiki 6, which gives the numbers below.
    SaveEntries(File + ".2", "k#9Lp2!qZxAB",
                {MakeEntry("Mail", "jo", "jo"), MakeEntry("Bank", "", "T5#qv9!Lm2@xR8&kW4zB"),
                 MakeEntry("Shop", "", "T5#qv9!Lm2@xR8&kW4zB"), MakeEntry("Note"),
                 MakeEntry("Forum", "", "Tr0ub4dor&3"), MakeEntry("Wiki", "", "Tr0ub4dor&3")});
    const CliRun run = RunTool(Dir.Dir(), {"-f", File + ".2", "check", "--weak"}, "k#9Lp2!qZxAB\n");
    // Weak passwords are a finding, not a failure.
    EXPECT_EQ(run.Exit, 0) << run.Err;
    // Entries in file order, which a save makes account order; the user name
    // as the password is guessed at once.
    EXPECT_THAT(run.Out, HasSubstr("\nweak passwords: 4\n"
                                   "  \"Forum\" (entry 2): 46 bits, weak\n"
                                   "  \"Mail\" (entry 3): 1 bit, poor\n"
                                   "  \"Note\" (entry 4): empty\n"
                                   "  \"Wiki\" (entry 6): 46 bits, weak\n"
                                   "passwords shared by several entries: 2\n"
                                   "  \"Bank\", \"Shop\" (entries 1, 5)\n"
                                   "  \"Forum\", \"Wiki\" (entries 2, 6)\n"
                                   "master password key (its first 7 characters): 42 bits, "
                                   "weak\n"));
    // Shared passwords are reported by account name, never by their text.
    EXPECT_THAT(run.Out, Not(HasSubstr("T5#q")));
    // Without --weak the report is as it was.
    const CliRun plain = Run({"check"});
    EXPECT_THAT(plain.Out, Not(HasSubstr("weak")));
    // Run reads pass.dat from SetUp; "Sesame" has six characters, so all of it goes into the key.
    const CliRun weakKey = Run({"check", "--weak"});
    EXPECT_THAT(weakKey.Out,
                HasSubstr("master password key (its first 7 characters): 11 bits, poor\n"));
}

} // namespace
