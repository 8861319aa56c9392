/*
 * Prepares text for display by writing control characters and undecodable bytes as \x and two hex
 * digits. Stored Windows-1252 text is turned into UTF-8 first, then escaped if the caller wants
 * it, and both steps append to what the output already holds.
 */
#include "shown_text.h"

#include "windows_1252.h"

namespace {

// C0, DEL and C1.
bool IsControl(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

void AppendHex(SecretText& out, unsigned value) {
    static constexpr char digits[] = "0123456789abcdef";
    Append(out, "\\x");
    out.push_back(digits[(value >> 4) & 0xF]);
    out.push_back(digits[value & 0xF]);
}

} // namespace

void AppendEscaped(SecretText& out, std::string_view utf8, LineBreaks breaks) {
    out.reserve(out.size() + utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8At(utf8, i, c);
        if (length == 0) {
            // Only the one bad byte is escaped and skipped, so decoding resumes at the next byte
            // and valid text after it survives.
            AppendHex(out, static_cast<unsigned char>(utf8[i]));
            ++i;
            continue;
        }
        const bool control = IsControl(c);
        bool kept = !control;
        if (control && breaks == LineBreaks::Kept) {
            // A CR is kept only as part of CR LF; a lone one becomes \x0d, since a terminal would
            // go back and overwrite the line.
            kept =
                c == '\n' || c == '\t' || (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n');
        }
        if (kept) {
            Append(out, utf8.substr(i, length));
        } else {
            AppendHex(out, static_cast<unsigned>(c));
        }
        i += length;
    }
}

std::string Escaped(std::string_view utf8) {
    SecretText out;
    AppendEscaped(out, utf8, LineBreaks::Escaped);
    return std::string(View(out));
}

std::string Quoted(std::string_view utf8) {
    return "\"" + std::string(utf8) + "\"";
}

void AppendShown(SecretText& out, std::string_view windows1252, bool escape, LineBreaks breaks) {
    if (!escape) {
        AppendUtf8(out, windows1252);
        return;
    }
    SecretText utf8;
    AppendUtf8(utf8, windows1252);
    AppendEscaped(out, View(utf8), breaks);
}

bool IsControlByte(unsigned char byte) {
    // The byte is judged by its character, not its value: 0x80 is the euro sign in Windows-1252
    // and so no control.
    return IsControl(Windows1252ToCodePoint(byte));
}
