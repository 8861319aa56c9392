/*
 * Looks up and edits settings by loading the whole file as text and leaving the parsing to
 * profile_text.h. A lookup goes through ReadProfile, which hides failures, then through one of two
 * copiers that fit the result to the caller's buffer. A write reads the file itself, because there
 * a failed read must stop the edit instead of passing for an empty file. Nothing is kept between
 * calls.
 */
#include "private_profile.h"

#include "file_reading.h"
#include "profile_text.h"
#include "safe_replace.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace {

// Missing, unreadable and oversized files read alike: as empty, so every
// default applies.
std::string ReadProfile(const char* fileName) {
    std::string text;
    if (fileName != nullptr) {
        static_cast<void>(
            ReadWholeFile(fileName, text, FileKind::RegularOnly, nullptr, MaxProfileSize));
    }
    return text;
}

// A C string ends at its first zero byte, wherever the file put one.
std::string_view UpToZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// Needs size of at least 1, or size - 1 would wrap round. With size 4, "abcdef" is stored as "abc"
// and 3 is returned.
std::size_t CopyValue(std::string_view value, char* buffer, std::size_t size) {
    value = UpToZero(value);
    const std::size_t count = std::min(value.size(), size - 1);
    std::memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return count;
}

// The names "a" and "bc" make a 5-byte list, which fits from size 6 on. With size 5, three bytes
// are kept before the two closing zeros, and 3 is returned.
std::size_t CopyList(const std::vector<std::string_view>& names, char* buffer, std::size_t size) {
    std::string list;
    for (std::string_view name : names) {
        list += UpToZero(name);
        list += '\0';
    }
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return list.size();
    }
    // One byte has no room for both zeros, and size - 2 below would wrap round.
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

} // namespace

std::size_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                    char* buffer, std::size_t size, const char* fileName) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    // Must outlive the copying below: the names and values found are views into it.
    const std::string text = ReadProfile(fileName);
    if (section == nullptr) {
        return CopyList(ProfileSectionNames(text), buffer, size);
    }
    if (key == nullptr) {
        return CopyList(ProfileKeyNames(text, section), buffer, size);
    }
    if (const auto value = FindProfileValue(text, section, key)) {
        return CopyValue(*value, buffer, size);
    }
    std::string_view fallback = defaultValue != nullptr ? defaultValue : "";
    while (!fallback.empty() && (fallback.back() == ' ' || fallback.back() == '\t')) {
        fallback.remove_suffix(1);
    }
    return CopyValue(fallback, buffer, size);
}

Status WriteProfileString(const std::string& fileName, std::string_view section,
                          std::optional<std::string_view> key,
                          std::optional<std::string_view> value) {
    std::string text;
    const Status read =
        ReadWholeFile(fileName, text, FileKind::RegularOnly, nullptr, MaxProfileSize);
    const bool exists = read.IsOk();
    // Only a missing file counts as empty text to start from.
    if (!exists && !read.IsErrno(ENOENT)) {
        return read;
    }
    const std::optional<std::string> edited = EditProfile(text, section, key, value);
    if (!edited) {
        return Status::FromErrno(
            EINVAL, "writing a name or value that cannot stand on one line to " + fileName);
    }
    // Removing something from a missing file ends here too, so no empty file is created.
    if (*edited == text && (exists || edited->empty())) {
        return Status::Ok(); // already says so
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(edited->data());
    return ReplaceFile(fileName, std::span<const std::uint8_t>(bytes, edited->size()));
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName) {
    if (section == nullptr || fileName == nullptr) {
        return false;
    }
    // A string_view must not be built from a null pointer, so null becomes nullopt, which asks for
    // a removal.
    const auto optional = [](const char* text) {
        return text != nullptr ? std::optional<std::string_view>(text) : std::nullopt;
    };
    return WriteProfileString(fileName, section, optional(key), optional(value)).IsOk();
}
