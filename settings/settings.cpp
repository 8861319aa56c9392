/*
 * Reads and writes a few values in one section of an INI file through the profile functions, and
 * holds the rules for turning their text into flags and minutes. Each call takes the path anew;
 * nothing is kept here between calls. ReadOptions creates a missing file before it looks up the
 * keys, while MergeSwitchedOptions works only on the values passed to it, so its caller reads
 * before merging and writes after.
 */
#include "settings.h"

#include "file_reading.h"
#include "private_profile.h"
#include "safe_replace.h"

#include <cerrno>
#include <cstdint>
#include <span>
#include <string>

namespace {

constexpr char Section[] = "settings";
constexpr char ConfirmRemoveKey[] = "confirmRemove";
constexpr char AutoSaveKey[] = "autoSave";
constexpr char LockMinutesKey[] = "lockAfterMinutes";
constexpr char DefaultFile[] = "[settings]\nconfirmRemove=1\nautoSave=0\n";
constexpr std::size_t ValueBufferSize = 80;

bool ReadOption(const std::string& iniPath, const char* key, const char* fallback) {
    char value[ValueBufferSize];
    GetPrivateProfileString(Section, key, fallback, value, sizeof value, iniPath.c_str());
    return OptionValueIsOn(value);
}

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool OptionValueIsOn(std::string_view value) {
    std::size_t i = 0;
    while (i < value.size() && IsSpace(value[i])) {
        ++i;
    }
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        if (value[i] == '-') { // -1 is not 1, and -0 is 0
            return false;
        }
        ++i;
    }
    // Leading zeros carry no value: "001" stops at the 1 and is on, "10" fails on the digit after
    // the 1, and "0" runs off the end and is off.
    while (i < value.size() && value[i] == '0') {
        ++i;
    }
    // Compared digit by digit, so that no number is too long to read.
    return i < value.size() && value[i] == '1' && (i + 1 == value.size() || !IsDigit(value[i + 1]));
}

OptionsRead ReadOptions(const std::string& iniPath) {
    OptionsRead result;
    std::string text;
    // The text itself is not used; this read tells a missing file from one that fails for another
    // reason, which must not be replaced.
    result.File = ReadWholeFile(iniPath, text, FileKind::RegularOnly, nullptr, MaxProfileSize);
    if (result.File.IsErrno(ENOENT)) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(DefaultFile);
        // Less one, since sizeof counts the terminating NUL, which does not belong in the file.
        result.File =
            ReplaceFile(iniPath, std::span<const std::uint8_t>(bytes, sizeof DefaultFile - 1));
    }
    result.Value.ConfirmRemove = ReadOption(iniPath, ConfirmRemoveKey, "1");
    result.Value.AutoSave = ReadOption(iniPath, AutoSaveKey, "0");
    return result;
}

Status WriteOptions(const std::string& iniPath, const Options& options) {
    // Both writes run before either result is looked at, so a failure of the first does not keep
    // the second option from being stored.
    const Status confirmRemove =
        WriteProfileString(iniPath, Section, ConfirmRemoveKey, options.ConfirmRemove ? "1" : "0");
    const Status autoSave =
        WriteProfileString(iniPath, Section, AutoSaveKey, options.AutoSave ? "1" : "0");
    return confirmRemove ? autoSave : confirmRemove;
}

bool ParseLockMinutes(std::string_view text, int& minutes) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && IsSpace(text[end - 1])) {
        --end;
    }
    if (begin == end) {
        return false;
    }
    int value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (!IsDigit(text[i])) {
            return false;
        }
        value = value * 10 + (text[i] - '0');
        // The largest value reached is 1440 * 10 + 9 = 14409, so the int cannot overflow.
        if (value > MaxLockMinutes) { // checked at each digit: no number is too long
            return false;
        }
    }
    minutes = value;
    return true;
}

int ReadLockMinutes(const std::string& iniPath) {
    char value[ValueBufferSize];
    GetPrivateProfileString(Section, LockMinutesKey, "", value, sizeof value, iniPath.c_str());
    int minutes = DefaultLockMinutes;
    return ParseLockMinutes(value, minutes) ? minutes : DefaultLockMinutes;
}

Status WriteLockMinutes(const std::string& iniPath, int minutes) {
    return WriteProfileString(iniPath, Section, LockMinutesKey, std::to_string(minutes));
}

// If known and shown both have ConfirmRemove on but the file now has it off, off stays.
Options MergeSwitchedOptions(const Options& onDisk, const Options& known, const Options& shown) {
    Options merged = onDisk;
    if (shown.ConfirmRemove != known.ConfirmRemove) {
        merged.ConfirmRemove = shown.ConfirmRemove;
    }
    if (shown.AutoSave != known.AutoSave) {
        merged.AutoSave = shown.AutoSave;
    }
    return merged;
}
