// The Add/Edit dialog: its two modes, the checks of the account name in
// their order, and the limits of the four fields.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "account_owner.h"
#include "add_edit_dialog.h"
#include "dialog_test_support.h"
#include "password_generator.h"
#include "test_entries.h"
#include "user_driver.h"

namespace {

constexpr const char* Template = "DIALOG_ADDEDIT";

// Stands in for the account list. It compares names byte for byte, so "mail" is free while "Mail"
// is taken; the cases on letter case rest on that.
class FakeOwner : public TAccountOwner {
public:
    explicit FakeOwner(std::vector<std::string> names) : Names(std::move(names)) {}
    bool AccountExists(const char* account) const override {
        for (const std::string& name : Names) {
            if (name == account) {
                return true;
            }
        }
        return false;
    }

private:
    std::vector<std::string> Names;
};

// The four texts in one comparable value, so that a test can set the dialog's fields against its
// Entry, or either against an earlier state.
struct Fields {
    std::string Account, Username, Password, Notes;
};

Fields FieldsOf(const TPassListEntry& entry) {
    return {entry.account, entry.username, entry.password, entry.notes};
}

// Gives the fields in the one-byte encoding that Entry uses, not in the UTF-8 that Type takes, so
// both overloads can be compared directly.
Fields FieldsOf(const WindowView& view) {
    return {std::string(view.Text(IDC_ACCOUNT).View()), std::string(view.Text(IDC_USERNAME).View()),
            std::string(view.Text(IDC_PASSWORD).View()), std::string(view.Text(IDC_NOTES).View())};
}

bool operator==(const Fields& a, const Fields& b) {
    return a.Account == b.Account && a.Username == b.Username && a.Password == b.Password &&
           a.Notes == b.Notes;
}

// GoogleTest finds this by argument-dependent lookup and prints readable fields when a comparison
// fails.
void PrintTo(const Fields& f, std::ostream* os) {
    *os << "{" << f.Account << "|" << f.Username << "|" << f.Password << "|" << f.Notes << "}";
}

constexpr const char* Empty = "Account name must be entered.";
constexpr const char* FirstChar =
    "The first character of your account name must be alphanumeric (A-Z, a-z, or 0-9).";
constexpr const char* Unique =
    "You already have an account with that name.\nPlease enter a unique account name.";

// The list holds "Mail" and "bank"; in edit mode the dialog edits "Mail".
struct NameCase {
    // One attempt to press OK with a given name. Message decides which half of the test applies:
    // with a text the dialog must refuse, with nullptr it must accept and store Stored.
    const char* Label;
    std::int16_t Mode;
    std::string Account; // typed (UTF-8) after clearing the field
    const char* Message; // nullptr: accepted
    std::string Stored;  // accepted: the bytes in Entry.account
};

// Mode 0 adds and 1 edits. A single space passes the check for emptiness and fails on its first
// character. When editing, the entry's own name is allowed although the owner reports it as in
// use, while "bank" is refused because it belongs to another entry.
const NameCase NameCases[] = {
    {"add: empty", 0, "", Empty, ""},
    {"add: one space is not empty", 0, " ", FirstChar, ""},
    {"add: leading space", 0, " Mail", FirstChar, ""},
    {"add: punctuation first", 0, "_mail", FirstChar, ""},
    {"add: accented letter first", 0, "\xc3\xa9t\xc3\xa9", FirstChar, ""},
    {"add: digit first", 0, "1mail", nullptr, "1mail"},
    {"add: anything after the first", 0, "a_b \xc3\xa9!", nullptr, Bytes("a_b \xe9!")},
    {"add: exact name in use", 0, "Mail", Unique, ""},
    {"add: other letter case", 0, "mail", nullptr, "mail"},
    {"add: all capitals", 0, "BANK", nullptr, "BANK"},
    {"add: trailing space is kept", 0, "Mail ", nullptr, "Mail "},
    {"edit: empty", 1, "", Empty, ""},
    {"edit: punctuation first", 1, "-Mail", FirstChar, ""},
    {"edit: own name kept", 1, "Mail", nullptr, "Mail"},
    {"edit: another entry's name", 1, "bank", Unique, ""},
    {"edit: own name in another case", 1, "MAIL", nullptr, "MAIL"},
    {"edit: another entry's name in another case", 1, "Bank", nullptr, "Bank"},
    {"edit: a new name", 1, "post", nullptr, "post"},
};

// The two modes use different constructors; the edited entry is ignored when adding.
std::unique_ptr<TAddEditDialog> MakeDialog(TAccountOwner* owner, std::int16_t mode,
                                           const TPassListEntry& edited) {
    if (mode == TAddEditDialog::EditMode) {
        return std::make_unique<TAddEditDialog>(owner, nullptr, Template, mode, edited);
    }
    return std::make_unique<TAddEditDialog>(owner, nullptr, Template, mode);
}

TEST(AddEditDialogTest, ChecksTheAccountNameInOrder) {
    FakeOwner owner({"Mail", "bank"});
    const TPassListEntry edited = MakeEntry("Mail", "me", "pw", "line 1\r\nline 2");
    for (const NameCase& c : NameCases) {
        SCOPED_TRACE(c.Label);
        auto dialog = MakeDialog(&owner, c.Mode, edited);
        // Taken before the dialog runs, to show later that a refused name followed by Cancel
        // leaves Entry as it was.
        const Fields opened = FieldsOf(dialog->Entry);
        UserDriver user;
        Fields typed;
        // The steps are queued here and run inside Execute, in the order they were queued. The
        // captured variables must therefore outlive that call, and typed has no content until
        // then.
        user.OnDialog(Template, [&](WindowView& view) {
            // Needed in edit mode, where the field opens with "Mail" and typing would otherwise
            // add to it.
            view.ClearText(IDC_ACCOUNT);
            view.Type(IDC_ACCOUNT, c.Account);
            if (c.Mode == TAddEditDialog::AddMode) {
                view.Type(IDC_USERNAME, "  bob  ");
                view.Type(IDC_NOTES, "x\ny");
            }
            // Enter in the password field presses OK; the focus stays there.
            view.Type(IDC_PASSWORD, c.Mode == TAddEditDialog::AddMode ? "p\xc3\xa4ss" : "");
            // Read back from the dialog, not built from the literals, because the fields hold
            // converted text: the notes, for example, have CR LF where Enter was typed.
            typed = FieldsOf(view);
            view.Press("Enter");
        });
        if (c.Message != nullptr) {
            user.AnswerMessageBox(IDOK);
            // After the message box the same dialog must still be open, with its text and focus
            // unchanged. Cancel then ends Execute, which a refused OK doesn't.
            user.OnDialog(Template, [&](WindowView& view) {
                EXPECT_EQ(FieldsOf(view), typed);
                EXPECT_EQ(view.FocusedId(), IDC_PASSWORD);
                view.Click(IDCANCEL);
            });
        }
        const int result = dialog->Execute();
        if (c.Message != nullptr) {
            EXPECT_EQ(result, IDCANCEL);
            ASSERT_EQ(user.MessageBoxes().size(), 1u);
            EXPECT_TRUE(ShowedMessageBox(user.MessageBoxes(), PlainBox(c.Message)));
            EXPECT_EQ(FieldsOf(dialog->Entry), opened);
        } else {
            EXPECT_EQ(result, IDOK);
            // All fields but the name must be stored just as shown, including the spaces around "
            // bob  ". The name is checked against the table's own bytes, so a conversion error
            // common to the view and Entry can't hide.
            Fields stored = typed;
            stored.Account = c.Stored;
            EXPECT_EQ(FieldsOf(dialog->Entry), stored);
        }
    }
}

TEST(AddEditDialogTest, ModesSetCaptionAndFields) {
    FakeOwner owner({});
    // Each text has something a careless round trip would change: upper-half characters, outer
    // spaces, an empty line and a line break at the end.
    const TPassListEntry edited =
        MakeEntry("Caf\xe9", "  me  ", "p\xe4ss", "line 1\r\n\r\nline 3\r\n");
    for (const std::int16_t mode : {TAddEditDialog::AddMode, TAddEditDialog::EditMode}) {
        SCOPED_TRACE(mode);
        auto dialog = MakeDialog(&owner, mode, edited);
        UserDriver user;
        user.OnDialog(Template, [&](WindowView& view) {
            if (mode == TAddEditDialog::EditMode) {
                EXPECT_EQ(view.Title(), "Edit");
                EXPECT_EQ(FieldsOf(view), FieldsOf(edited));
            } else {
                EXPECT_EQ(view.Title(), "Add");
                EXPECT_EQ(FieldsOf(view), Fields{});
            }
            // The account's password shows in clear.
            EXPECT_FALSE(view.IsPasswordEdit(IDC_PASSWORD));
            EXPECT_EQ(view.FocusedId(), IDC_ACCOUNT);
            EXPECT_EQ((view.TabOrder()), (std::vector<int>{IDC_ACCOUNT, IDC_USERNAME, IDC_PASSWORD,
                                                           IDC_NOTES, IDOK, IDCANCEL}));
            view.Click(IDOK);
        });
        if (mode == TAddEditDialog::AddMode) {
            // OK with no name brings up the message in add mode, so the dialog needs a second
            // visit and is left by Cancel. In edit mode the unchanged entry is accepted at once.
            user.AnswerMessageBox(IDOK); // no name yet
            user.OnDialog(Template, [](WindowView& view) { view.Click(IDCANCEL); });
        }
        const int result = dialog->Execute();
        EXPECT_EQ(result, mode == TAddEditDialog::EditMode ? IDOK : IDCANCEL);
        if (result == IDOK) { // unchanged fields come back byte for byte
            EXPECT_EQ(FieldsOf(dialog->Entry), FieldsOf(edited));
        }
    }
}

// One field typed past its limit, and what must remain of the text.
struct Limit {
    const char* Label;
    int Id;
    std::string Typed;  // UTF-8; "\n" is the Enter key
    std::string Stored; // bytes in the field after OK
};

// Repeats a whole string, because std::string's count constructor repeats a single char and "é"
// takes two bytes in UTF-8.
std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// These must stay above Limits: objects in one source file are initialized in the order they are
// defined, and the table copies them.
const std::string Long40(40, 'a');
const std::string Notes300(300, 'n');

// Limits count stored characters, not typed bytes: 20 letters and 12 accented ones are 32
// characters, so one accented letter is lost. In the notes, 253 characters and CR LF make 255 and
// "z" is dropped. After 254 the line break would need 256, so it is left out whole, and "z" then
// takes the last place.
const Limit Limits[] = {
    {"account: 31 characters", IDC_ACCOUNT, Long40, std::string(31, 'a')},
    {"username: 31 characters", IDC_USERNAME, Long40, std::string(31, 'a')},
    {"password: 31 characters", IDC_PASSWORD, Long40, std::string(31, 'a')},
    {"upper-half characters count one each", IDC_USERNAME,
     std::string(20, 'a') + Repeat("\xc3\xa9", 12), std::string(20, 'a') + std::string(11, '\xe9')},
    {"notes: 255 characters", IDC_NOTES, Notes300, std::string(255, 'n')},
    {"notes: Enter is a new line, stored as CR LF", IDC_NOTES, "one\ntwo\n\nthree",
     "one\r\ntwo\r\n\r\nthree"},
    {"notes: a line break counts two", IDC_NOTES, std::string(253, 'n') + "\nz",
     std::string(253, 'n') + "\r\n"},
    {"notes: no room for half a line break", IDC_NOTES, std::string(254, 'n') + "\nz",
     std::string(254, 'n') + "z"},
};

TEST(AddEditDialogTest, FieldsStopAtTheirWidth) {
    FakeOwner owner({});
    for (const Limit& limit : Limits) {
        SCOPED_TRACE(limit.Label);
        TAddEditDialog dialog(&owner, nullptr, Template, TAddEditDialog::AddMode);
        UserDriver user;
        user.OnDialog(Template, [&](WindowView& view) {
            // OK is refused without a name, so the other fields' cases need one. In the account's
            // own case the long text is the name.
            if (limit.Id != IDC_ACCOUNT) {
                view.Type(IDC_ACCOUNT, "name");
            }
            view.Type(limit.Id, limit.Typed);
            // The text must already be cut in the field, before OK, so the user sees what will be
            // stored; Entry is checked again after the dialog closes.
            EXPECT_EQ(view.Text(limit.Id), limit.Stored);
            view.Click(IDOK);
        });
        // Enter in the notes never pressed OK: exactly one showing, no message.
        ASSERT_EQ(dialog.Execute(), IDOK);
        const Fields stored = FieldsOf(dialog.Entry);
        const std::string& field = limit.Id == IDC_ACCOUNT    ? stored.Account
                                   : limit.Id == IDC_USERNAME ? stored.Username
                                   : limit.Id == IDC_PASSWORD ? stored.Password
                                                              : stored.Notes;
        EXPECT_EQ(field, limit.Stored);
    }
}

// A generated password: the generator's default length, visible ASCII only.
bool IsGenerated(std::string_view password) {
    // The range '!' to '~' leaves out the space and every control or upper-half character.
    return password.size() == DefaultGeneratedLength &&
           std::all_of(password.begin(), password.end(),
                       [](char c) { return c >= '!' && c <= '~'; });
}

// The whole menu text as the dialog defines it, with the ampersand for the mnemonic and a tab
// before the shortcut. Items are matched against it exactly, so a change to the menu text must be
// made here too.
constexpr const char* GenerateItem = "&Generate\tCtrl+G";

struct GenerateCase {
    const char* Label;
    std::int16_t Mode;
    bool ByKey; // Ctrl+G; else the context menu's item
};

TEST(AddEditDialogTest, GenerateFillsThePasswordFieldInClear) {
    FakeOwner owner({});
    const TPassListEntry edited = MakeEntry("Mail", "me", "old", "");
    for (const GenerateCase& c : {GenerateCase{"add, menu", TAddEditDialog::AddMode, false},
                                  GenerateCase{"add, key", TAddEditDialog::AddMode, true},
                                  GenerateCase{"edit, menu", TAddEditDialog::EditMode, false},
                                  GenerateCase{"edit, key", TAddEditDialog::EditMode, true}}) {
        SCOPED_TRACE(c.Label);
        auto dialog = MakeDialog(&owner, c.Mode, edited);
        UserDriver user;
        std::string shown;
        user.OnDialog(Template, [&](WindowView& view) {
            if (c.Mode == TAddEditDialog::AddMode) {
                view.Type(IDC_ACCOUNT, "Mail");
                view.Type(IDC_PASSWORD, "typed");
            }
            const auto generate = [&] {
                if (c.ByKey) {
                    // Typing nothing only moves the focus to the password field, where Ctrl+G has
                    // its effect.
                    view.Type(IDC_PASSWORD, "");
                    view.Press("Ctrl+G");
                } else {
                    view.PickContextMenu(IDC_PASSWORD, GenerateItem);
                }
                return std::string(view.Text(IDC_PASSWORD).View());
            };
            // Generates over "typed" or "old", then over its own first result. The length check in
            // IsGenerated fails if a new password is added to the old text and doesn't replace it.
            const std::string first = generate();
            EXPECT_TRUE(IsGenerated(first)) << first;
            shown = generate();
            EXPECT_TRUE(IsGenerated(shown)) << shown;
            EXPECT_NE(shown, first);
            EXPECT_EQ(view.ShownText(IDC_PASSWORD), shown); // as typed text shows
            // The other fields are left as they were.
            EXPECT_EQ(view.Text(IDC_ACCOUNT), "Mail");
            view.Click(IDOK);
        });
        ASSERT_EQ(dialog->Execute(), IDOK);
        // What was shown last must be what is stored.
        EXPECT_EQ(std::string(dialog->Entry.password), shown);
    }
}

TEST(AddEditDialogTest, OnlyThePasswordFieldGenerates) {
    FakeOwner owner({});
    TAddEditDialog dialog(&owner, nullptr, Template, TAddEditDialog::AddMode);
    UserDriver user;
    user.OnDialog(Template, [&](WindowView& view) {
        // The item must be there exactly once, so a menu that gains another copy fails as well.
        const std::vector<std::string> items = view.ContextMenuItems(IDC_PASSWORD);
        EXPECT_EQ(std::count(items.begin(), items.end(), GenerateItem), 1);
        for (const int other : {IDC_ACCOUNT, IDC_USERNAME, IDC_NOTES}) {
            const std::vector<std::string> elsewhere = view.ContextMenuItems(other);
            EXPECT_EQ(std::count(elsewhere.begin(), elsewhere.end(), GenerateItem), 0) << other;
        }
        // Typing leaves the focus in the username field, so the key press goes there. It must
        // neither change that text nor fill the password field.
        view.Type(IDC_USERNAME, "user");
        view.Press("Ctrl+G");
        EXPECT_EQ(view.Text(IDC_USERNAME), "user");
        EXPECT_TRUE(view.Text(IDC_PASSWORD).empty());
        view.Click(IDCANCEL);
    });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
}

} // namespace
