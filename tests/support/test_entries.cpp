#include "test_entries.h"

#include "data_file.h"
#include "pad_password.h"
#include "pass_list.h"

#include <gtest/gtest.h>

#include <cstring>

TPassListEntry MakeEntry(const std::string& account, const std::string& username,
                         const std::string& password, const std::string& notes) {
    TPassListEntry entry;
    std::memset(entry.account, 0, sizeof entry.account);
    std::memset(entry.username, 0, sizeof entry.username);
    std::memset(entry.password, 0, sizeof entry.password);
    std::memset(entry.notes, 0, sizeof entry.notes);
    account.copy(entry.account, sizeof entry.account - 1);
    username.copy(entry.username, sizeof entry.username - 1);
    password.copy(entry.password, sizeof entry.password - 1);
    notes.copy(entry.notes, sizeof entry.notes - 1);
    return entry;
}

std::array<char, 32> TypedPassword(const std::string& text) {
    std::array<char, 32> buffer{};
    text.copy(buffer.data(), buffer.size() - 1);
    return buffer;
}

std::array<char, 32> MasterPassword(const std::string& text) {
    std::array<char, 32> buffer = TypedPassword(text);
    PadPassword(buffer.data());
    return buffer;
}

void SaveEntries(const std::string& path, const std::string& password,
                 const std::vector<TPassListEntry>& entries) {
    TPassList list;
    for (const TPassListEntry& entry : entries) {
        ASSERT_TRUE(list.Insert(entry));
    }
    const DataFileResult saved = SaveData(path, MasterPassword(password), list);
    ASSERT_TRUE(saved.IsOk()) << saved.Reason.Reason;
}
