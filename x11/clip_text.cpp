/*
 * Converts a Windows-1252 field to UTF-8 and, where possible, Latin-1, writing straight into the
 * caller's ClipText, which is left wiped on failure.
 */
#include "clip_text.h"

#include "utf8.h"
#include "windows_1252_table.h"

namespace {

constexpr char32_t HighestLatin1 = 0xFF;

// Writes UTF-8 into the locked buffer itself, never through a growing string.
struct Utf8Writer {
    ClipText& Clip;
    bool Full = false;
    void push_back(char byte) {
        if (Clip.Utf8Size == ClipCapacity) {
            Full = true;
            return;
        }
        Clip.Utf8[Clip.Utf8Size++] = byte;
    }
};

} // namespace

bool FillClipText(std::string_view windows1252, ClipText& clip) {
    clip.Wipe();
    // Each input byte gives at most one Latin-1 byte, so this check also bounds the Latin1 writes
    // below.
    if (windows1252.size() > ClipCapacity) {
        return false;
    }
    Utf8Writer utf8{clip};
    clip.HasLatin1 = true;
    for (const char byte : windows1252) {
        const char32_t c = Windows1252ToCodePoint(static_cast<unsigned char>(byte));
        AppendUtf8CodePoint(utf8, c);
        clip.HasLatin1 = clip.HasLatin1 && c <= HighestLatin1;
        if (clip.HasLatin1) {
            clip.Latin1[clip.Latin1Size++] = static_cast<char>(c);
        }
    }
    if (utf8.Full) {
        clip.Wipe();
        return false;
    }
    // One character such as the euro sign (U+20AC) discards the whole form, including what was
    // already written.
    if (!clip.HasLatin1) {
        clip.Latin1.Wipe();
        clip.Latin1Size = 0;
    }
    return true;
}
