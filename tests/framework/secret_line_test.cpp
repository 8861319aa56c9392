// The secret edit's line without its widget: every command of the key table
// on the bytes, the caret and the selection, word moves as Qt's line edit
// makes them, and the shown characters kept beside the bytes. No Qt here.

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "secret_line.h"

namespace {

using C = TEditCommand;

// One row of the key table: a starting line, the commands to apply and the state they must leave.
// The caret and the anchor are the two ends of the selection, and they are equal when nothing is
// selected.
struct TLineCase {
    const char* Name;
    // Changes the word commands: in a password they run to the ends of the text, so that they do
    // not give away where its spaces are.
    bool Password;
    const char* Text;
    // Where the caret starts (the text's end when -1).
    int Caret;
    // Applied in order to the same line, so a later command works on the selection an earlier one
    // made.
    std::vector<TEditCommand> Commands;
    const char* Kept;
    int KeptCaret;
    // The end of the selection that stays put. Two Shift+Left from the end of "abc" move the caret
    // to 1 and leave the anchor at 3.
    int KeptAnchor;
};

// Makes GoogleTest name the row in its messages instead of dumping the bytes of the struct. It
// must stay in the type's namespace to be found.
void PrintTo(const TLineCase& c, std::ostream* out) {
    *out << c.Name;
}

class LineCommands : public ::testing::TestWithParam<TLineCase> {};

// For example, "ab cd" as a password with the caret at 4: Ctrl+Backspace removes all four
// characters before the caret, not just the "c", and leaves "d" with caret and anchor at 0.
TEST_P(LineCommands, LeaveTheTextTheCaretAndTheSelection) {
    const TLineCase& c = GetParam();
    SecretLine line(c.Password);
    line.SetText(c.Text);
    // SetText leaves the caret at the end, which is why -1 needs no move. 0 is a real position, so
    // the test is for "not negative". Passing false takes the anchor along, so the row starts
    // without a selection.
    if (c.Caret >= 0) {
        line.MoveTo(c.Caret, false);
    }
    for (const TEditCommand command : c.Commands) {
        line.Apply(command);
    }
    EXPECT_EQ(line.Text(), c.Kept);
    EXPECT_EQ(line.Caret(), c.KeptCaret);
    EXPECT_EQ(line.Anchor(), c.KeptAnchor);
}

// clang-format off
const TLineCase LineCases[] = {
    {"Backspace", false, "abc", -1, {C::DeleteBack}, "ab", 2, 2},
    {"Backspace at the start", false, "abc", 0, {C::DeleteBack}, "abc", 0, 0},
    {"Delete at the start", false, "abc", 0, {C::DeleteForward}, "bc", 0, 0},
    {"Delete at the end", false, "abc", -1, {C::DeleteForward}, "abc", 3, 3},
    {"Home then End", false, "abc", -1, {C::MoveToStart, C::MoveToEnd}, "abc", 3, 3},
    {"Shift+Left twice selects two", false, "abc", -1,
     {C::SelectPreviousChar, C::SelectPreviousChar}, "abc", 1, 3},
    {"Backspace takes the selection", false, "abc", -1,
     {C::SelectPreviousChar, C::SelectPreviousChar, C::DeleteBack}, "a", 1, 1},
    {"Select all and Delete", false, "abc", 1, {C::SelectAll, C::DeleteForward}, "", 0, 0},
    {"Right ends a selection at its end", false, "abc", -1, {C::SelectToStart, C::NextChar},
     "abc", 3, 3},
    {"Left ends a selection at its start", false, "abc", -1, {C::SelectPreviousChar, C::PreviousChar},
     "abc", 2, 2},
    {"Shift+End from the start", false, "abc", 0, {C::SelectToEnd}, "abc", 3, 0},
    {"Left past the start stays", false, "ab", 0, {C::PreviousChar}, "ab", 0, 0},
    {"Shift+Right past the end stays", false, "ab", -1, {C::SelectNextChar}, "ab", 2, 2},
    // Word moves: to the start of the next word, as Qt's line edit.
    {"Ctrl+Right to the next word's start", false, "ab cd", 0, {C::NextWord}, "ab cd", 3, 3},
    {"Ctrl+Right over several spaces", false, "ab   cd", 0, {C::NextWord}, "ab   cd", 5, 5},
    {"Ctrl+Right stops at a separator", false, "ab.cd", 0, {C::NextWord}, "ab.cd", 2, 2},
    {"Ctrl+Right over a run of separators", false, "ab--cd", 2, {C::NextWord}, "ab--cd", 4, 4},
    {"Ctrl+Right at the last word", false, "ab cd", 3, {C::NextWord}, "ab cd", 5, 5},
    {"Ctrl+Left to the word's start", false, "ab cd", -1, {C::PreviousWord}, "ab cd", 3, 3},
    {"Ctrl+Left over spaces", false, "ab   cd", 5, {C::PreviousWord}, "ab   cd", 0, 0},
    {"Ctrl+Left over a no-break space", false, "ab\xA0" "cd", 3, {C::PreviousWord},
     "ab\xA0" "cd", 0, 0},
    {"Ctrl+Shift+Right selects a word", false, "ab cd", 0, {C::SelectNextWord}, "ab cd", 3, 0},
    {"Ctrl+Delete takes the word and its space", false, "ab cd", 0, {C::DeleteEndOfWord},
     "cd", 0, 0},
    {"Ctrl+Delete before a space takes the space", false, "ab cd", 2, {C::DeleteEndOfWord},
     "abcd", 2, 2},
    {"Ctrl+Backspace takes the word before", false, "ab cd", -1, {C::DeleteStartOfWord},
     "ab ", 3, 3},
    {"Ctrl+Backspace with a selection takes it", false, "ab cd", -1,
     {C::SelectPreviousChar, C::DeleteStartOfWord}, "ab c", 4, 4},
    // A password shows no words: word moves go to its ends.
    {"Ctrl+Left in a password", true, "ab cd", -1, {C::PreviousWord}, "ab cd", 0, 0},
    {"Ctrl+Right in a password", true, "ab cd", 0, {C::NextWord}, "ab cd", 5, 5},
    {"Ctrl+Delete in a password", true, "ab cd", 1, {C::DeleteEndOfWord}, "a", 1, 1},
    {"Ctrl+Backspace in a password", true, "ab cd", 4, {C::DeleteStartOfWord}, "d", 0, 0},
    {"Shift+Home in a password", true, "secret", -1, {C::SelectToStart, C::DeleteBack}, "", 0, 0},
    // The clipboard's commands are the widget's: the line leaves them alone.
    {"Copy, Cut and Paste do nothing here", false, "abc", 1, {C::Copy, C::Cut, C::Paste}, "abc", 1, 1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(KeyTable, LineCommands, ::testing::ValuesIn(LineCases));

TEST(SecretLine, InsertReplacesTheSelectionAndStopsAtTheCapacity) {
    SecretLine line(false);
    line.SetText("abcd");
    line.MoveTo(1, false);
    // true keeps the anchor at 1, which selects "bc". Insert replaces these two, returns the
    // number of characters it took, and leaves the caret behind them at 1 + 2 = 3.
    line.MoveTo(3, true);
    EXPECT_EQ(line.Insert("XY"), 2);
    EXPECT_EQ(line.Text(), "aXYd");
    EXPECT_EQ(line.Caret(), 3);
    EXPECT_FALSE(line.HasSelection());

    // With the line full and nothing selected, there is no room to gain: Insert takes nothing and
    // the text stays as it was. SetText, in contrast, accepts a text that is too long and keeps
    // its first Capacity characters.
    const std::string full(SecretLine::Capacity, 'z');
    line.SetText(full);
    line.MoveTo(0, false);
    EXPECT_EQ(line.Insert("q"), 0);
    EXPECT_EQ(line.Text(), full);
    line.SetText(full + "more");
    EXPECT_EQ(line.Length(), SecretLine::Capacity);
}

TEST(SecretLine, ShowsItsCharactersOrAsterisksAndTellsTheChange) {
    for (const bool password : {false, true}) {
        SCOPED_TRACE(password ? "password" : "clear");
        SecretLine line(password);
        // Three characters: the escape ends before "z", which is no hex digit. The two moves below
        // select the middle one.
        line.SetText("a\x80z");
        line.MoveTo(1, false);
        line.MoveTo(2, true);
        // Read after the moves, so that the comparison below measures the insertion alone.
        const unsigned revision = line.Revision();
        line.Insert("bc");
        EXPECT_GT(line.Revision(), revision);
        // One character at position 1 gave way to two. These three numbers are the same for a
        // clear line and a password, as they count characters and do not depend on what is shown.
        EXPECT_EQ(line.LastChange().Position, 1);
        EXPECT_EQ(line.LastChange().Removed, 1);
        EXPECT_EQ(line.LastChange().Inserted, 2);
        // Built with an explicit length, so the comparison covers exactly the characters of the
        // line.
        const std::u16string shown(line.Shown(), static_cast<std::size_t>(line.Length()));
        EXPECT_EQ(shown, password ? u"****" : u"abcz");
        // Nothing of the old text behind the new end.
        line.SetText("x");
        // The old text had four characters. Both the shown characters and the bytes must be zero
        // right behind the new end, or parts of the old text would remain in memory.
        EXPECT_EQ(line.Shown()[1], u'\0');
        EXPECT_EQ(line.Text().data()[1], '\0');
        // SetText reports a replacement of the whole old text, here all four characters of "abcz".
        EXPECT_EQ(line.LastChange().Removed, 4);
    }
}

// In Windows-1252 the byte 0x80 is the euro sign, U+20AC. Merely widening the byte would give
// U+0080, a control character.
TEST(SecretLine, TheEuroSignShowsAsItsCharacter) {
    SecretLine line(false);
    line.SetText("\x80");
    EXPECT_EQ(line.Shown()[0], u'\u20AC');
}

TEST(SecretLine, SelectsTheWordAtAPositionWithoutItsSpaces) {
    struct TCase {
        const char* Text;
        int At;
        int Start;
        int End;
    };
    const TCase cases[] = {
        {"ab cd", 1, 0, 2},
        {"ab cd", 4, 3, 5},
        // Between two spaces: the word before and one space, as Qt does it.
        {"ab  cd", 3, 0, 3},
        {"ab.cd", 1, 0, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " at " + std::to_string(c.At));
        SecretLine line(false);
        line.SetText(c.Text);
        // At is a position between characters, counted from 0: in "ab cd", 4 lies inside "cd", and
        // the selection runs from 3 to 5.
        line.SelectWordAt(c.At);
        EXPECT_EQ(line.SelectionStart(), c.Start);
        EXPECT_EQ(line.SelectionEnd(), c.End);
    }
    // A password has no words to offer, so the whole text is selected. Stopping at the space would
    // show where it is.
    SecretLine password(true);
    password.SetText("ab cd");
    password.SelectWordAt(1);
    EXPECT_TRUE(password.AllSelected());
}

TEST(SecretLine, CopiesAtMostTheBufferLessItsTerminator) {
    SecretLine line(true);
    line.SetText("secret");
    // Filled with "x" so that the terminator EXPECT_STREQ relies on must come from CopyText. Four
    // bytes hold three characters and the zero, and the return value counts only the characters.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(line.CopyText(buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "sec");
    // With no room at all, or no buffer, nothing is copied and the count is 0.
    EXPECT_EQ(line.CopyText(buffer, 0), 0);
    EXPECT_EQ(line.CopyText(nullptr, 4), 0);
}

// Run by the test below in a child process: two lines, as a dialog has them.
TEST(SecretLineChild, MakesTwoLines) {
    // In an ordinary run of all tests the variable is not set and this one is skipped. RunChild
    // sets it and picks this test by its full name, so the two names must change together.
    if (std::getenv("WARDLOCK_SECRET_LINE_CHILD") == nullptr) {
        GTEST_SKIP() << "run by SecretLine.SaysOnceWhenItCannotLockItsMemory";
    }
    // Two lines, because one could not show whether the warning is given once or once per line.
    SecretLine first(true);
    SecretLine second(false);
    first.SetText("secret");
    // Prints 1 only when both lines are locked. The parent looks for this exact text in the
    // output.
    std::printf("locked: %d\n", first.IsLocked() && second.IsLocked() ? 1 : 0);
}

// Starts this same test program again under the given prefix and returns what it printed. A
// separate process is needed because the memory limit is set from outside, before the program
// starts, and because a message given once per process needs a fresh one.
std::string RunChild(const std::string& prefix) {
    char self[4096] = {};
    // readlink writes no terminator. One byte less than the array is offered, and the array starts
    // as zeros, so the path always ends in a zero.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    EXPECT_GT(length, 0);
    // The prefix is a command that runs the rest of its line. The quotes keep a path with spaces
    // in one piece, and 2>&1 is needed because popen reads standard output only, while the warning
    // goes to standard error.
    const std::string command = prefix + " env WARDLOCK_SECRET_LINE_CHILD=1 '" + self +
                                "' --gtest_filter=SecretLineChild.MakesTwoLines 2>&1";
    std::string output;
    if (FILE* child = popen(command.c_str(), "r")) {
        char chunk[512];
        // A line longer than the chunk just arrives in several pieces, which are joined again in
        // output.
        while (std::fgets(chunk, sizeof chunk, child) != nullptr) {
            output += chunk;
        }
        // pclose waits for the child and gives its exit status; zero means that the prefix command
        // worked and the child's test did not fail.
        EXPECT_EQ(pclose(child), 0) << output;
    } else {
        ADD_FAILURE() << "cannot run " << command;
    }
    return output;
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// With no locked memory to be had, the lines still work, and the program says
// once on standard error that their text may go to swap.
TEST(SecretLine, SaysOnceWhenItCannotLockItsMemory) {
    // Must match the program's message word for word. Otherwise the check for one occurrence
    // fails, while the check for none would pass without proving anything.
    const std::string told = "wardlock: the password edits could not be locked in memory";
    // Root locks past any limit while it holds CAP_IPC_LOCK: the child goes without.
    const std::string noLock = std::string("prlimit --memlock=0:0") +
                               (geteuid() == 0 ? " setpriv --bounding-set=-ipc_lock" : "");
    // A limit of 0 for both the soft and the hard value leaves no memory to lock. The two lines
    // fail to lock, yet the message may appear only once.
    const std::string refused = RunChild(noLock);
    EXPECT_EQ(Count(refused, told), 1U) << refused;
    EXPECT_EQ(Count(refused, "locked: 0"), 1U) << refused;

    // The counterpart, with 1048576 bytes (1 MiB) allowed: both lines lock and nothing is said. It
    // shows that the message depends on the failure and is not printed at each start.
    const std::string allowed = RunChild("prlimit --memlock=1048576:1048576");
    EXPECT_EQ(Count(allowed, told), 0U) << allowed;
    EXPECT_EQ(Count(allowed, "locked: 1"), 1U) << allowed;
}

} // namespace
