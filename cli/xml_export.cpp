#include "xml_export.h"

#include "csv_export.h"
#include "windows_1252.h"

#include <cstdint>

namespace {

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

bool AppendUuid(SecretText& out, RandomFill random) {
    std::uint8_t uuid[16];
    if (!random(uuid, sizeof uuid)) {
        return false;
    }
    uuid[6] = static_cast<std::uint8_t>((uuid[6] & 0x0F) | 0x40); // version 4
    uuid[8] = static_cast<std::uint8_t>((uuid[8] & 0x3F) | 0x80); // RFC 4122 variant
    AppendBase64(out, uuid, sizeof uuid);
    return true;
}

// False when the text holds a character XML 1.0 cannot carry at all.
bool AppendEscaped(SecretText& out, std::string_view windows1252) {
    for (const char b : windows1252) {
        const auto c = static_cast<unsigned char>(b);
        switch (c) {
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
        case '\t':
        case '\n':
            out.push_back(b);
            break;
        default:
            if (c < 0x20) {
                return false;
            }
            AppendUtf8(out, std::string_view(&b, 1));
        }
    }
    return true;
}

bool AppendString(SecretText& out, std::string_view key, std::string_view value,
                  bool isProtected = false) {
    Append(out, "\t\t\t\t<String>\n\t\t\t\t\t<Key>");
    Append(out, key);
    Append(out, isProtected ? "</Key>\n\t\t\t\t\t<Value ProtectInMemory=\"True\">"
                            : "</Key>\n\t\t\t\t\t<Value>");
    const bool ok = AppendEscaped(out, value);
    Append(out, "</Value>\n\t\t\t\t</String>\n");
    return ok;
}

} // namespace

XmlExport ExportXml(std::span<const TPassListEntry> entries, RandomFill random) {
    XmlExport result;
    SecretText& out = result.Xml;
    const auto fail = [&result](std::string why) {
        result.Ok = false;
        result.Reason = std::move(why);
        result.Xml.clear();
        return std::move(result);
    };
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
    if (!AppendUuid(out, random)) {
        return fail("no random bytes could be had for the entries' UUIDs");
    }
    Append(out, "</UUID>\n\t\t\t<Name>");
    Append(out, ExportGroupName);
    Append(out, "</Name>\n");
    for (const TPassListEntry& entry : entries) {
        Append(out, "\t\t\t<Entry>\n\t\t\t\t<UUID>");
        if (!AppendUuid(out, random)) {
            return fail("no random bytes could be had for the entries' UUIDs");
        }
        Append(out, "</UUID>\n");
        struct Field {
            const char* Key;
            std::string_view Text;
            bool Protected;
        };
        const Field fields[] = {
            {"Title", FieldText(entry.account), false},
            {"UserName", FieldText(entry.username), false},
            {"Password", FieldText(entry.password), true},
            {"URL", "", false},
            {"Notes", FieldText(entry.notes), false},
        };
        for (const Field& field : fields) {
            if (!AppendString(out, field.Key, field.Text, field.Protected)) {
                return fail("the entry \"" + ToUtf8(FieldText(entry.account)) +
                            "\" holds a control character that XML cannot carry");
            }
        }
        Append(out, "\t\t\t</Entry>\n");
    }
    Append(out, "\t\t</Group>\n\t</Root>\n</KeePassFile>\n");
    result.Ok = true;
    return result;
}
