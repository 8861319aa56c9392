#include "app_test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>

#include "data_file.h"
#include "dirty_flag.h"
#include "pad_password.h"
#include "pass_list.h"
#include "password_check.h"
#include "window_constants.h"

namespace {

void PaddedPassword(const std::string& text, char (&password)[32]) {
    std::memset(password, 0, sizeof password);
    std::memcpy(password, text.data(), std::min(text.size(), sizeof password - 1));
    PadPassword(password);
}

void CopyText(const std::string& from, char* to, std::size_t width) {
    std::memset(to, 0, width);
    std::memcpy(to, from.data(), std::min(from.size(), width - 1));
}

} // namespace

void AppTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wardlock-app-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    Directory = pattern;
    Previous = std::filesystem::current_path().string();
    std::filesystem::current_path(Directory);
    FreshRun();
}

void AppTest::TearDown() {
    std::error_code ignored;
    std::filesystem::current_path(Previous, ignored);
    std::filesystem::remove_all(Directory, ignored);
    FreshRun();
}

void AppTest::FreshRun() {
    while (PassList.Count() > 0) {
        PassList.RemoveAt(0);
    }
    DirtyFlag = 0;
}

void WriteDataFile(const std::string& password, const std::vector<TestEntry>& entries) {
    char key[32];
    PaddedPassword(password, key);
    TPassList list;
    for (const TestEntry& entry : entries) {
        TPassListEntry record;
        CopyText(entry.Account, record.account, sizeof record.account);
        CopyText(entry.Username, record.username, sizeof record.username);
        CopyText(entry.Password, record.password, sizeof record.password);
        CopyText(entry.Notes, record.notes, sizeof record.notes);
        ASSERT_TRUE(list.Insert(record));
    }
    const DataFileResult saved = SaveData("pass.dat", std::span<const char, 32>(key), list);
    ASSERT_TRUE(saved.IsOk()) << saved.Reason.Reason;
}

std::vector<TestEntry> NumberedEntries(int count) {
    std::vector<TestEntry> entries;
    char name[16];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "acct%03d", i);
        entries.push_back({name, std::string("user") + name, std::string("pw") + name, ""});
    }
    return entries;
}

std::vector<TestEntry> ReadDataFile(const std::string& password) {
    char key[32];
    PaddedPassword(password, key);
    TPassList list;
    const DataFileResult loaded = LoadData("pass.dat", std::span<const char, 32>(key), list);
    EXPECT_TRUE(loaded.IsOk()) << loaded.Reason.Reason;
    EXPECT_EQ(loaded.IgnoredBytes, 0u);
    std::vector<TestEntry> entries;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const TPassListEntry& e = list.EntryAt(i);
        entries.push_back({e.account, e.username, e.password, e.notes});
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
    char typed[32];
    CopyText(password, typed, sizeof typed);
    return CheckPassword("pass.dat", std::span<char, 32>(typed)).IsMatch();
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool Exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

void EnterPassword(UserDriver& user, const std::string& password) {
    user.OnDialog("DIALOG_ENTER_PASSWORD", [password](WindowView& dialog) {
        dialog.Type(304, password);
        dialog.Click(IDOK);
    });
}

void AddOrEdit(UserDriver& user, int button, const TestEntry& entry, bool cancel) {
    user.OnMainWindow([button](WindowView& main) { main.Click(button); });
    user.OnDialog("DIALOG_ADDEDIT", [entry, cancel](WindowView& dialog) {
        const std::pair<int, const std::string*> fields[] = {{201, &entry.Account},
                                                             {202, &entry.Username},
                                                             {203, &entry.Password},
                                                             {204, &entry.Notes}};
        for (const auto& [id, text] : fields) {
            dialog.ClearText(id);
            dialog.Type(id, *text);
        }
        dialog.Click(cancel ? IDCANCEL : IDOK);
    });
}

void Answer(UserDriver& user, int result, std::vector<TSeenMessageBox>& seen) {
    user.OnMessageBox([result, &seen](WindowView& box) {
        seen.push_back({box.Title(), box.MessageText(), box.ButtonTexts(), box.IconType()});
        box.Answer(result);
    });
}
