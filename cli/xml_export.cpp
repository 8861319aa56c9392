/*
 * Writes the entries as a KeePass XML document with one group, and finds the fields that stand in
 * the way. Control characters that XML 1.0 forbids stop the whole export before any output is
 * made; characters that KeePassXC would alter are found by a separate search that the export does
 * not consult. Fields stay Windows-1252 until they are appended, where they are escaped and
 * converted. UUIDs are computed from names and all times from one value, so the same entries and
 * time give the same document.
 */
#include "xml_export.h"

#include "csv_export.h"
#include "name_uuid.h"
#include "shown_text.h"
#include "windows_1252.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>

namespace {

// Wardlock's own namespace for the UUIDs of its exports.
constexpr Uuid ExportNamespace = {0xfb, 0xcf, 0xec, 0x6e, 0x0e, 0x09, 0x43, 0xbd,
                                  0xbb, 0x32, 0xbb, 0x35, 0x64, 0x0a, 0xb3, 0xef};
// The name of the group's UUID: an account name holds no NUL, so no entry's
// name (below) is this one.
constexpr std::string_view GroupUuidName = "group";

// Tab, LF and CR are the three characters below 0x20 that XML 1.0 allows, even as character
// references; the others cannot be escaped either.
bool XmlCannotCarry(unsigned char c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// A byte that stands for a C1 control, which KeePassXC strips.
bool KeePassXcStrips(unsigned char c) {
    // The test is on the code point, not the byte: 0x80 is the euro sign, U+20AC, and stays, while
    // 0x81 stands for U+0081 and is found.
    const char32_t codePoint = Windows1252ToCodePoint(c);
    return codePoint >= 0x80 && codePoint < 0xA0;
}

// A CR LF pair is stepped over as one break. "a\r\nb" has no lone break, "a\nb" has one, and in
// "a\r\r\nb" the first CR counts as lone.
bool HasLoneLineBreak(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        } else if (text[i] == '\r' || text[i] == '\n') {
            return true;
        }
    }
    return false;
}

using NamedField = std::pair<std::string_view, std::string_view>;

// The labels are more than message text: code below compares them with "notes" and "password" to
// choose tests and wording, so a changed label must be changed there too.
std::array<NamedField, 4> NamedFields(const TPassListEntry& entry) {
    return {{{"account name", FieldText(entry.account)},
             {"user name", FieldText(entry.username)},
             {"password", FieldText(entry.password)},
             {"notes", FieldText(entry.notes)}}};
}

// The first byte of `text` that `found` finds, if any.
template <typename Test> std::optional<unsigned char> FirstByte(std::string_view text, Test found) {
    const auto at = std::find_if(text.begin(), text.end(),
                                 [&](char c) { return found(static_cast<unsigned char>(c)); });
    return at == text.end() ? std::nullopt : std::optional(static_cast<unsigned char>(*at));
}

// Each three bytes become four digits of six bits; missing bytes count as zero and their digits
// are replaced by '='. The single byte 0xfb gives the values 62 and 48, so "+w==". A 16-byte UUID
// takes 24 characters, the last two of them "==".
void AppendBase64(SecretText& out, const std::uint8_t* data, std::size_t size) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < size; i += 3) {
        const std::uint32_t a = data[i];
        const std::uint32_t b = i + 1 < size ? data[i + 1] : 0;
        const std::uint32_t c = i + 2 < size ? data[i + 2] : 0;
        const std::uint32_t group = (a << 16) | (b << 8) | c;
        out.push_back(digits[(group >> 18) & 63]);
        out.push_back(digits[(group >> 12) & 63]);
        out.push_back(i + 1 < size ? digits[(group >> 6) & 63] : '=');
        out.push_back(i + 2 < size ? digits[group & 63] : '=');
    }
}

void AppendUuid(SecretText& out, std::string_view name) {
    const Uuid uuid = NameUuid(ExportNamespace, name);
    AppendBase64(out, uuid.data(), uuid.size());
}

// The same account name, the same UUID: the name in UTF-8, a NUL and the
// entry's place among those of its name (1 for the first), so that entries
// sharing a name keep apart and a new entry of another name moves none.
void AppendEntryUuid(SecretText& out, std::string_view account, std::size_t place) {
    std::string name = ToUtf8(account);
    // The NUL keeps name and number apart. Without it, entry 11 of "Mail" and entry 1 of "Mail1"
    // would both be "Mail11" and share a UUID.
    name.push_back('\0');
    name += std::to_string(place);
    AppendUuid(out, name);
}

std::string XmlTime(std::time_t time) {
    std::tm utc{};
    // The epoch stands in when the time cannot be broken down, so the element still holds a
    // well-formed UTC time.
    char text[32] = "1970-01-01T00:00:00Z";
    if (::gmtime_r(&time, &utc) != nullptr) {
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    }
    return text;
}

// The times KeePassXC keeps; it draws new ones for those missing, which a
// merge would take for a change.
void AppendTimes(SecretText& out, std::string_view indent, const std::string& time) {
    // Names and values are written without escaping, which holds because the callers below pass
    // fixed words and a formatted time.
    const auto element = [&](std::string_view name, std::string_view value) {
        Append(out, indent);
        Append(out, "\t<");
        Append(out, name);
        Append(out, ">");
        Append(out, value);
        Append(out, "</");
        Append(out, name);
        Append(out, ">\n");
    };
    Append(out, indent);
    Append(out, "<Times>\n");
    for (const std::string_view name :
         {"LastModificationTime", "CreationTime", "LastAccessTime", "ExpiryTime"}) {
        element(name, time);
    }
    element("Expires", "False");
    element("UsageCount", "0");
    element("LocationChanged", time);
    Append(out, indent);
    Append(out, "</Times>\n");
}

// The text of a field that FindXmlRefusals passed.
void AppendEscaped(SecretText& out, std::string_view windows1252) {
    for (const char b : windows1252) {
        switch (b) {
        case '&':
            Append(out, "&amp;");
            break;
        case '<':
            Append(out, "&lt;");
            break;
        case '>':
            Append(out, "&gt;");
            break;
        case '"':
            Append(out, "&quot;");
            break;
        case '\r':
            Append(out, "&#13;"); // a bare CR would be read back as LF
            break;
        default:
            AppendUtf8(out, std::string_view(&b, 1));
        }
    }
}

// The key is written as it is, so it must be a fixed name without markup characters. Protection
// adds an attribute for the importer; the value itself is written as readable text like the
// others.
void AppendString(SecretText& out, std::string_view key, std::string_view value,
                  bool isProtected = false) {
    Append(out, "\t\t\t\t<String>\n\t\t\t\t\t<Key>");
    Append(out, key);
    Append(out, isProtected ? "</Key>\n\t\t\t\t\t<Value ProtectInMemory=\"True\">"
                            : "</Key>\n\t\t\t\t\t<Value>");
    AppendEscaped(out, value);
    Append(out, "</Value>\n\t\t\t\t</String>\n");
}

// The place counts from 1 among the entries of the same account name and enters the UUID, so
// swapping two entries that share a name swaps their UUIDs.
void AppendEntry(SecretText& out, const TPassListEntry& entry, std::size_t place,
                 const std::string& time) {
    Append(out, "\t\t\t<Entry>\n\t\t\t\t<UUID>");
    AppendEntryUuid(out, FieldText(entry.account), place);
    Append(out, "</UUID>\n");
    AppendTimes(out, "\t\t\t\t", time);
    AppendString(out, "Title", FieldText(entry.account));
    AppendString(out, "UserName", FieldText(entry.username));
    AppendString(out, "Password", FieldText(entry.password), true);
    AppendString(out, "URL", "");
    AppendString(out, "Notes", FieldText(entry.notes));
    Append(out, "\t\t\t</Entry>\n");
}

} // namespace

// Gives at most one refusal for each field, for its first bad byte, in entry order and then field
// order. The front of the list is therefore the earliest bad field.
std::vector<XmlRefusal> FindXmlRefusals(std::span<const TPassListEntry> entries) {
    std::vector<XmlRefusal> refusals;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (const auto& [name, text] : NamedFields(entries[i])) {
            if (const std::optional<unsigned char> bad = FirstByte(text, XmlCannotCarry)) {
                refusals.push_back({i, name, *bad});
            }
        }
    }
    return refusals;
}

std::vector<KeePassXcChange> FindKeePassXcChanges(std::span<const TPassListEntry> entries) {
    std::vector<KeePassXcChange> changes;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (const auto& [name, text] : NamedFields(entries[i])) {
            if (const std::optional<unsigned char> stripped = FirstByte(text, KeePassXcStrips)) {
                changes.push_back({i, name, KeePassXcChange::Kind::Stripped, *stripped});
            }
            // Tested apart from the stripped characters, so notes with both troubles give two
            // changes. Line breaks in the other fields are not looked for here.
            if (name == "notes" && HasLoneLineBreak(text)) {
                changes.push_back({i, name, KeePassXcChange::Kind::LoneLineBreak});
            }
        }
    }
    return changes;
}

// The name is inserted as given, so the caller quotes and escapes it. The field decides the verb:
// "the notes of … hold", but "the password of … holds".
std::string KeePassXcChangeText(const KeePassXcChange& change, std::string_view shownName) {
    const std::string field = "the " + std::string(change.Field) + " of " + std::string(shownName);
    const std::string holds = change.Field == "notes" ? " hold " : " holds ";
    if (change.What == KeePassXcChange::Kind::LoneLineBreak) {
        return field + holds + "a lone CR or LF";
    }
    if (change.Field == "password") {
        // KeePassXC keeps it in a protected field, but its CSV export gives it
        // as the control it stands for, which an import refuses.
        return field + holds + "a C1 control character, which does not come back from KeePassXC";
    }
    return field + holds + CodePointName(Windows1252ToCodePoint(change.Character)) +
           ", which KeePassXC strips";
}

std::string XmlRefusalText(const XmlRefusal& refusal, std::string_view shownName) {
    // The code point is left out for a password, so the message tells nothing of which character
    // it holds.
    const std::string character =
        refusal.Field == "password" ? "a control character" : CodePointName(refusal.Character);
    const std::string holds = refusal.Field == "notes" ? " hold " : " holds ";
    return "the " + std::string(refusal.Field) + " of " + std::string(shownName) + holds +
           character;
}

XmlExport ExportXml(std::span<const TPassListEntry> entries, std::time_t modified) {
    XmlExport result;
    // Everything is checked before the first append, so a refusal returns with no partial
    // document. The reason spells out the first field and counts the rest: three refusals give one
    // description and "2 more fields".
    if (const std::vector<XmlRefusal> refused = FindXmlRefusals(entries); !refused.empty()) {
        const XmlRefusal& first = refused.front();
        result.Reason =
            XmlRefusalText(first, Quoted(ToUtf8(FieldText(entries[first.Entry].account)))) +
            ", which XML cannot carry";
        if (refused.size() > 1) {
            result.Reason += " (and " + std::to_string(refused.size() - 1) +
                             " more fields; wardlock-cli check lists them)";
        }
        return result;
    }
    const std::string time = XmlTime(modified);
    SecretText& out = result.Xml;
    // The element names, the root's included, are the layout's own: importers look for them.
    Append(out, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                "<KeePassFile>\n"
                "\t<Meta>\n"
                "\t\t<Generator>Wardlock</Generator>\n"
                "\t\t<DatabaseName>Wardlock</DatabaseName>\n"
                "\t</Meta>\n"
                "\t<Root>\n"
                "\t\t<Group>\n"
                "\t\t\t<UUID>");
    // The name is fixed, so the group has the same UUID in every export.
    AppendUuid(out, GroupUuidName);
    Append(out, "</UUID>\n\t\t\t<Name>");
    Append(out, ExportGroupName);
    Append(out, "</Name>\n");
    AppendTimes(out, "\t\t\t", time);
    // The keys are views of the account fields, so the entries must stay unchanged while the map
    // is in use.
    std::map<std::string_view, std::size_t> places; // entries so far of each name
    for (const TPassListEntry& entry : entries) {
        // A name not seen before starts at 0 and is raised before use: "Mail", "Bank", "Mail" get
        // the places 1, 1 and 2.
        AppendEntry(out, entry, ++places[FieldText(entry.account)], time);
    }
    Append(out, "\t\t</Group>\n\t</Root>\n</KeePassFile>\n");
    // Set last, once the closing tags are written.
    result.Ok = true;
    return result;
}
