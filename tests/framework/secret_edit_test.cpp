// The secret edit: the keys and the mouse of any single-line edit, its limit
// and refusals, copy and cut only in clear, and nothing of a password for the
// clipboard, an input method or an assistive technology.

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "dialog.h"
#include "edit.h"
#include "internal/dialog_widget.h"
#include "internal/secret_edit.h"
#include "mapping_flags.h"
#include "test_templates.h"
#include "user_driver.h"

namespace {

// The TEdit objects and the driver's view both find the controls by these ids, so they must match
// the ids in the template TestSecretDialog.
constexpr int ClearId = 101;
constexpr int PasswordId = 102;

class TSecretDialog : public TDialog {
public:
    TSecretDialog() : TDialog(nullptr, TestSecretDialog) {
        // The limit 32 counts the terminating null: the limit test below sees 31 characters kept.
        // Both edits get the dialog as parent and are not deleted here.
        Clear = new TEdit(this, ClearId, 32);
        Password = new TEdit(this, PasswordId, 32);
    }
    TEdit* Clear;
    TEdit* Password;
};

// Runs one step in the dialog and cancels it.
void InSecretDialog(const std::function<void(WindowView&, TSecretDialog&)>& step) {
    UserDriver user;
    TSecretDialog dialog;
    // The step is registered before Execute, which returns only once the dialog has ended. It
    // captures by reference, which holds because dialog and step outlive that call.
    user.OnDialog("TEST_SECRET", [&](WindowView& view) {
        step(view, dialog);
        // A failed ASSERT or a GTEST_SKIP returns from the step alone, so this click still ends
        // the dialog.
        view.Click(IDCANCEL);
    });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
}

// Gives null when the control found is of another class, so a test can tell a wrong widget from a
// wrong behaviour.
SecretEdit* EditIn(WindowView& view, int id) {
    return dynamic_cast<SecretEdit*>(FindControl(view.Widget(), id));
}

} // namespace

TEST(SecretEdit, IsTheEditOfEveryPasswordControl) {
    InSecretDialog([](WindowView& view, TSecretDialog&) {
        EXPECT_TRUE(view.IsSecretEdit(ClearId));
        // Both edits are of the same class; only the second hides its text. The two questions must
        // therefore be answered apart.
        EXPECT_FALSE(view.IsPasswordEdit(ClearId));
        EXPECT_TRUE(view.IsSecretEdit(PasswordId));
        EXPECT_TRUE(view.IsPasswordEdit(PasswordId));
        // An id that is neither edit must get a no, or a view that says yes to everything would
        // pass the checks above.
        EXPECT_FALSE(view.IsSecretEdit(103));
    });
}

TEST(SecretEdit, KeysEditAsInAnyEdit) {
    // Typed goes in first and leaves the caret at its end; then Keys are pressed one by one. A
    // letter key is written in capitals but enters the small letter, as no Shift is held: "X"
    // gives "x".
    struct TCase {
        const char* Name;
        int Id;
        const char* Typed;
        std::vector<const char*> Keys;
        const char* Kept;
    };
    // Most cases end in a letter because its place in the text shows where the caret stood. In
    // "Left ends a selection at its start", Shift+Left selects the c of "abc", Left drops the
    // selection and leaves the caret at 2, and Q gives "abqc". Had Left moved on from there, the
    // result would be "aqbc".
    const TCase cases[] = {
        {"Backspace", ClearId, "abc", {"Backspace"}, "ab"},
        {"Delete at Home", ClearId, "abc", {"Home", "Delete"}, "bc"},
        {"typing at the caret", ClearId, "abc", {"Left", "Left", "X"}, "axbc"},
        {"End", ClearId, "abc", {"Home", "End", "Q"}, "abcq"},
        {"Shift+Left selects", ClearId, "abc", {"Shift+Left", "Shift+Left", "Backspace"}, "a"},
        {"typing replaces the selection", ClearId, "abc", {"Shift+Home", "Z"}, "z"},
        {"Ctrl+A and Delete", ClearId, "abc", {"Ctrl+A", "Delete"}, ""},
        {"Right ends a selection at its end", ClearId, "abc", {"Shift+Home", "Right", "Q"}, "abcq"},
        {"Left ends a selection at its start", ClearId, "abc", {"Shift+Left", "Left", "Q"}, "abqc"},
        {"Delete takes the selection", ClearId, "abcd", {"Home", "Shift+Right", "Delete"}, "bcd"},
        {"Backspace at the start", ClearId, "abc", {"Home", "Backspace"}, "abc"},
        {"Delete at the end", ClearId, "abc", {"Delete"}, "abc"},
        {"Ctrl+Left to a word", ClearId, "ab cd", {"Ctrl+Left", "Q"}, "ab qcd"},
        {"Ctrl+Backspace deletes a word", ClearId, "ab cd", {"Ctrl+Backspace"}, "ab "},
        {"a password has no words", PasswordId, "ab cd", {"Ctrl+Left", "Q"}, "qab cd"},
        {"Shift+Home in a password", PasswordId, "secret", {"Shift+Home", "Backspace"}, ""},
        {"Tab into an edit selects its text", ClearId, "abc", {"Tab", "Shift+Tab", "Q"}, "q"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a dialog of its own, so no text, caret or selection carries over from the
        // case before.
        InSecretDialog([&](WindowView& view, TSecretDialog&) {
            view.Type(c.Id, c.Typed);
            for (const char* key : c.Keys) {
                view.Press(key);
            }
            EXPECT_EQ(view.Text(c.Id), c.Kept);
            // The check for IDCANCEL in InSecretDialog could not notice a key that cancelled the
            // dialog early, so it is asked here while the step still runs.
            EXPECT_TRUE(view.IsVisible()) << "no key of an edit may end the dialog";
        });
    }
}

TEST(SecretEdit, EnterAndEscapeAreTheDialogs) {
    struct TCase {
        int Id;
        const char* Key;
        int Result;
    };
    // InSecretDialog does not serve here, as it clicks Cancel itself. Here the key alone must end
    // the dialog, and the result tells which button it stood for.
    for (const TCase& c : {TCase{PasswordId, "Enter", IDOK}, TCase{ClearId, "Esc", IDCANCEL}}) {
        SCOPED_TRACE(c.Key);
        UserDriver user;
        TSecretDialog dialog;
        user.OnDialog("TEST_SECRET", [&](WindowView& view) {
            view.Type(c.Id, "secret");
            view.Press(c.Key);
        });
        EXPECT_EQ(dialog.Execute(), c.Result);
    }
}

TEST(SecretEdit, TheLimitAndTheRefusedCharactersOfEveryEdit) {
    // Typed is UTF-8, as the user's input; Kept is in Windows-1252 bytes, as the edit holds it. An
    // empty Note means that nothing was refused.
    struct TCase {
        const char* Name;
        int Id;
        const char* Typed;
        const char* Kept;
        const char* Note;
    };
    // The first two cases type 36 characters: the 26 letters and 01234 make 31, and the last five
    // digits are refused. The two letters of the third case take five bytes as UTF-8 and two when
    // kept, E9 and 80. A refused character is left out without ending the input: of "a", U+0101
    // and "z", "az" stays.
    const TCase cases[] = {
        {"past 31 in clear", ClearId, "abcdefghijklmnopqrstuvwxyz0123456789",
         "abcdefghijklmnopqrstuvwxyz01234", "Only 31 characters fit here."},
        {"past 31 in a password", PasswordId, "abcdefghijklmnopqrstuvwxyz0123456789",
         "abcdefghijklmnopqrstuvwxyz01234", "Only 31 characters fit here."},
        {"Windows-1252 letters are one byte each", ClearId, "\xC3\xA9\xE2\x82\xAC", "\xE9\x80", ""},
        {"a character Windows-1252 cannot hold", ClearId, "a\xC4\x81z", "az",
         "Wardlock cannot store the character \"\xC4\x81\" (U+0101, a Latin letter)."},
        {"a password's note hides the character", PasswordId, "a\xC4\x81z", "az",
         "This character cannot be stored in pass.dat."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        InSecretDialog([&](WindowView& view, TSecretDialog&) {
            // Read before typing, so that beeps of earlier cases do not count.
            const int beeps = BeepsHeard();
            view.Type(c.Id, c.Typed);
            EXPECT_EQ(view.Text(c.Id), c.Kept);
            // The note has to outlast the next good key: in the last two cases "z" is accepted
            // after the refusal, and the note is still expected.
            EXPECT_EQ(view.Note(), c.Note);
            // One beep for every key refused.
            EXPECT_EQ(BeepsHeard() > beeps, c.Note[0] != '\0');
        });
    }
}

TEST(SecretEdit, TheProgramReadsAndSetsItsBytes) {
    InSecretDialog([](WindowView& view, TSecretDialog& dialog) {
        // Unlike typed text, this is already in Windows-1252, so the bytes must come back
        // unchanged. Each counts as one character: p, E4, s, s, the space and 80 make the length
        // 6.
        dialog.Clear->SetWindowText("p\xE4ss \x80");
        EXPECT_EQ(view.Text(ClearId), "p\xE4ss \x80");
        EXPECT_EQ(view.ShownText(ClearId), "p\xE4ss \x80");
        EXPECT_EQ(dialog.Clear->GetWindowTextLength(), 6);
        // Four bytes hold three characters and the terminator. The return value is the number
        // copied, not the full length of 6.
        char cut[4];
        EXPECT_EQ(dialog.Clear->GetWindowText(cut, sizeof cut), 3);
        EXPECT_STREQ(cut, "p\xE4s");

        dialog.Password->SetWindowText("hidden");
        // Only the shown text is masked; the program still reads the real bytes with GetWindowText
        // below.
        EXPECT_EQ(view.ShownText(PasswordId), "******");
        char whole[32];
        EXPECT_EQ(dialog.Password->GetWindowText(whole, sizeof whole), 6);
        EXPECT_STREQ(whole, "hidden");
        dialog.Password->Clear();
        // The buffer still holds "hidden" from the call before, so the empty string below proves
        // that a terminator is written even when there is nothing to copy.
        EXPECT_EQ(dialog.Password->GetWindowText(whole, sizeof whole), 0);
        EXPECT_STREQ(whole, "");
    });
}

TEST(SecretEdit, CopyAndCutOnlyInClear) {
    InSecretDialog([](WindowView& view, TSecretDialog&) {
        // A known text on the clipboard: any copy out of the password would replace it.
        CopyToClipboard("before");
        view.Type(PasswordId, "Hidden1");
        view.Press("Ctrl+A");
        view.Press("Ctrl+C");
        EXPECT_EQ(ClipboardText(), "before");
        view.Press("Ctrl+X");
        EXPECT_EQ(ClipboardText(), "before");
        // A refused cut must not delete either, or the text would be lost with no copy of it
        // anywhere.
        EXPECT_EQ(view.Text(PasswordId), "Hidden1");

        view.Type(ClearId, "Shown1");
        view.Press("Ctrl+A");
        view.Press("Ctrl+C");
        EXPECT_EQ(ClipboardText(), "Shown1");
        // Clipboard managers that know this format keep a text marked "secret" out of their
        // history.
        EXPECT_EQ(ClipboardData("x-kde-passwordManagerHint"), "secret");
        view.Press("Ctrl+X");
        EXPECT_EQ(view.Text(ClearId), "");
        EXPECT_EQ(ClipboardText(), "Shown1");

        // The cut left the edit empty, so the first paste gives "Shown1" and the second adds to it
        // at the caret.
        view.Press("Ctrl+V");
        view.Press("Ctrl+V");
        EXPECT_EQ(view.Text(ClearId), "Shown1Shown1");
        // A paste into a password is fine: it only takes.
        view.Type(PasswordId, "");
        // End drops any selection left from the Ctrl+A above, so that the paste adds to "Hidden1"
        // instead of replacing it.
        view.Press("End");
        view.Press("Ctrl+V");
        EXPECT_EQ(view.Text(PasswordId), "Hidden1Shown1");
    });
}

TEST(SecretEdit, TheMouseSetsTheCaretAndSelects) {
    InSecretDialog([](WindowView& view, TSecretDialog&) {
        view.Type(ClearId, "abcdef");
        SecretEdit* edit = EditIn(view, ClearId);
        ASSERT_NE(edit, nullptr);
        // Two points just inside the edges: a click at the left one has to put the caret before
        // the first character, a click at the right one behind the last.
        const int left = 3;
        const int right = edit->width() - 3;
        const int middle = edit->height() / 2;

        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(left, middle));
        view.Press("Q");
        EXPECT_EQ(view.Text(ClearId), "qabcdef");

        // The press sets the fixed end of the selection and the move draws the other end along.
        // All of "qabcdef" is then selected, and the next letter replaces it.
        QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, QPoint(left, middle));
        QTest::mouseMove(edit, QPoint(right, middle));
        QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, QPoint(right, middle));
        view.Press("Z");
        EXPECT_EQ(view.Text(ClearId), "z");

        view.Type(ClearId, "yx");
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(left, middle));
        // With Shift the click keeps the fixed end where the plain click before it set the caret,
        // and selects from there to the right edge.
        QTest::mouseClick(edit, Qt::LeftButton, Qt::ShiftModifier, QPoint(right, middle));
        view.Press("Delete");
        EXPECT_EQ(view.Text(ClearId), "");
    });
}

TEST(SecretEdit, TakesNoPartInTheSelectionOfTheWindowSystem) {
    InSecretDialog([](WindowView& view, TSecretDialog&) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        // Only some platforms, X11 among them, have this second clipboard that selected text goes
        // to by itself. Elsewhere the test still checks that the middle click leaves the text
        // alone.
        if (clipboard->supportsSelection()) {
            clipboard->setText(QStringLiteral("primary"), QClipboard::Selection);
        }
        view.Type(ClearId, "Shown2");
        view.Press("Ctrl+A");
        SecretEdit* edit = EditIn(view, ClearId);
        ASSERT_NE(edit, nullptr);
        // On such platforms a middle click usually pastes the selection. Here that would bring
        // "primary" into the edit.
        QTest::mouseClick(edit, Qt::MiddleButton, Qt::NoModifier,
                          QPoint(edit->width() / 2, edit->height() / 2));
        EXPECT_EQ(view.Text(ClearId), "Shown2");
        if (clipboard->supportsSelection()) {
            EXPECT_EQ(clipboard->text(QClipboard::Selection), QStringLiteral("primary"));
        }
    });
}

TEST(SecretEdit, TellsInputMethodsAndAssistiveTechnologiesNothingOfAPassword) {
    InSecretDialog([](WindowView& view, TSecretDialog&) {
        view.Type(PasswordId, "Hidden3");
        view.Type(ClearId, "Shown3");
        // The edit in clear is held to the same rules towards input methods as the password; the
        // two differ only in what the accessibility checks below expect.
        for (const int id : {ClearId, PasswordId}) {
            SecretEdit* edit = EditIn(view, id);
            ASSERT_NE(edit, nullptr);
            // An invalid QVariant also turns into an empty string, so the edit may answer with
            // nothing or with an empty text.
            EXPECT_EQ(edit->inputMethodQuery(Qt::ImSurroundingText).toString(), QString());
            EXPECT_EQ(edit->inputMethodQuery(Qt::ImCurrentSelection).toString(), QString());
            const auto hints =
                static_cast<Qt::InputMethodHints>(edit->inputMethodQuery(Qt::ImHints).toInt());
            EXPECT_TRUE(hints & Qt::ImhSensitiveData);
            EXPECT_TRUE(hints & Qt::ImhNoPredictiveText);
        }
        // Qt keeps and owns the interface, so it is not deleted here.
        QAccessibleInterface* password =
            QAccessible::queryAccessibleInterface(EditIn(view, PasswordId));
        ASSERT_NE(password, nullptr);
        EXPECT_EQ(password->role(), QAccessible::EditableText);
        EXPECT_TRUE(password->state().passwordEdit);
        // One asterisk for each of the seven characters of "Hidden3": a screen reader learns the
        // length and nothing more.
        EXPECT_EQ(password->text(QAccessible::Value), QStringLiteral("*******"));
        QAccessibleInterface* clear = QAccessible::queryAccessibleInterface(EditIn(view, ClearId));
        ASSERT_NE(clear, nullptr);
        EXPECT_FALSE(clear->state().passwordEdit);
        EXPECT_EQ(clear->text(QAccessible::Value), QStringLiteral("Shown3"));
    });
}

TEST(SecretEdit, KeepsItsTextInLockedPagesLeftOutOfCoreDumps) {
    InSecretDialog([](WindowView& view, TSecretDialog&) {
        view.Type(ClearId, "Shown4");
        SecretEdit* edit = EditIn(view, ClearId);
        ASSERT_NE(edit, nullptr);
        // The characters drawn live beside the bytes, in a buffer of the same kind.
        const std::string flags = MappingFlags(edit->ShownView(0, edit->TextLength()).constData());
        ASSERT_FALSE(flags.empty());
        // In the kernel's list of mapping flags "dd" means left out of core dumps and "lo" below
        // means locked. The spaces around them keep a match from starting inside another word.
        // This one comes before the limit is looked at, since it does not depend on it.
        EXPECT_NE(flags.find(" dd "), std::string::npos) << flags;
        rlimit limit{};
        // Locking fails beyond RLIMIT_MEMLOCK, so under 64 KiB a missing lock may be the system's
        // doing and the test is skipped, not failed.
        if (getrlimit(RLIMIT_MEMLOCK, &limit) == 0 && limit.rlim_cur < 64 * 1024) {
            GTEST_SKIP() << "the memory lock limit is too small to lock an edit's pages";
        }
        EXPECT_NE(flags.find(" lo "), std::string::npos) << flags;
    });
}

namespace {

// Sends the key straight to the widget, whether it has the focus or not. The plain line edit needs
// this, as it is never shown and is no control of the dialog. Only the first key combination of
// the string is used.
void PressOn(QWidget* widget, const char* keys) {
    const QKeyCombination key = QKeySequence::fromString(QLatin1String(keys))[0];
    QTest::keyClick(widget, key.key(), key.keyboardModifiers());
}

} // namespace

// Word moves and word deletes land where Qt's own line edit beside it lands.
TEST(SecretEdit, MovesByWordsAsThePlainLineEditDoes) {
    // All plain ASCII, so that Latin-1 for the one edit and UTF-8 for the other give the same
    // characters.
    const char* const texts[] = {"ab cd",       "one  two.three",   "a-b,c d",
                                 "x = (y + z)", "user@example.com", "  lead and trail  "};
    // Only the texts are compared at the end, so a list that just moves or selects ends in Q to
    // make the caret's place visible: "ab cd" with Home, Ctrl+Right and Q gives "ab qcd". The
    // deleting lists show it by what is gone.
    const std::vector<std::vector<const char*>> presses = {
        {"Home", "Ctrl+Right", "Q"},
        {"Home", "Ctrl+Right", "Ctrl+Right", "Q"},
        {"Ctrl+Left", "Q"},
        {"Ctrl+Left", "Ctrl+Left", "Ctrl+Left", "Q"},
        {"Home", "Ctrl+Delete"},
        {"Home", "Right", "Right", "Ctrl+Delete", "Ctrl+Delete"},
        {"Ctrl+Backspace"},
        {"Left", "Left", "Ctrl+Backspace", "Ctrl+Backspace"},
        {"Home", "Ctrl+Shift+Right", "Ctrl+Shift+Right", "Q"},
        {"Ctrl+Shift+Left", "Q"},
    };
    for (const char* text : texts) {
        for (const std::vector<const char*>& keys : presses) {
            SCOPED_TRACE(std::string(text) + " with " + keys.front() + " ... " + keys.back());
            InSecretDialog([&](WindowView& view, TSecretDialog&) {
                // No results are written down here: Qt's own edit supplies them. Its setText
                // leaves the cursor at the end, where Type leaves the caret too, so both start
                // alike.
                QLineEdit plain;
                plain.setText(QLatin1String(text));
                view.Type(ClearId, text);
                SecretEdit* edit = EditIn(view, ClearId);
                ASSERT_NE(edit, nullptr);
                for (const char* key : keys) {
                    PressOn(&plain, key);
                    PressOn(edit, key);
                }
                EXPECT_EQ(view.Text(ClearId), plain.text().toStdString());
            });
        }
    }
}

TEST(SecretEdit, ATripleClickSelectsAll) {
    InSecretDialog([](WindowView& view, TSecretDialog&) {
        view.Type(ClearId, "one two three");
        SecretEdit* edit = EditIn(view, ClearId);
        ASSERT_NE(edit, nullptr);
        const QPoint at(edit->width() / 3, edit->height() / 2);
        QTest::mouseDClick(edit, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(edit->HasSelection());
        EXPECT_FALSE(edit->Content().AllSelected()) << "a double click selects one word";
        // A press at the same place soon after a double click makes it a triple click. A wait or a
        // move between the two would make this a plain click, which only sets the caret.
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(edit->Content().AllSelected());
        view.Press("Q");
        EXPECT_EQ(view.Text(ClearId), "q");
    });
}

TEST(SecretEdit, AMiddleClickFocusesItAndPastesNothing) {
    InSecretDialog([](WindowView& view, TSecretDialog&) {
        view.Type(PasswordId, "secret");
        view.Type(ClearId, "shown");
        // Typing moved the focus here, away from the password. Without that the focus check after
        // the click would prove nothing.
        ASSERT_TRUE(view.HasFocus(ClearId));
        SecretEdit* edit = EditIn(view, PasswordId);
        QTest::mouseClick(edit, Qt::MiddleButton, Qt::NoModifier,
                          QPoint(edit->width() / 2, edit->height() / 2));
        EXPECT_TRUE(view.HasFocus(PasswordId));
        EXPECT_EQ(view.Text(PasswordId), "secret");
    });
}

namespace {

// The caret's column is drawn in the text colour when the caret shows.
bool CaretShows(SecretEdit* edit) {
    const QImage image = edit->grab().toImage();
    // Takes the character before the caret, so the caret must not be at 0. After "abc" it is at 3
    // and the cell is that of character 2.
    const QRect cell = edit->CharacterRect(edit->Content().Caret() - 1);
    // The right edge of a QRect is its last column, so one more is the caret's. The image is in
    // device pixels and the cell in logical ones: at a ratio of 2, column 10 is read at 20.
    const int x = static_cast<int>((cell.right() + 1) * image.devicePixelRatio());
    const int y = static_cast<int>((cell.top() + cell.height() / 2) * image.devicePixelRatio());
    return image.pixelColor(x, y) == edit->palette().color(QPalette::Text);
}

} // namespace

// Every key shows the caret again at once, so that it never goes missing while
// the user types.
TEST(SecretEdit, AKeyRestartsTheCaretsBlink) {
    InSecretDialog([](WindowView& view, TSecretDialog&) {
        view.Type(ClearId, "abc");
        SecretEdit* edit = EditIn(view, ClearId);
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(CaretShows(edit));
        for (int round = 0; round < 4; ++round) {
            bool hidden = false;
            // Waits for the hidden phase first, looking every 20 ms for up to about 3 seconds. A
            // key pressed while the caret shows would pass the check even if it did not restart
            // the blink.
            for (int waited = 0; waited < 3000 && !hidden; waited += 20) {
                QTest::qWait(20);
                hidden = !CaretShows(edit);
            }
            ASSERT_TRUE(hidden) << "the caret blinks";
            view.Press("X");
            // Looked at with no wait after the key, so that the caret cannot have come back by its
            // usual blinking.
            EXPECT_TRUE(CaretShows(edit)) << "after key " << round + 1;
        }
    });
}

namespace {

struct TMenuItem {
    std::string Text;
    bool Enabled;
};

std::vector<TMenuItem> ContextMenuOf(SecretEdit* edit) {
    // Sent as if from the keyboard's menu key, at a point just inside the edit, given in its own
    // and in screen coordinates.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(2, 2),
                            edit->mapToGlobal(QPoint(2, 2)));
    // sendEvent returns only when the edit has handled the event, so the edit must open its menu
    // without waiting for it to close. Otherwise the code below could not look at it while it is
    // open.
    QApplication::sendEvent(edit, &event);
    std::vector<TMenuItem> items;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) {
        // ASSERT macros need a function that returns void, so the failure is added by hand and the
        // empty list makes the caller's size check stop the test.
        ADD_FAILURE() << "no context menu";
        return items;
    }
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            // Text and state are copied out while the menu is open, so the result does not depend
            // on the menu's life after close.
            items.push_back({action->text().toStdString(), action->isEnabled()});
        }
    }
    menu->close();
    QApplication::processEvents();
    return items;
}

} // namespace

TEST(SecretEdit, ItsContextMenuShowsKeysAndGreysWhatCannotBeDone) {
    InSecretDialog([](WindowView& view, TSecretDialog&) {
        // With nothing on the clipboard Paste must be grey, whatever an earlier test has copied.
        QGuiApplication::clipboard()->clear();
        view.Type(PasswordId, "secret");
        view.Press("Ctrl+A");
        std::vector<TMenuItem> items = ContextMenuOf(EditIn(view, PasswordId));
        ASSERT_EQ(items.size(), 5U);
        // The ampersand marks the access key, and what follows the tab is shown as the shortcut.
        EXPECT_EQ(items[0].Text, "Cu&t\tCtrl+X");
        EXPECT_EQ(items[1].Text, "&Copy\tCtrl+C");
        EXPECT_EQ(items[2].Text, "&Paste\tCtrl+V");
        EXPECT_EQ(items[3].Text, "&Delete");
        EXPECT_EQ(items[4].Text, "Select &All\tCtrl+A");
        // A password gives nothing to copy; the clipboard is empty; all is selected.
        EXPECT_FALSE(items[0].Enabled);
        EXPECT_FALSE(items[1].Enabled);
        EXPECT_FALSE(items[2].Enabled);
        EXPECT_TRUE(items[3].Enabled);
        EXPECT_FALSE(items[4].Enabled);

        // The opposite state: text on the clipboard and nothing selected. Paste and Select All
        // must now be enabled and Delete grey, so the states are worked out afresh and are not
        // fixed.
        CopyToClipboard("pasted");
        view.Type(ClearId, "shown");
        items = ContextMenuOf(EditIn(view, ClearId));
        ASSERT_EQ(items.size(), 5U);
        EXPECT_FALSE(items[0].Enabled) << "no selection to cut";
        EXPECT_TRUE(items[2].Enabled) << "text to paste";
        EXPECT_FALSE(items[3].Enabled);
        EXPECT_TRUE(items[4].Enabled);
    });
}
