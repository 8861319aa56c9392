// Edit controls hold Windows-1252 bytes: limits in bytes, characters the set
// cannot hold refused, line breaks of the multi-line edit as CR LF.

#include <gtest/gtest.h>
#include <string>

#include "dialog.h"
#include "edit.h"
#include "test_templates.h"
#include "user_driver.h"

namespace {

// Wraps the three edits of the test template. OK runs MayClose, which copies the line and the
// notes out while the controls still exist, so tests can compare the texts after Execute has
// returned. Cancel does not ask MayClose and leaves both strings empty.
class TEditDialog : public TDialog {
public:
    // The lengths count the terminating null as a buffer size does: 32 allows 31 bytes and 11
    // allows 10, while 0 means no limit. The password is fixed at 32.
    TEditDialog(unsigned lineLength, unsigned notesLength) : TDialog(nullptr, TestEditDialog) {
        Line = new TEdit(this, 101, lineLength);
        Password = new TEdit(this, 102, 32);
        Notes = new TEdit(this, 103, notesLength);
    }
    // What the program would read at OK.
    bool MayClose() override {
        // Large enough for the longest text used here, the 238 bytes of notes in
        // EveryByteSurvivesSetAndGet; a longer one would be cut by GetWindowText and the
        // comparison would fail.
        char buffer[512];
        Line->GetWindowText(buffer, sizeof buffer);
        LineText = buffer;
        Notes->GetWindowText(buffer, sizeof buffer);
        NotesText = buffer;
        return true;
    }
    TEdit* Line;
    TEdit* Password;
    TEdit* Notes;
    std::string LineText;
    std::string NotesText;
};

} // namespace

TEST(Edit, TypingStopsAtTheByteLimit) {
    struct TCase {
        const char* Name;
        unsigned Length;
        const char* Typed;
        std::string Kept;
    };
    // In the first row 26 letters and 5 digits make the 31 that fit. The third row types four
    // characters that take 9 bytes in UTF-8 but one each in Windows-1252, so with room for 3 the
    // first three stay and the last is dropped.
    const TCase cases[] = {
        {"31 of 32", 32, "abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz01234"},
        {"exactly n-1", 4, "abc", "abc"},
        {"Windows-1252 letters count one byte", 4, "\xC3\xA9\xE2\x82\xAC\xC3\xBC\xC3\xA4",
         "\xE9\x80\xFC"},
        {"no limit", 0, "a longer line than most", "a longer line than most"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        UserDriver user;
        TEditDialog dialog(c.Length, 0);
        user.OnDialog("TEST_EDIT", [&](WindowView& view) {
            view.Type(101, c.Typed);
            EXPECT_EQ(view.Text(101), c.Kept);
            view.Click(IDOK);
        });
        EXPECT_EQ(dialog.Execute(), IDOK);
        // Checked again through the program's own read at OK, so the text on screen and the text
        // handed over must agree.
        EXPECT_EQ(dialog.LineText, c.Kept);
    }
}

// The literals are split after some escapes because a hex escape takes in every hex digit that
// follows: "\xAD" directly before b would be read as one longer escape. The y further down is no
// hex digit and needs no split.
TEST(Edit, CharactersOutsideWindows1252AreRefused) {
    UserDriver user;
    TEditDialog dialog(32, 256);
    user.OnDialog("TEST_EDIT", [](WindowView& view) {
        // CJK, a Cyrillic letter, an emoji (a surrogate pair): none has a byte.
        view.Type(101, "a\xE4\xB8\xAD"
                       "b\xD0\x96"
                       "c\xF0\x9F\x94\x91"
                       "d");
        EXPECT_EQ(view.Text(101), "abcd");
        view.Type(103, "x\xE4\xB8\xADy");
        EXPECT_EQ(view.Text(103), "xy");
        view.Click(IDCANCEL);
    });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
}

TEST(Edit, EveryByteSurvivesSetAndGet) {
    UserDriver user;
    TEditDialog dialog(0, 0);
    std::string lineBytes;
    // The counter is an int because an unsigned char could not pass 0xFF and the loop would not
    // end. It yields 224 bytes, among them the few that Windows-1252 leaves without a character,
    // and these must come back unchanged too.
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        lineBytes.push_back(static_cast<char>(byte));
    }
    // The multi-line edit takes control bytes too; CR LF stays CR LF.
    std::string notesBytes = "\x01\x09\x1F line\r\nnext" + lineBytes;
    user.OnDialog("TEST_EDIT", [&](WindowView& view) {
        // The line edit gets bytes from 0x20 up, without control bytes. Zero is left out of both
        // texts, since they are passed as null-terminated strings.
        dialog.Line->SetWindowText(lineBytes.c_str());
        dialog.Notes->SetWindowText(notesBytes.c_str());
        EXPECT_EQ(view.Text(101), lineBytes);
        view.Click(IDOK);
    });
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(dialog.LineText, lineBytes);
    EXPECT_EQ(dialog.NotesText, notesBytes);
}

TEST(Edit, LoneCarriageReturnsAndLineFeedsInNotesSurviveAsTheyAre) {
    // A file made elsewhere may hold them; editing the entry must not turn
    // them into CR LF (which would also make the notes longer).
    UserDriver user;
    TEditDialog dialog(0, 0);
    // Eleven bytes: a lone LF, a lone CR, a real CR LF, and an LF followed by a CR, which are two
    // separate breaks and must not be swapped or joined into one.
    const std::string notesBytes = "a\nb\rc\r\nd\n\re";
    user.OnDialog("TEST_EDIT", [&](WindowView& view) {
        dialog.Notes->SetWindowText(notesBytes.c_str());
        // The length must count the bytes as they were set. Had each lone break been turned into
        // CR LF, the four of them would have made it 15.
        EXPECT_EQ(dialog.Notes->GetWindowTextLength(), static_cast<int>(notesBytes.size()));
        view.Click(IDOK);
    });
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(dialog.NotesText, notesBytes);
}

TEST(Edit, MultiLineEnterIsANewLineOfTwoBytes) {
    UserDriver user;
    // The notes limit of 11 includes the null, which leaves 10 bytes.
    TEditDialog dialog(32, 11);
    user.OnDialog("TEST_EDIT", [](WindowView& view) {
        // 4 + 2 + 4 = 10 bytes of the 10 allowed; the rest is refused.
        view.Type(103, "abcd\nefgh\nij");
        EXPECT_TRUE(view.IsVisible()) << "Enter in the notes must not press OK";
        EXPECT_EQ(view.Text(103), "abcd\r\nefgh");
        view.Click(IDOK);
    });
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(dialog.NotesText, "abcd\r\nefgh");
}

TEST(Edit, ClearEmptiesAndPasswordShowsAsterisks) {
    UserDriver user;
    TEditDialog dialog(32, 0);
    user.OnDialog("TEST_EDIT", [&](WindowView& view) {
        view.Type(102, "secret");
        EXPECT_TRUE(view.IsPasswordEdit(102));
        // ShownText is what the user sees on screen, Text is what the edit holds; only the first
        // is masked.
        EXPECT_EQ(view.ShownText(102), "******");
        EXPECT_EQ(view.Text(102), "secret");
        dialog.Password->Clear();
        EXPECT_EQ(view.Text(102), "");
        // The buffer starts as "x" so that the empty string afterwards proves the terminator was
        // written even though nothing was copied.
        char buffer[32] = "x";
        EXPECT_EQ(dialog.Password->GetWindowText(buffer, sizeof buffer), 0);
        EXPECT_STREQ(buffer, "");
        view.Click(IDCANCEL);
    });
    dialog.Execute();
}

TEST(Edit, GetWindowTextTruncatesToTheBuffer) {
    UserDriver user;
    TEditDialog dialog(0, 0);
    user.OnDialog("TEST_EDIT", [&](WindowView& view) {
        view.Type(101, "abcdefgh");
        // Five bytes hold four characters and the null. The return value counts the copied
        // characters without the null, while GetWindowTextLength still reports all 8, so a caller
        // can notice the cut.
        char buffer[5];
        EXPECT_EQ(dialog.Line->GetWindowText(buffer, sizeof buffer), 4);
        EXPECT_STREQ(buffer, "abcd");
        EXPECT_EQ(dialog.Line->GetWindowTextLength(), 8);
        view.Click(IDCANCEL);
    });
    dialog.Execute();
}

// What cannot go in whole is refused whole, with a beep and a note beside the
// edit; the edit keeps the text it had. A password is never stored cut.
TEST(Edit, RefusedInsertionsKeepTheTextBeepAndSayWhy) {
    enum class TWay { Type, Paste };
    struct TCase {
        const char* Name;
        int Id;
        TWay Way;
        const char* Inserted;
        const char* Note;
    };
    // Must outlive the table below, which keeps a pointer into it.
    const std::string longPaste(58, 'p');
    // Each insertion comes after "ab", which counts towards the limit: 2 + 30 = 32 is one more
    // than 31, and 2 + 9 = 11 is one more than 10. In the Polish name the first character without
    // a byte is the one named. For line breaks, one at the very end is dropped first, so "one"
    // with two trailing breaks still holds one and is refused.
    const TCase cases[] = {
        {"Cyrillic typed in a line edit", 101, TWay::Type, "\xD0\x9B", // Л
         "Wardlock cannot store the character \"\xD0\x9B\" (U+041B, a Cyrillic letter)."},
        // A password's note never shows what was typed.
        {"Cyrillic typed in a password", 102, TWay::Type, "\xD0\xBF", // п
         "This character cannot be stored in pass.dat."},
        {"emoji typed in the notes", 103, TWay::Type, "\xF0\x9F\x94\x91",
         "Wardlock cannot store the character \"\xF0\x9F\x94\x91\" (U+1F511, a symbol)."},
        {"Chinese typed in a line edit", 101, TWay::Type, "\xE4\xB8\xAD",
         "Wardlock cannot store the character \"\xE4\xB8\xAD\" (U+4E2D, a Chinese character)."},
        {"Arabic typed in a line edit", 101, TWay::Type, "\xD8\xB3",
         "Wardlock cannot store the character \"\xD8\xB3\" (U+0633, an Arabic letter)."},
        {"Polish name pasted in a line edit", 101, TWay::Paste,
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "Wardlock cannot store the character \"\xC5\x81\" (U+0141, a Latin letter)."},
        {"58-character password pasted", 102, TWay::Paste, longPaste.c_str(),
         "Only 31 characters fit here."},
        {"paste one past the limit of a line edit", 101, TWay::Paste,
         "abcdefghijklmnopqrstuvwxyz0123", "Only 31 characters fit here."},
        {"paste past the limit of the notes", 103, TWay::Paste, "12345\r\n12",
         "Only 10 characters fit here."},
        {"two lines pasted in a line edit", 101, TWay::Paste, "one\ntwo",
         "Only one line fits here."},
        {"two lines and a trailing break pasted in a password", 102, TWay::Paste, "one\r\ntwo\r\n",
         "Only one line fits here."},
        {"two trailing breaks pasted in a line edit", 101, TWay::Paste, "one\n\n",
         "Only one line fits here."},
        {"password with a character that has no byte", 102, TWay::Paste,
         "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C"
         "123",
         "This character cannot be stored in pass.dat."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        UserDriver user;
        TEditDialog dialog(32, 11);
        user.OnDialog("TEST_EDIT", [&](WindowView& view) {
            // Puts known text in the edit first, so that a refusal can be told from an edit that
            // was emptied.
            view.Type(c.Id, "ab");
            EXPECT_EQ(view.Note(), "");
            // The beeps are a running total, so the test compares against the count taken just
            // before the insertion and expects exactly one more, even when several characters are
            // refused together.
            const int beeps = BeepsHeard();
            if (c.Way == TWay::Type) {
                view.Type(c.Id, c.Inserted);
            } else {
                view.Paste(c.Id, c.Inserted);
            }
            EXPECT_EQ(view.Text(c.Id), "ab");
            EXPECT_EQ(view.Note(), c.Note);
            EXPECT_EQ(BeepsHeard(), beeps + 1);
            view.Click(IDCANCEL);
        });
        dialog.Execute();
    }
}

TEST(Edit, TypingAtTheLimitBeepsAndSaysTheLimit) {
    struct TCase {
        int Id;
        const char* Kept;
        const char* Note;
    };
    // Each text fills its edit exactly: 26 + 5 = 31 for the single-line edits and 10 for the
    // notes. Reaching the limit must stay silent; the one character after it brings the beep and
    // the note.
    const TCase cases[] = {
        {101, "abcdefghijklmnopqrstuvwxyz01234", "Only 31 characters fit here."},
        {102, "abcdefghijklmnopqrstuvwxyz01234", "Only 31 characters fit here."},
        {103, "abcdefghij", "Only 10 characters fit here."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Id);
        UserDriver user;
        TEditDialog dialog(32, 11);
        user.OnDialog("TEST_EDIT", [&](WindowView& view) {
            view.Type(c.Id, c.Kept);
            EXPECT_EQ(view.Note(), "");
            const int beeps = BeepsHeard();
            view.Type(c.Id, "X");
            EXPECT_EQ(view.Text(c.Id), c.Kept);
            EXPECT_EQ(view.Note(), c.Note);
            EXPECT_EQ(BeepsHeard(), beeps + 1);
            view.Click(IDCANCEL);
        });
        dialog.Execute();
    }
}

TEST(Edit, APasteThatFitsGoesInWholeWithoutANote) {
    UserDriver user;
    TEditDialog dialog(32, 11);
    user.OnDialog("TEST_EDIT", [&](WindowView& view) {
        // Taken before the first paste, so the comparison at the end covers all three.
        const int beeps = BeepsHeard();
        view.Paste(102, "abcdefghijklmnopqrstuvwxyz01234");
        EXPECT_EQ(view.Text(102), "abcdefghijklmnopqrstuvwxyz01234");
        // Six characters that take 9 bytes in UTF-8 become six bytes in Windows-1252, with 0xE9
        // for the accented e and 0x80 for the euro sign.
        view.Paste(101, "Caf\xC3\xA9 \xE2\x82\xAC");
        EXPECT_EQ(view.Text(101), "Caf\xE9 \x80");
        // A pasted CR LF is one line break of two bytes: 4 + 2 + 4 = 10.
        view.Paste(103, "abcd\r\nefgh");
        EXPECT_EQ(view.Text(103), "abcd\r\nefgh");
        EXPECT_EQ(view.Note(), "");
        EXPECT_EQ(BeepsHeard(), beeps);
        view.Click(IDCANCEL);
    });
    dialog.Execute();
}

// A line copied from a terminal or a file ends in a line break: a
// single-line edit takes the line without it; the notes keep it.
TEST(Edit, APastedLineLosesItsOneTrailingLineBreak) {
    struct TCase {
        const char* Name;
        int Id;
        const char* Pasted;
        const char* Kept;
    };
    // The pasted text lands after the typed "ab", so "user" gives "abuser". LF, CR LF and CR each
    // count as one break. A break alone leaves nothing to insert, which is no refusal: no beep and
    // no note.
    const TCase cases[] = {
        {"LF into a line edit", 101, "user\n", "abuser"},
        {"CR LF into a password", 102, "secret\r\n", "absecret"},
        {"CR into a password", 102, "secret\r", "absecret"},
        {"a line break alone", 101, "\r\n", "ab"},
        {"the notes keep it", 103, "x\r\n", "abx\r\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        UserDriver user;
        TEditDialog dialog(32, 0);
        user.OnDialog("TEST_EDIT", [&](WindowView& view) {
            view.Type(c.Id, "ab");
            const int beeps = BeepsHeard();
            view.Paste(c.Id, c.Pasted);
            EXPECT_EQ(view.Text(c.Id), c.Kept);
            EXPECT_EQ(view.Note(), "");
            EXPECT_EQ(BeepsHeard(), beeps);
            view.Click(IDCANCEL);
        });
        dialog.Execute();
    }
}

TEST(Edit, ThePasteReplacesTheSelectionWhenThatMakesRoom) {
    UserDriver user;
    // A limit of 8 leaves 7 characters. Added to the old text the paste would need 14; it fits
    // only because the selected 7 are taken off first.
    TEditDialog dialog(8, 0);
    user.OnDialog("TEST_EDIT", [&](WindowView& view) {
        view.Type(101, "1234567");
        view.Press("Ctrl+A");
        view.Paste(101, "abcdefg");
        EXPECT_EQ(view.Text(101), "abcdefg");
        EXPECT_EQ(view.Note(), "");
        view.Click(IDCANCEL);
    });
    dialog.Execute();
}
