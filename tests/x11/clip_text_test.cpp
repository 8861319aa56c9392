// A copied field's text forms: UTF-8 always, Latin-1 only where every
// character has a place in it, nothing for a field too long to hold.

#include "clip_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Latin1Case {
    const char* Name;
    std::string Windows1252;
    std::string Utf8;
    bool HasLatin1;
    std::string Latin1;
};

TEST(ClipText, Latin1OnlyWhereWindows1252AgreesWithIt) {
    const Latin1Case cases[] = {
        {"ASCII", "pw-Mail", "pw-Mail", true, "pw-Mail"},
        {"the upper half from 0xA0 is Latin-1's own", "\xe9t\xe9\xff", "\u00e9t\u00e9\u00ff", true,
         "\xe9t\xe9\xff"},
        {"the euro sign has no place in Latin-1", "5\x80", "5\u20ac", false, ""},
        {"a typographic quote neither", "\x93q\x94", "\u201cq\u201d", false, ""},
        {"an undefined byte stands for its C1 control, which Latin-1 holds", "a\x81", "a\u0081",
         true, "a\x81"},
    };
    for (const Latin1Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ClipText clip;
        ASSERT_TRUE(FillClipText(c.Windows1252, clip));
        EXPECT_EQ(clip.Utf8View(), c.Utf8);
        EXPECT_EQ(clip.HasLatin1, c.HasLatin1);
        EXPECT_EQ(clip.Latin1View(), c.Latin1);
    }
}

TEST(ClipText, AFieldTooLongForItIsNotTaken) {
    ClipText clip;
    ASSERT_TRUE(FillClipText(std::string(ClipCapacity / 3, '\x80'), clip));
    EXPECT_EQ(clip.Utf8Size, ClipCapacity / 3 * 3);
    // Each euro sign is three UTF-8 bytes: one more does not fit.
    EXPECT_FALSE(FillClipText(std::string(ClipCapacity / 3 + 1, '\x80'), clip));
    EXPECT_EQ(clip.Utf8Size, 0u);
    EXPECT_EQ(clip.Utf8[0], '\0');
    EXPECT_FALSE(FillClipText(std::string(ClipCapacity + 1, 'a'), clip));
}

} // namespace
