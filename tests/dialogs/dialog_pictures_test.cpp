// Draws each dialog once, as the user first sees it, into the build
// directory (dialog_<template>.png), for a look by eye against its template.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "account_owner.h"
#include "add_edit_dialog.h"
#include "change_password_dialog.h"
#include "dialog_test_support.h"
#include "enter_password_dialog.h"
#include "user_driver.h"
#include "welcome_dialog.h"

namespace {

class NoAccounts : public TAccountOwner {
public:
    // Reports each name as free; the pictures end with Cancel, so no real list is needed.
    bool AccountExists(const char*) const override { return false; }
};

// Runs the dialog, draws it with some typing in it, and cancels.
void Picture(TDialog& dialog, const char* templateName, void (*typing)(WindowView&)) {
    UseClassicLook();
    UserDriver user;
    // A relative path, so the picture lands in the directory the test is run from.
    const std::string path = std::string("dialog_") + templateName + ".png";
    user.OnDialog(templateName, [&](WindowView& view) {
        // Typing comes before the screenshot so that the text is in the picture. The callback is a
        // plain function pointer, which a lambda with captures cannot convert to.
        typing(view);
        EXPECT_TRUE(view.Screenshot(path));
        view.Click(IDCANCEL);
    });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    // The picture is taken during Execute, so its size can be read just after that. This form of
    // file_size throws when the file does not exist.
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

TEST(DialogPictures, Welcome) {
    TWelcomeDialog dialog(nullptr, "DIALOG_WELCOME");
    Picture(dialog, "DIALOG_WELCOME", [](WindowView& view) { view.Type(101, "secret"); });
}

TEST(DialogPictures, EnterPassword) {
    TEnterPasswordDialog dialog(nullptr, "DIALOG_ENTER_PASSWORD");
    Picture(dialog, "DIALOG_ENTER_PASSWORD", [](WindowView& view) { view.Type(304, "secret"); });
}

TEST(DialogPictures, ChangePassword) {
    TChangePasswordDialog dialog(nullptr, "DIALOG_CHANGE_PASSWORD");
    Picture(dialog, "DIALOG_CHANGE_PASSWORD", [](WindowView& view) { view.Type(302, "secret"); });
}

TEST(DialogPictures, AddEdit) {
    NoAccounts owner;
    TPassListEntry entry;
    // strcpy checks no length, so each text must fit its array together with the terminating zero.
    std::strcpy(entry.account, "Mail");
    std::strcpy(entry.username, "me@example.org");
    std::strcpy(entry.password, "p\xe4ssword");
    std::strcpy(entry.notes, "First line\r\nSecond line");
    TAddEditDialog dialog(&owner, nullptr, "DIALOG_ADDEDIT", TAddEditDialog::EditMode, entry);
    // Nothing is typed, because edit mode already fills the fields from the entry.
    Picture(dialog, "DIALOG_ADDEDIT", [](WindowView&) {});
}

} // namespace
