#include "test_entries.h"

#include "data_file.h"
#include "pad_password.h"
#include "pass_list.h"

#include <gtest/gtest.h>

#include <cstring>

std::array<char, MasterPasswordSize> TypedPassword(const std::string& text) {
    std::array<char, MasterPasswordSize> buffer{};
    text.copy(buffer.data(), buffer.size() - 1);
    return buffer;
}

std::array<char, MasterPasswordSize> MasterPassword(const std::string& text) {
    std::array<char, MasterPasswordSize> buffer = TypedPassword(text);
    PadPassword(buffer.data());
    return buffer;
}

void SaveEntries(const std::string& path, const std::string& password,
                 const std::vector<TPassListEntry>& entries) {
    TPassList list;
    for (const TPassListEntry& entry : entries) {
        ASSERT_TRUE(list.Insert(entry));
    }
    const DataFileResult saved = ReplaceDataFile(path, MasterPassword(password), list);
    ASSERT_TRUE(saved.IsOk()) << saved.Reason.Reason;
}
