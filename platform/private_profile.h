#pragma once
// The private-profile functions of the settings file, as a Windows program
// calls them. The file name is a path used as given (no Windows directory).

#include "status.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A settings file larger than this is no settings file: it is read as
// missing and never written (1 MiB; Wardlock's own holds two short lines).
inline constexpr std::size_t MaxProfileSize = std::size_t{1} << 20;

// Copies the value of `key` in `section`, or `defaultValue` (nullptr: "", trailing
// blanks dropped) when the key, the section or the file is missing or unreadable,
// into `buffer`: at most size - 1 bytes and a terminating zero. Returns the number
// of bytes copied, without the terminator. A null `key` lists the section's key
// names, a null `section` the file's section names: each name ended by a zero,
// the list by a second one; a list cut short returns size - 2.
std::size_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                    char* buffer, std::size_t size, const char* fileName);

// Sets `key` in `section` to `value`, adding the key, the section or the file as
// needed and keeping every other line of the file as it is. A null `value` removes
// the key, a null `key` the whole section. The file is replaced safely; false
// when anything failed, and then the file is as it was.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName);

// The same write, with the reason when it fails. A file that exists but cannot
// be read (one larger than MaxProfileSize included) is never written: its
// contents would be lost.
Status WriteProfileString(const std::string& fileName, std::string_view section,
                          std::optional<std::string_view> key,
                          std::optional<std::string_view> value);
