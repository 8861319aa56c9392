// The close check that the welcome and change-password dialogs share: the
// new password typed twice, the messages, the clearing and the focus, and
// the padding of the accepted password.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "change_password_dialog.h"
#include "dialog_test_support.h"
#include "user_driver.h"
#include "welcome_dialog.h"

namespace {

// Runs one set of tests against two dialogs by describing each as a kind: its class, template
// name, field ids and whether accepting writes pass.dat. The fixture builds the dialog for the
// current kind, and the tests reach the ids through TypeParam. Each test queues handlers and
// message box answers on a UserDriver, then calls Execute to play them. A handler queued after a
// refusal sees the dialog as the refusal left it, which is how clearing, focus and wiping are
// checked.
struct WelcomeKind {
    using Dialog = TWelcomeDialog;
    static constexpr const char* Template = "DIALOG_WELCOME";
    static constexpr int PasswordId = IDC_NEW_PASSWORD;
    static constexpr int ConfirmId = IDC_CONFIRM_PASSWORD;
    static constexpr bool WritesFile = true;
};

struct ChangeKind {
    using Dialog = TChangePasswordDialog;
    static constexpr const char* Template = "DIALOG_CHANGE_PASSWORD";
    static constexpr int PasswordId = IDC_CHANGED_PASSWORD;
    static constexpr int ConfirmId = IDC_CHANGED_PASSWORD_AGAIN;
    // Accepting here only hands the password back through the dialog's Password, so pass.dat must
    // not appear.
    static constexpr bool WritesFile = false;
};

template <class Kind> class PasswordPairTest : public InScratchDirTest {
protected:
    std::unique_ptr<typename Kind::Dialog> Make() {
        return std::make_unique<typename Kind::Dialog>(nullptr, Kind::Template);
    }
};

using Kinds = testing::Types<WelcomeKind, ChangeKind>;
class KindNames {
public:
    // Every type but WelcomeKind gets the name ChangePassword, so a third kind needs its own
    // branch here to be told apart.
    template <class T> static std::string GetName(int) {
        return std::is_same_v<T, WelcomeKind> ? "Welcome" : "ChangePassword";
    }
};
TYPED_TEST_SUITE(PasswordPairTest, Kinds, KindNames);

// Where the focus must be after a refusal; Unchanged means the field that had it when Enter was
// pressed.
enum class Focus { Unchanged, OnPassword, OnConfirm };

struct Refusal {
    const char* Label;
    const char* Password; // typed into the first field, then the confirmation
    const char* Confirm;
    const char* Message; // nullptr: no message box
    bool Cleared;        // both fields emptied
    Focus FocusAfter;
};

constexpr const char* Twice = "You must enter your password twice for confirmation";
constexpr const char* Mismatch = "The passwords do not match. Please re-enter them.";

// The two half-empty cases differ: an empty confirmation gets the reminder to type twice and keeps
// the password, while an empty password counts as a mismatch and clears both fields. With both
// empty, the dialog stays open and shows no message.
const Refusal Refusals[] = {
    {"both empty", "", "", nullptr, false, Focus::Unchanged},
    {"confirmation empty", "secret", "", Twice, false, Focus::OnConfirm},
    {"password empty", "", "secret", Mismatch, true, Focus::OnPassword},
    {"letter case differs", "Secret", "secret", Mismatch, true, Focus::OnPassword},
    {"texts differ", "secret1", "secret2", Mismatch, true, Focus::OnPassword},
    {"one is a prefix", "secret", "secrets", Mismatch, true, Focus::OnPassword},
};

// The first handler provokes the refusal; the second inspects the dialog that is still open and
// cancels it, which is where the final IDCANCEL comes from.
TYPED_TEST(PasswordPairTest, RefusalsKeepTheDialogOpen) {
    for (const Refusal& refusal : Refusals) {
        SCOPED_TRACE(refusal.Label);
        auto dialog = this->Make();
        UserDriver user;
        int focusBefore = 0;
        user.OnDialog(TypeParam::Template, [&](WindowView& view) {
            // Enter is pressed in the field that the focus must leave, if it moves.
            if (refusal.FocusAfter == Focus::OnConfirm) {
                view.Type(TypeParam::ConfirmId, refusal.Confirm);
                view.Type(TypeParam::PasswordId, refusal.Password);
            } else {
                view.Type(TypeParam::PasswordId, refusal.Password);
                view.Type(TypeParam::ConfirmId, refusal.Confirm);
            }
            focusBefore = view.FocusedId();
            view.Press("Enter");
        });
        if (refusal.Message != nullptr) {
            user.AnswerMessageBox(IDOK);
        }
        user.OnDialog(TypeParam::Template, [&](WindowView& view) {
            EXPECT_EQ(view.Text(TypeParam::PasswordId), refusal.Cleared ? "" : refusal.Password);
            EXPECT_EQ(view.Text(TypeParam::ConfirmId), refusal.Cleared ? "" : refusal.Confirm);
            // In the row for an empty password, Enter is pressed in the confirmation, which was
            // typed last, and the focus must move to the password field. With both empty it must
            // stay where it was.
            const int expectedFocus =
                refusal.FocusAfter == Focus::OnPassword  ? TypeParam::PasswordId
                : refusal.FocusAfter == Focus::OnConfirm ? TypeParam::ConfirmId
                                                         : focusBefore;
            EXPECT_EQ(view.FocusedId(), expectedFocus);
            EXPECT_TRUE(IsWiped(dialog->Password));
            view.Click(IDCANCEL);
        });
        EXPECT_EQ(dialog->Execute(), IDCANCEL);
        ASSERT_EQ(user.MessageBoxes().size(), refusal.Message != nullptr ? 1u : 0u);
        if (refusal.Message != nullptr) {
            EXPECT_TRUE(ShowedMessageBox(user.MessageBoxes(), PlainBox(refusal.Message)));
        }
        EXPECT_FALSE(Exists("pass.dat"));
    }
}

// A try after a refusal is checked afresh, with no limit.
TYPED_TEST(PasswordPairTest, AcceptsAfterRefusals) {
    auto dialog = this->Make();
    UserDriver user;
    // Four refusals are one more than the wrong tries that the enter-password dialog allows.
    for (int i = 0; i < 4; ++i) {
        user.OnDialog(TypeParam::Template, [](WindowView& view) {
            view.Type(TypeParam::PasswordId, "one");
            view.Type(TypeParam::ConfirmId, "two");
            view.Click(IDOK);
        });
        user.AnswerMessageBox(IDOK);
    }
    user.OnDialog(TypeParam::Template, [](WindowView& view) {
        view.Type(TypeParam::PasswordId, "opensesame");
        view.Type(TypeParam::ConfirmId, "opensesame");
        view.Click(IDOK);
    });
    EXPECT_EQ(dialog->Execute(), IDOK);
    EXPECT_STREQ(dialog->Password.Data(), "opensesame");
    EXPECT_EQ(user.MessageBoxes().size(), 4u);
}

// Passwords of one to five bytes are filled up to seven with the pad byte; from six on they stay
// as typed. The sum runs over unsigned Windows-1252 bytes and must not wrap at 256: five 0xff
// bytes give 1275, 1275 % 31 = 4 and pad byte 5, whereas a sum cut to one byte would be 251, with
// 251 % 31 = 3 and pad byte 4.
struct Accepted {
    const char* Label;
    std::string Typed;  // UTF-8, as the keyboard sends it
    std::string Padded; // the Windows-1252 bytes handed back
};

// Pad byte: (sum of the bytes mod 31) + 1, worked out by hand.
const Accepted Accepts[] = {
    {"one character", "a", Bytes("a\x05\x05\x05\x05\x05\x05")},             // 97 % 31 = 4
    {"five characters", "abcde", Bytes("abcde\x1f\x1f")},                   // 495 % 31 = 30
    {"upper-half byte", "\xc3\xa9", Bytes("\xe9\x11\x11\x11\x11\x11\x11")}, // 233 % 31 = 16
    {"five upper-half bytes", "\xc3\xbf\xc3\xbf\xc3\xbf\xc3\xbf\xc3\xbf",
     Bytes("\xff\xff\xff\xff\xff\x05\x05")}, // 1275 % 31 = 4
    {"six characters are not padded", "abcdef", "abcdef"},
    {"seven characters", "Sesame!", "Sesame!"},
    {"spaces are kept", " a b  c ", " a b  c "},
    {"typing stops at 31", "0123456789012345678901234567890123456789",
     "0123456789012345678901234567890"},
};

TYPED_TEST(PasswordPairTest, AcceptsTheSamePasswordTwiceAndPadsIt) {
    for (const Accepted& accepted : Accepts) {
        SCOPED_TRACE(accepted.Label);
        // The welcome dialog does not replace an existing pass.dat, so a file left by the row
        // before would make it end with IDCANCEL.
        std::filesystem::remove("pass.dat");
        auto dialog = this->Make();
        UserDriver user;
        user.OnDialog(TypeParam::Template, [&](WindowView& view) {
            view.Type(TypeParam::PasswordId, accepted.Typed);
            view.Type(TypeParam::ConfirmId, accepted.Typed);
            view.Click(IDOK);
        });
        ASSERT_EQ(dialog->Execute(), IDOK);
        EXPECT_EQ(std::string(dialog->Password.Data()), accepted.Padded);
        EXPECT_EQ(Exists("pass.dat"), TypeParam::WritesFile);
    }
}

// OK would accept this pair, so only the cancel keeps it from being used. The whole directory is
// checked, which would also reveal a leftover temporary file.
TYPED_TEST(PasswordPairTest, CancelWritesNothing) {
    auto dialog = this->Make();
    UserDriver user;
    user.OnDialog(TypeParam::Template, [](WindowView& view) {
        view.Type(TypeParam::PasswordId, "secret");
        view.Type(TypeParam::ConfirmId, "secret");
        view.Click(IDCANCEL);
    });
    EXPECT_EQ(dialog->Execute(), IDCANCEL);
    EXPECT_TRUE(std::filesystem::is_empty(this->Directory));
}

// The limit of 31 leaves one byte for the terminating zero in the 32-byte password buffer.
TYPED_TEST(PasswordPairTest, FieldsArePasswordEditsOf31Characters) {
    auto dialog = this->Make();
    UserDriver user;
    user.OnDialog(TypeParam::Template, [](WindowView& view) {
        for (int id : {TypeParam::PasswordId, TypeParam::ConfirmId}) {
            EXPECT_TRUE(view.IsPasswordEdit(id));
            view.Type(id, std::string(40, 'x'));
            EXPECT_EQ(view.Text(id), std::string(31, 'x'));
            EXPECT_EQ(view.ShownText(id).View().find('x'), std::string::npos);
        }
        // RefusalsKeepTheDialogOpen submits with Enter and so relies on OK being the default
        // button.
        EXPECT_EQ(view.DefaultButtonId(), IDOK);
        view.Click(IDCANCEL);
    });
    EXPECT_EQ(dialog->Execute(), IDCANCEL);
}

} // namespace
