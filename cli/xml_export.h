#pragma once
// The entries as XML in the unencrypted interchange layout that KeePassXC
// imports (keepassxc-cli import): one group holding one entry per account.
// The same file exports to the same bytes every time, so that a second export
// merged into the database (keepassxc-cli merge) adds nothing.

#include "pass_list_entry.h"
#include "secret_text.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct [[nodiscard]] XmlExport {
    bool Ok = false;
    std::string Reason; // which field of which entry cannot be written
    SecretText Xml;
};

// A field holding a control character that XML 1.0 cannot carry (below
// U+0020 other than tab, LF and CR): writing it would make the whole file
// unreadable.
struct XmlRefusal {
    std::size_t Entry = 0;       // its place among the entries given
    std::string_view Field;      // "account name", "user name", "password", "notes"
    unsigned char Character = 0; // the first such character
};

// Every field of `entries` that an export refuses, in their order.
std::vector<XmlRefusal> FindXmlRefusals(std::span<const TPassListEntry> entries);

// "the user name of "Mail" holds U+0008"; a password's character is not
// named. `shownName` is the entry's account name
// as the caller shows it, quotes included.
std::string XmlRefusalText(const XmlRefusal& refusal, std::string_view shownName);

// A field that would not come back from KeePassXC as it is (keepassxc-cli
// 2.7.4): it strips the C1 controls that Windows-1252's five undefined bytes
// stand for ("Stripping invalid XML 1.0 codepoint"), but for a password's,
// which its CSV export gives raw and an import refuses; and a lone CR or LF
// of the notes comes back from its CSV export as a CR LF line break.
struct KeePassXcChange {
    enum class Kind : std::uint8_t { Stripped, LoneLineBreak };
    std::size_t Entry = 0;
    std::string_view Field; // as in XmlRefusal
    Kind What = Kind::Stripped;
    unsigned char Character = 0; // the first such byte, when Stripped
};

// Every field of `entries` that KeePassXC would change, in their order.
std::vector<KeePassXcChange> FindKeePassXcChanges(std::span<const TPassListEntry> entries);

// "the user name of "Mail" holds U+0081, which KeePassXC strips"; a password's
// character is not named.
std::string KeePassXcChangeText(const KeePassXcChange& change, std::string_view shownName);

// Every text in UTF-8; line breaks are kept byte for byte (CR as a character
// reference, which an XML reader does not fold into LF). Each entry's UUID
// comes from its account name and its place among the entries of that name;
// every time in the file is `modified` (the data file's own), so an unchanged
// file gives the same times and a changed one newer ones, which a merge takes
// over. Refused when FindXmlRefusals finds a field. Throws std::bad_alloc.
XmlExport ExportXml(std::span<const TPassListEntry> entries, std::time_t modified);
