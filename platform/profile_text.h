#pragma once
// The settings-file (.ini) form, as pure functions over the file's bytes: a
// bracketed section name on its own line, then key=value lines. Section and key
// names match without regard to letter case (A-Z, a-z), blanks around names and
// values are ignored, a line starting with ';' is a comment, and the line ends
// may be CR LF, LF or CR. Bytes are 8-bit and never converted.
//
// Editing keeps every line it does not touch byte for byte, line end included.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ProfileLine {
    enum class Kind { Section, Key, Other };
    Kind Type = Kind::Other;
    std::string_view Text;  // without its line end
    std::string_view End;   // "\r\n", "\n", "\r", or "" on a last line without one
    std::string_view Name;  // section or key name, trimmed
    std::string_view Value; // a key's value, trimmed
};

std::vector<ProfileLine> SplitProfile(std::string_view text);

// The value of `key` in `section`, trimmed, without one pair of enclosing quotes
// (' or "); nothing when the key or the section is missing. When a section or a
// key appears more than once, the first key in file order wins.
std::optional<std::string_view> FindProfileValue(std::string_view text, std::string_view section,
                                                 std::string_view key);

// Section names in file order, each once; key names of `section` in file order, each once.
std::vector<std::string_view> ProfileSectionNames(std::string_view text);
std::vector<std::string_view> ProfileKeyNames(std::string_view text, std::string_view section);

// The file after a write: with a value, the key's line is replaced in place, or the
// key added after the last key of its section, or the section added at the end of
// the file; without a value, the key's lines are removed; without a key, the whole
// section is removed. New lines take the file's own line end (LF for a new file).
// Nothing when the section, the key or the value cannot be written as one line
// that reads back the same (a line break, a ']' in a section name, a '=' in a key).
std::optional<std::string> EditProfile(std::string_view text, std::string_view section,
                                       std::optional<std::string_view> key,
                                       std::optional<std::string_view> value);
