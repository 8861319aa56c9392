/*
 * Drives the profile functions with tables of whole file texts: a lookup is judged by the value it
 * finds, an edit by the complete text it returns, so a stray change to another line shows up. Both
 * are then joined on one messy file, where a key written by EditProfile must be found again by
 * FindProfileValue. Results are optionals, which keeps an absent key or a refused edit apart from
 * an empty text.
 */
#include "profile_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Text and Expected are std::string so that a row made with the s suffix can carry a zero byte,
// where a plain C string would end. In Expected, nullopt means that the key is not there, while ""
// means a key with nothing after its '='.
struct ReadCase {
    const char* What;
    std::string Text;
    const char* Section;
    const char* Key;
    std::optional<std::string> Expected;
};

TEST(ProfileTextTest, FindsValuesAsAWindowsProgramWould) {
    // The row "duplicate sections" shows how far a lookup goes: the first [s] holds only a, k=9
    // belongs to [t], and [S] matches s with case ignored, so the answer is 2. Quotes are stripped
    // only as a matching pair, which also protects the blanks inside them.
    const ReadCase cases[] = {
        {"plain", "[settings]\nconfirmRemove=0\n", "settings", "confirmRemove", "0"},
        {"names ignore case", "[SETTINGS]\nCONFIRMREMOVE=0\n", "Settings", "confirmremove", "0"},
        {"blanks trimmed", "  [ settings ]  \r\n \tautoSave  =  1 \t\r\n", "settings", "autoSave",
         "1"},
        {"CR LF", "[a]\r\nk=1\r\n[settings]\r\nautoSave=2\r\n", "settings", "autoSave", "2"},
        {"lone CR", "[a]\rk=1\r[settings]\rautoSave=3\r", "settings", "autoSave", "3"},
        {"no final line end", "[settings]\nautoSave=4", "settings", "autoSave", "4"},
        {"empty value", "[s]\nk=\n", "s", "k", ""},
        {"'=' in value", "[s]\nk=a=b\n", "s", "k", "a=b"},
        {"double quotes", "[s]\nk=\" a b \"\n", "s", "k", " a b "},
        {"single quotes", "[s]\nk='x'\n", "s", "k", "x"},
        {"unmatched quote", "[s]\nk=\"x\n", "s", "k", "\"x"},
        {"first of duplicate keys", "[s]\nk=1\nk=2\n", "s", "k", "1"},
        {"duplicate sections", "[s]\na=1\n[t]\nk=9\n[S]\nk=2\n", "s", "k", "2"},
        {"text after ]", "[s] ; note\nk=v\n", "s", "k", "v"},
        {"no closing ]", "[s\nk=v\n", "s", "k", "v"},
        {"8-bit bytes", "[s]\n\xe9t\xe9=\xff\x80\n", "s", "\xe9t\xe9", "\xff\x80"},
        {"zero byte kept raw", "[s]\nk=a\0b\n"s, "s", "k", "a\0b"s},
        {"missing key", "[s]\nother=1\n", "s", "k", std::nullopt},
        {"missing section", "[t]\nk=1\n", "s", "k", std::nullopt},
        {"key in another section", "[s]\n[t]\nk=1\n", "s", "k", std::nullopt},
        {"key before any section", "k=1\n[s]\n", "s", "k", std::nullopt},
        {"comment", "[s]\n;k=1\n", "s", "k", std::nullopt},
        {"line without =", "[s]\nk\n", "s", "k", std::nullopt},
        {"empty file", "", "s", "k", std::nullopt},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.What);
        const auto found = FindProfileValue(c.Text, c.Section, c.Key);
        // ASSERT leaves the test at the first row that disagrees on presence, so Expected is
        // dereferenced below only when it holds a value.
        ASSERT_EQ(found.has_value(), c.Expected.has_value());
        if (found) {
            EXPECT_EQ(std::string(*found), *c.Expected);
        }
    }
}

TEST(ProfileTextTest, ListsSectionsAndKeysOnceInFileOrder) {
    // k0 stands before any section and ;c=2 is a comment, so neither may be listed. [B] and X
    // repeat b and x with case ignored, so the first spelling stands, while z from the second
    // block still counts as a key of b.
    const std::string text = "k0=1\n[b]\nx=1\n;c=2\n[a]\ny=2\n[B]\nX=3\nz=4\n";
    EXPECT_EQ(ProfileSectionNames(text), (std::vector<std::string_view>{"b", "a"}));
    EXPECT_EQ(ProfileKeyNames(text, "b"), (std::vector<std::string_view>{"x", "z"}));
    EXPECT_TRUE(ProfileKeyNames(text, "none").empty());
}

// The two optionals choose the operation: key and value write a line, a key without a value
// removes that key, and neither of them removes the section with all its blocks.
struct EditCase {
    const char* What;
    std::string Before;
    const char* Section;
    std::optional<std::string_view> Key;
    std::optional<std::string_view> Value;
    std::string After;
};

TEST(ProfileTextTest, EditsTouchOnlyTheirOwnLine) {
    // A replacement rewrites the line in the caller's spelling and without the old blanks: "
    // AUTOSAVE = 0 " becomes "autoSave=1", and only the line end stays. It changes the first match
    // alone, whereas a removal takes every match in the section: a=1 and A=3 both go from [s], and
    // a=4 in [t] stays.
    const EditCase cases[] = {
        {"replace in place", "; mine\n[a]\nx=1\n[settings]\nautoSave=0\nother=7\n", "settings",
         "autoSave", "1", "; mine\n[a]\nx=1\n[settings]\nautoSave=1\nother=7\n"},
        {"replace keeps CR LF", "[settings]\r\nautoSave=0\r\nz=1\r\n", "settings", "autoSave", "1",
         "[settings]\r\nautoSave=1\r\nz=1\r\n"},
        {"replace whatever the case", "[Settings]\n  AUTOSAVE = 0 \n", "settings", "autoSave", "1",
         "[Settings]\nautoSave=1\n"},
        {"replace the first of duplicates", "[s]\nk=1\nk=2\n", "s", "k", "3", "[s]\nk=3\nk=2\n"},
        {"add after the last key of the section", "[settings]\nconfirmRemove=1\n\n[o]\nk=v\n",
         "settings", "autoSave", "0", "[settings]\nconfirmRemove=1\nautoSave=0\n\n[o]\nk=v\n"},
        {"add before a trailing comment", "[s]\na=1\n; about [t]\n[t]\n", "s", "b", "2",
         "[s]\na=1\nb=2\n; about [t]\n[t]\n"},
        {"add under a bare section line", "[settings]\n", "settings", "autoSave", "1",
         "[settings]\nautoSave=1\n"},
        {"add under a section line without line end", "[settings]", "settings", "autoSave", "1",
         "[settings]\nautoSave=1\n"},
        {"add to the first of duplicate sections", "[s]\na=1\n[t]\n[s]\nb=2\n", "s", "c", "3",
         "[s]\na=1\nc=3\n[t]\n[s]\nb=2\n"},
        {"add a section at the end, CR LF", "[o]\r\nk=v\r\n", "settings", "autoSave", "1",
         "[o]\r\nk=v\r\n[settings]\r\nautoSave=1\r\n"},
        {"add a section after a last line without end", "[o]\nk=v", "settings", "autoSave", "1",
         "[o]\nk=v\n[settings]\nautoSave=1\n"},
        {"new file", "", "settings", "autoSave", "1", "[settings]\nautoSave=1\n"},
        {"remove every line of a key", "[s]\na=1\nb=2\nA=3\n[t]\na=4\n", "s", "a", std::nullopt,
         "[s]\nb=2\n[t]\na=4\n"},
        {"remove a missing key", "[s]\nb=2", "s", "a", std::nullopt, "[s]\nb=2"},
        {"remove a section", "[s]\na=1\n;c\n[t]\nb=2\n[S]\nc=3\n", "s", std::nullopt, std::nullopt,
         "[t]\nb=2\n"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.What);
        const auto after = EditProfile(c.Before, c.Section, c.Key, c.Value);
        // Removing a key that is not there also gives a text, the unchanged one, so an empty
        // optional here can only mean a refusal.
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(*after, c.After);
    }
}

// Each input would be read as something else once in the file: a line break in the value starts a
// new line, here a section [x]; the key a=b would split at its first '=' into a with the value
// b=1; a leading '[' or ';' makes the line a section or a comment; a ']' ends the section name
// early.
TEST(ProfileTextTest, RefusesWhatWouldNotReadBack) {
    EXPECT_FALSE(EditProfile("", "s", "k", "1\n[x]"));
    EXPECT_FALSE(EditProfile("", "s", "k", "1\r"));
    EXPECT_FALSE(EditProfile("", "s", "a=b", "1"));
    EXPECT_FALSE(EditProfile("", "s", "[k", "1"));
    EXPECT_FALSE(EditProfile("", "s", ";k", "1"));
    EXPECT_FALSE(EditProfile("", "a]b", "k", "1"));
    EXPECT_FALSE(EditProfile("", "a\nb", "k", "1"));
}

// A messy file: mixed line ends, zero bytes, a very long line, comments,
// duplicates, 8-bit text. After any write the key reads back, and taking the one
// written line out gives the old file byte for byte.
TEST(ProfileTextTest, WriteThenReadKeepsEveryOtherByte) {
    const std::string messy = "; comment \xe9\r\n[settings]\r\nconfirmRemove=0\r\n\0junk\0\r\n"s +
                              std::string(100000, 'x') +
                              "\n[other]\nautoSave=1\r\n[settings]\r\n"s + "dup=1\r\n\r\n  ; last";
    // One key for each way a write can go: autoSave exists only under [other] and brandNew
    // nowhere, so both are added, while dup stands in the second [settings] and is replaced there.
    for (const char* key : {"autoSave", "brandNew", "dup"}) {
        SCOPED_TRACE(key);
        const auto after = EditProfile(messy, "settings", key, "42");
        ASSERT_TRUE(after);
        const auto found = FindProfileValue(*after, "settings", key);
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, "42");
        EXPECT_EQ(FindProfileValue(*after, "other", "autoSave"), "1");
        const std::string line = std::string(key) + "=42\r\n";
        const auto at = after->find(line);
        // The test must stop here if the line is missing, since erase throws std::out_of_range for
        // a position past the end.
        ASSERT_NE(at, std::string::npos);
        std::string without = *after;
        without.erase(at, line.size());
        if (std::string(key) == "dup") { // replaced, not added: put the old line back
            without.insert(at, "dup=1\r\n");
        }
        EXPECT_EQ(without, messy);
    }
}

} // namespace
