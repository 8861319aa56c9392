// Text on its way to a terminal: which characters are escaped, and which
// line breaks the notes keep.

#include "shown_text.h"

#include <gtest/gtest.h>

namespace {

TEST(CliShownText, ControlsAreEscapedAndTheRestKept) {
    struct Case {
        std::string In;
        LineBreaks Breaks;
        std::string Out;
    };
    const Case cases[] = {
        {"plain caf\u00e9 \u20ac", LineBreaks::Escaped, "plain caf\u00e9 \u20ac"},
        {"\x1b]0;title\x07", LineBreaks::Escaped, "\\x1b]0;title\\x07"},
        {std::string("a\0b", 3), LineBreaks::Escaped, "a\\x00b"},
        {"del\x7f", LineBreaks::Escaped, "del\\x7f"},
        {"c1 \u0080\u009b\u009f end", LineBreaks::Escaped, "c1 \\x80\\x9b\\x9f end"},
        {"\u00a0 stays", LineBreaks::Escaped, "\u00a0 stays"}, // the first after the C1 range
        {"one\r\ntwo\nthree\tx", LineBreaks::Escaped, "one\\x0d\\x0atwo\\x0athree\\x09x"},
        {"one\r\ntwo\nthree\tx", LineBreaks::Kept, "one\r\ntwo\nthree\tx"},
        {"over\rwrite\r", LineBreaks::Kept, "over\\x0dwrite\\x0d"}, // a lone CR moves the cursor
        {"raw \x9b byte \xC3", LineBreaks::Escaped, "raw \\x9b byte \\xc3"}, // not UTF-8
        {"\xE2\x82", LineBreaks::Kept, "\\xe2\\x82"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.In);
        SecretText out;
        AppendEscaped(out, c.In, c.Breaks);
        EXPECT_EQ(View(out), c.Out);
    }
    EXPECT_EQ(Escaped("no \"Esc\x1b\""), "no \"Esc\\x1b\"");
}

TEST(CliShownText, StoredBytesConvertThenEscape) {
    SecretText shown;
    AppendShown(shown, "\x80\x81\x9d\xE9\x1b", true);
    EXPECT_EQ(View(shown), "\u20ac\\x81\\x9d\u00e9\\x1b"); // 0x80 is a euro sign, not a control
    SecretText raw;
    AppendShown(raw, "\x81\x1b", false);
    EXPECT_EQ(View(raw), "\u0081\x1b");
    for (int b = 0; b < 256; ++b) {
        const bool control =
            b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        EXPECT_EQ(IsControlByte(static_cast<unsigned char>(b)), control) << b;
    }
}

} // namespace
