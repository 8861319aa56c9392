/*
 * Prepares the state a run starts from and queues what the user will do in it. The store helpers
 * act at once, on pass.dat or on the global PassList and DirtyFlag. The user helpers only register
 * steps with the UserDriver, so tests call them before the app runs, in the order the windows are
 * expected.
 */
#include "app_test_support.h"

#include <array>
#include <chrono>
#include <cstdio>

#include "add_edit_dialog.h"
#include "data_file_update.h"
#include "dirty_flag.h"
#include "enter_password_dialog.h"
#include "pass_list.h"
#include "password_check.h"
#include "test_entries.h"
#include "window_constants.h"

void AppTest::FreshRun() {
    // Each removal moves the rest down a place, so position 0 is the next entry until none is
    // left.
    while (PassList.Count() > 0) {
        PassList.RemoveAt(0);
    }
    DirtyFlag = 0;
}

void WriteDataFile(const std::string& password, const std::vector<TestEntry>& entries) {
    std::vector<TPassListEntry> records;
    for (const TestEntry& entry : entries) {
        records.push_back(MakeEntry(entry.Account, entry.Username, entry.Password, entry.Notes));
    }
    SaveEntries("pass.dat", password, records);
}

std::vector<TestEntry> NumberedEntries(int count) {
    std::vector<TestEntry> entries;
    char name[16];
    for (int i = 0; i < count; ++i) {
        // Padded to three digits, so text order matches number order up to acct999; acct1000 would
        // sort before acct101.
        std::snprintf(name, sizeof name, "acct%03d", i);
        entries.push_back({name, std::string("user") + name, std::string("pw") + name, ""});
    }
    return entries;
}

std::vector<std::string> AccountNames(const std::vector<TestEntry>& entries) {
    std::vector<std::string> names;
    for (const TestEntry& entry : entries) {
        names.push_back(entry.Account);
    }
    return names;
}

bool PasswordOpens(const std::string& password) {
    DataFileImage image;
    // A buffer of its own, because the check pads it in place.
    std::array<char, MasterPasswordSize> typed = TypedPassword(password);
    return ReadDataFileImage("pass.dat", image).IsOk() &&
           CheckPasswordIn(image.View(), "pass.dat", typed).IsMatch();
}

void EnterPassword(UserDriver& user, const std::string& password) {
    // The text is captured by value because the step outlives this call.
    user.OnDialog("DIALOG_ENTER_PASSWORD", [password](WindowView& dialog) {
        dialog.Type(IDC_MASTER_PASSWORD, password);
        dialog.Click(IDOK);
    });
}

void OpenAsUser(UserDriver& user, const std::vector<TestEntry>& entries, const char* settings) {
    WriteDataFile("master", entries);
    if (settings != nullptr) {
        WriteText("pass.ini", settings);
    }
    EnterPassword(user, "master");
}

void AddOrEdit(UserDriver& user, int button, const TestEntry& entry, bool cancel) {
    user.OnMainWindow([button](WindowView& main) { main.Click(button); });
    user.OnDialog("DIALOG_ADDEDIT", [entry, cancel](WindowView& dialog) {
        const std::pair<int, const std::string*> fields[] = {{IDC_ACCOUNT, &entry.Account},
                                                             {IDC_USERNAME, &entry.Username},
                                                             {IDC_PASSWORD, &entry.Password},
                                                             {IDC_NOTES, &entry.Notes}};
        for (const auto& [id, text] : fields) {
            // Clearing first leaves the field with just the new text, also when an edit opens with
            // old contents.
            dialog.ClearText(id);
            dialog.Type(id, *text);
        }
        dialog.Click(cancel ? IDCANCEL : IDOK);
    });
}

void Answer(UserDriver& user, int result, std::vector<TSeenMessageBox>& seen) {
    // `seen` is held by reference, so the caller's vector must outlive the queued step.
    user.OnMessageBox([result, &seen](WindowView& box) {
        seen.push_back({box.Title(), box.MessageText(), box.ButtonTexts(), box.IconType()});
        box.Answer(result);
    });
}

bool PauseUntil(WindowView& window, const std::function<bool()>& holds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition is tested before the deadline, so one that already holds returns without a
    // pause, and one met during the last pause still counts.
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        window.Pause(20);
    }
    return true;
}
