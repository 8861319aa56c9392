// The settings-file reader and writer on arbitrary text: the split into lines
// loses nothing, an edit touches only its own key (every other line stays byte
// for byte, line end included), the key reads back as written, the other keys
// read as they were, and the file functions agree with the pure ones.

#include "fuzz_support.h"
#include "private_profile.h"
#include "profile_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Lines = std::vector<ProfileLine>;
using Kind = ProfileLine::Kind;

char Fold(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Fold(x) == Fold(y); });
}

bool SameLine(const ProfileLine& a, const ProfileLine& b) {
    return a.Text == b.Text && a.End == b.End;
}

// Which lines lie inside a section named `section` (its own line included).
std::vector<bool> InsideSection(const Lines& lines, std::string_view section) {
    std::vector<bool> inside(lines.size(), false);
    bool in = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].Type == Kind::Section) {
            in = SameName(lines[i].Name, section);
        }
        inside[i] = in;
    }
    return inside;
}

void CheckSplit(std::string_view text, const Lines& lines) {
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ProfileLine& line = lines[i];
        FUZZ_CHECK(line.Text.find_first_of("\r\n") == std::string_view::npos);
        FUZZ_CHECK(line.End == "\r\n" || line.End == "\n" || line.End == "\r" ||
                   (line.End.empty() && i + 1 == lines.size()));
        joined += line.Text;
        joined += line.End;
    }
    FUZZ_CHECK(joined == text);
}

// Every key of the file other than (section, key) reads the same in `after`.
// Bounded, since each look-up splits the whole text again.
void CheckOtherKeys(std::string_view before, std::string_view after, std::string_view section,
                    std::optional<std::string_view> key) {
    std::size_t sections = 0;
    std::size_t looked = 0;
    for (std::string_view s : ProfileSectionNames(before)) {
        if (++sections > 8) {
            return;
        }
        const bool sameSection = SameName(s, section);
        if (sameSection && !key) {
            continue; // the section is gone
        }
        for (std::string_view k : ProfileKeyNames(before, s)) {
            if (++looked > 16) {
                return;
            }
            if (sameSection && SameName(k, *key)) {
                continue;
            }
            FUZZ_CHECK(FindProfileValue(after, s, k) == FindProfileValue(before, s, k));
        }
    }
}

// Setting a key: its first line in the section is replaced in place, or one line
// is added behind the last key of the section's first appearance, or the section
// and the key are added at the end; nothing else changes.
void CheckSet(std::string_view text, std::string_view section, std::string_view key,
              std::string_view value) {
    const std::optional<std::string> edited = EditProfile(text, section, key, value);
    FUZZ_CHECK(edited.has_value());
    const Lines before = SplitProfile(text);
    const Lines after = SplitProfile(*edited);
    const std::string keyLine = std::string(key) + "=" + std::string(value);
    FUZZ_CHECK(FindProfileValue(*edited, section, key) == value);

    const std::vector<bool> inside = InsideSection(before, section);
    std::optional<std::size_t> replaced;
    bool sectionFound = false;
    for (std::size_t i = 0; i < before.size(); ++i) {
        sectionFound = sectionFound || (inside[i] && before[i].Type == Kind::Section);
        if (!replaced && inside[i] && before[i].Type == Kind::Key &&
            SameName(before[i].Name, key)) {
            replaced = i;
        }
    }

    if (replaced) {
        FUZZ_CHECK(after.size() == before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (i == *replaced) {
                FUZZ_CHECK(after[i].Text == keyLine && after[i].End == before[i].End);
            } else {
                FUZZ_CHECK(SameLine(after[i], before[i]));
            }
        }
    } else {
        const std::size_t added = sectionFound ? 1 : 2;
        FUZZ_CHECK(after.size() == before.size() + added);
        std::size_t j = 0;
        while (j < before.size() && SameLine(after[j], before[j])) {
            ++j;
        }
        // The line before the new one may have gained a line end: it was the last.
        if (j < before.size() && j + 1 == before.size() && before[j].End.empty() &&
            after[j].Text == before[j].Text && !after[j].End.empty()) {
            ++j;
        }
        if (!sectionFound) {
            FUZZ_CHECK(j == before.size());
            FUZZ_CHECK(after[j].Type == Kind::Section && SameName(after[j].Name, section));
            FUZZ_CHECK(after[j + 1].Text == keyLine);
        } else {
            FUZZ_CHECK(after[j].Text == keyLine);
            FUZZ_CHECK(j > 0 && InsideSection(after, section)[j]);
            for (std::size_t i = j; i < before.size(); ++i) {
                FUZZ_CHECK(SameLine(after[i + 1], before[i]));
            }
            // Behind the last key of its section: no key follows before the next section.
            for (std::size_t i = j + 1; i < after.size() && after[i].Type != Kind::Section; ++i) {
                FUZZ_CHECK(after[i].Type != Kind::Key);
            }
        }
    }
    CheckOtherKeys(text, *edited, section, key);
}

// Removing a key, or a whole section: exactly those lines go, the rest stay as they were.
void CheckRemove(std::string_view text, std::string_view section,
                 std::optional<std::string_view> key) {
    const std::optional<std::string> edited = EditProfile(text, section, key, std::nullopt);
    FUZZ_CHECK(edited.has_value());
    const Lines before = SplitProfile(text);
    const Lines after = SplitProfile(*edited);
    const std::vector<bool> inside = InsideSection(before, section);
    std::vector<const ProfileLine*> kept;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const bool goes =
            inside[i] && (!key || (before[i].Type == Kind::Key && SameName(before[i].Name, *key)));
        if (!goes) {
            kept.push_back(&before[i]);
        }
    }
    std::string expected;
    for (const ProfileLine* line : kept) {
        expected += line->Text;
        expected += line->End;
    }
    FUZZ_CHECK(*edited == expected);
    if (key) {
        FUZZ_CHECK(!FindProfileValue(*edited, section, *key).has_value());
    } else {
        for (std::string_view s : ProfileSectionNames(*edited)) {
            FUZZ_CHECK(!SameName(s, section));
        }
    }
    (void)after;
    CheckOtherKeys(text, *edited, section, key);
}

// GetPrivateProfileString on the file: the value (or the default) up to a zero
// byte, cut to the buffer, always terminated, never written past the buffer.
void CheckRead(std::string_view text, const std::string& path) {
    struct Read {
        const char* Section;
        const char* Key;
    };
    for (const Read read : {Read{"settings", "confirmRemove"}, Read{"settings", "autoSave"},
                            Read{"Settings", "CONFIRMREMOVE"}, Read{"other", "key"}}) {
        for (const std::size_t size :
             {std::size_t{1}, std::size_t{2}, std::size_t{8}, std::size_t{80}}) {
            std::vector<char> buffer(size + 1, '\x7f');
            const std::size_t got = GetPrivateProfileString(read.Section, read.Key, "dflt",
                                                            buffer.data(), size, path.c_str());
            FUZZ_CHECK(got < size && buffer[got] == '\0' && buffer[size] == '\x7f');
            const std::optional<std::string_view> found =
                FindProfileValue(text, read.Section, read.Key);
            std::string_view value = found ? *found : "dflt";
            value = value.substr(0, value.find('\0'));
            FUZZ_CHECK(std::string_view(buffer.data(), got) == value.substr(0, size - 1));
        }
    }
    for (const char* section : {static_cast<const char*>(nullptr), "settings"}) {
        std::array<char, 64> buffer{};
        const std::size_t got = GetPrivateProfileString(section, nullptr, nullptr, buffer.data(),
                                                        buffer.size(), path.c_str());
        FUZZ_CHECK(got < buffer.size() && buffer[got] == '\0');
        FUZZ_CHECK(got == 0 || buffer[got - 1] == '\0' || got == buffer.size() - 2);
    }
}

// WriteProfileString: the file ends up as the pure edit says, and no other file is left.
void CheckWrite(std::string_view text, const std::string& path) {
    const std::optional<std::string_view> now = FindProfileValue(text, "settings", "autoSave");
    const std::string_view value = now == std::string_view("7") ? "8" : "7"; // a change, so a write
    const Status status = WriteProfileString(path, "settings", "autoSave", value);
    FUZZ_CHECK(status.IsOk());
    const std::vector<std::uint8_t> written = FuzzReadFile(path);
    const std::optional<std::string> expected = EditProfile(text, "settings", "autoSave", value);
    FUZZ_CHECK(expected && std::string(written.begin(), written.end()) == *expected);
    FUZZ_CHECK(FuzzScratchListing() == std::vector<std::string>{"pass.ini"});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckSplit(text, SplitProfile(text));

    CheckSet(text, "settings", "confirmRemove", "0");
    CheckSet(text, "SETTINGS", "AutoSave", "1");
    CheckSet(text, "other", "newKey", "some value");
    CheckRemove(text, "settings", std::string_view("confirmRemove"));
    CheckRemove(text, "settings", std::nullopt);

    const std::string path = FuzzScratchPath("pass.ini");
    FuzzWriteFile(path, {data, size});
    CheckRead(text, path);
    CheckWrite(text, path);
    FuzzClearScratch();
    return 0;
}
