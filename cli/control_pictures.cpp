/*
 * Turns control bytes into visible or private-use code points and back by fixed offsets, without a
 * table. AppendWithPictures asks ControlPicture about a byte and falls back to the plain
 * Windows-1252 conversion when the answer is 0. PictureControl is the inverse, so the two must
 * change together.
 */
#include "control_pictures.h"

#include "windows_1252.h"

namespace {

constexpr char32_t FirstPicture = 0x2400; // the picture of NUL, which no field holds
constexpr char32_t DeletePicture = 0x2421;
constexpr unsigned char Delete = 0x7F;
constexpr char32_t PrivateUse = 0xE000;

// One of the five bytes Windows-1252 leaves undefined, which stand for C1 controls.
bool Undefined(unsigned char byte) {
    const char32_t c = Windows1252ToCodePoint(byte);
    // A defined byte of this range converts to a character elsewhere, as 0x80 to U+20AC; 0x81
    // stays in the C1 range and so counts as undefined.
    return c >= 0x80 && c < 0xA0;
}

} // namespace

char32_t ControlPicture(unsigned char byte) {
    if (byte >= 0x01 && byte < 0x20) {
        return FirstPicture + byte;
    }
    if (byte == Delete) {
        return DeletePicture;
    }
    return Undefined(byte) ? PrivateUse + byte : 0;
}

std::optional<unsigned char> PictureControl(char32_t c) {
    if (c > FirstPicture && c < FirstPicture + 0x20) {
        return static_cast<unsigned char>(c - FirstPicture);
    }
    if (c == DeletePicture) {
        return Delete;
    }
    // The range is tested before the cast, which keeps only the low eight bits: U+E181 would
    // otherwise pass for 0x81.
    if (c >= PrivateUse + 0x80 && c < PrivateUse + 0xA0 &&
        Undefined(static_cast<unsigned char>(c - PrivateUse))) {
        return static_cast<unsigned char>(c - PrivateUse);
    }
    return std::nullopt;
}

void AppendWithPictures(SecretText& out, std::string_view windows1252, bool notes) {
    for (std::size_t i = 0; i < windows1252.size(); ++i) {
        const auto byte = static_cast<unsigned char>(windows1252[i]);
        // Both bytes are consumed together; without the extra step the LF would come round again
        // and be written as a picture.
        if (notes && byte == '\r' && i + 1 < windows1252.size() && windows1252[i + 1] == '\n') {
            Append(out, "\r\n");
            ++i;
        } else if (const char32_t picture = ControlPicture(byte);
                   picture != 0 && !(notes && byte == '\t')) {
            AppendUtf8CodePoint(out, picture);
        } else {
            AppendUtf8CodePoint(out, Windows1252ToCodePoint(byte));
        }
    }
}
