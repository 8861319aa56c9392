/*
 * Turns entries, lists and passwords into plain values that tests can compare and print, and
 * writes and reads whole data files for them. SaveEntries fills a list and saves it under a padded
 * password; ReadBack opens such a file through the password check and the decode and returns its
 * entries as texts. Failures are reported to GoogleTest here, so a test need not check each step.
 */
#include "test_entries.h"

#include "data_file.h"
#include "data_file_open.h"
#include "pad_password.h"
#include "pass_list.h"
#include "password_check.h"

#include <gtest/gtest.h>

#include <cstring>

void PrintTo(const TestEntry& entry, std::ostream* out) {
    *out << "{" << ::testing::PrintToString(entry.Account) << ", "
         << ::testing::PrintToString(entry.Username) << ", "
         << ::testing::PrintToString(entry.Password) << ", "
         << ::testing::PrintToString(entry.Notes) << "}";
}

void PrintTo(const TPassListEntry& entry, std::ostream* out) {
    PrintTo(TestEntryOf(entry), out);
}

TestEntry TestEntryOf(const TPassListEntry& entry) {
    return {std::string(FieldText(entry.account)), std::string(FieldText(entry.username)),
            std::string(FieldText(entry.password)), std::string(FieldText(entry.notes))};
}

std::vector<TestEntry> EntriesOf(const TPassList& list) {
    std::vector<TestEntry> entries;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        entries.push_back(TestEntryOf(list.EntryAt(i)));
    }
    return entries;
}

std::array<char, MasterPasswordSize> TypedPassword(const std::string& text) {
    std::array<char, MasterPasswordSize> buffer{};
    // At most size - 1 characters are copied, so a longer text is cut and the last byte stays
    // zero. The copy adds no terminator; the zeroed buffer provides it.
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
        // A failed assertion leaves only this function: nothing is saved then, but the calling
        // test runs on unless it checks for a fatal failure.
        ASSERT_TRUE(list.Insert(entry));
    }
    const DataFileResult saved = ReplaceDataFile(path, MasterPassword(password), list);
    ASSERT_TRUE(saved.IsOk()) << saved.Reason.Reason;
}

namespace {

const char* CheckOutcomeName(PasswordCheckOutcome outcome) {
    switch (outcome) {
    case PasswordCheckOutcome::Match:
        return "match";
    case PasswordCheckOutcome::WrongPassword:
        return "wrong password";
    case PasswordCheckOutcome::Missing:
        return "missing";
    case PasswordCheckOutcome::Damaged:
        return "no whole header";
    case PasswordCheckOutcome::Unreadable:
        return "unreadable";
    case PasswordCheckOutcome::CipherFailed:
        return "cipher failed";
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new outcome is not handled above.
    return "?";
}

// Why the file does not open whole, or "" when it does: opened as the programs
// open it, the header checked and the entries of that very read put in `list`.
std::string OpenWhole(const std::string& path, const std::string& password, TPassList& list) {
    std::array<char, MasterPasswordSize> typed = TypedPassword(password);
    DataFileImage image;
    const PasswordCheckResult check = ReadWithPassword(path, typed, image);
    // These two mean that the file could not be read, so the message does not mention the
    // password.
    if (check.Outcome == PasswordCheckOutcome::Missing ||
        check.Outcome == PasswordCheckOutcome::Unreadable) {
        return "cannot be read: " + check.Reason.Reason;
    }
    if (!check.IsMatch()) {
        return "does not open under \"" + password + "\": " + CheckOutcomeName(check.Outcome) +
               (check.Reason.Reason.empty() ? "" : ", " + check.Reason.Reason);
    }
    // Must follow the check: ReadWithPassword pads `typed` in place, and the decode needs the
    // padded form. Using the same image means that the header and the entries come from one read.
    const DataFileResult opened = OpenImageIntoList(image.View(), path, typed, list);
    if (!opened) {
        return "cannot be decoded: " + opened.Reason.Reason;
    }
    // A decode can succeed and still have lost something, so leftover bytes and cut fields count
    // as a failure here.
    if (IsDamaged(opened)) {
        return "is damaged: " + std::to_string(opened.IgnoredBytes) +
               " bytes of a partial block, " + std::to_string(opened.CutEntries) +
               " entries with a cut field";
    }
    return "";
}

} // namespace

std::vector<TestEntry> ReadBack(const std::string& path, const std::string& password,
                                CallSite caller) {
    TPassList list;
    if (const std::string failure = OpenWhole(path, password, list); !failure.empty()) {
        // Reported at the caller's place, so the message points to the test that asked. The empty
        // result returned after it does not stand for an empty file.
        ADD_FAILURE_AT(caller.File, caller.Line) << path << " " << failure;
        return {};
    }
    return EntriesOf(list);
}
