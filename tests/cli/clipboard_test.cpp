// The clipboard that `clip` serves, read back by xclip on a private Xvfb as
// any other program would paste it: the text in each of its forms, the hint
// for clipboard managers, the clearing at the deadline, and the clearing
// left out when something else was copied meanwhile.

#include "clipboard.h"
#include "copy_forms.h"
#include "x_display.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class ClipboardOnX : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Display.Ready()) {
            GTEST_SKIP() << "Xvfb and xclip are needed";
        }
    }
    void Place(const std::string& windows1252, int seconds) {
        ClipText clip;
        ASSERT_TRUE(FillClipText(windows1252, clip));
        const ClipboardReach reach = FindClipboard();
        ASSERT_EQ(reach.Way, ClipboardWay::X11);
        const Status placed = PlaceOnClipboard(reach, clip, seconds);
        ASSERT_TRUE(placed.IsOk()) << placed.Reason;
        // The command's own copy is gone once the server has its own.
        EXPECT_EQ(clip.Utf8Size, 0u);
        EXPECT_EQ(clip.Utf8[0], '\0');
    }

    XDisplay Display;
};

TEST_F(ClipboardOnX, ServesTheTextInEveryFormAndTheHint) {
    Place("p\xe9-Mail", 30);
    EXPECT_EQ(PasteClipboard("UTF8_STRING").Out, "p\u00e9-Mail");
    EXPECT_EQ(PasteClipboard("STRING").Out, "p\xe9-Mail");
    EXPECT_EQ(PasteClipboard("TEXT").Out, "p\xe9-Mail");
    EXPECT_EQ(PasteClipboard(std::string(PasswordManagerHint)).Out, "secret");
    const std::string targets = PasteClipboard("TARGETS").Out;
    for (const char* target :
         {"TARGETS", "UTF8_STRING", "STRING", "TEXT", "TIMESTAMP", "x-kde-passwordManagerHint"}) {
        EXPECT_THAT(targets, HasSubstr(target));
    }
    EXPECT_NE(PasteClipboard("image/png").Exit, 0);
}

TEST_F(ClipboardOnX, RefusesLatin1WhereItCannotHoldTheText) {
    Place("5\x80", 30);
    EXPECT_EQ(PasteClipboard("UTF8_STRING").Out, "5\u20ac");
    EXPECT_EQ(PasteClipboard("TEXT").Out, "5\u20ac");
    EXPECT_NE(PasteClipboard("STRING").Exit, 0);
    EXPECT_THAT(PasteClipboard("TARGETS").Out, Not(HasSubstr("\nSTRING")));
}

class ClipboardForms : public ClipboardOnX, public ::testing::WithParamInterface<TCopyFormsCase> {};

// The same forms as the window gives (tests/app/desktop_clipboard_test.cpp).
TEST_P(ClipboardForms, AreTheOnesBothProgramsOffer) {
    const TCopyFormsCase& c = GetParam();
    Place(c.Windows1252, 30);
    for (const TCopyForm& form : c.Forms) {
        const ProgramRun read = PasteClipboard(form.Target);
        if (form.Served) {
            EXPECT_EQ(read.Exit, 0) << form.Target << ": " << read.Err;
            EXPECT_EQ(read.Out, *form.Served) << form.Target;
        } else {
            EXPECT_NE(read.Exit, 0) << form.Target << " gave " << read.Out;
        }
    }
    EXPECT_EQ(TargetList(PasteClipboard("TARGETS").Out), c.Targets);
}

INSTANTIATE_TEST_SUITE_P(Fields, ClipboardForms, ::testing::ValuesIn(CopyFormsCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ClipboardOnX, ClearedAtTheDeadline) {
    Place("pw-short", 1);
    EXPECT_EQ(PasteClipboard("UTF8_STRING").Out, "pw-short");
    EXPECT_TRUE(ClipboardEmptiesWithin(std::chrono::seconds(20)));
}

TEST_F(ClipboardOnX, WhatWasCopiedMeanwhileStays) {
    Place("pw-first", 1);
    CopyElsewhere("copied elsewhere");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(PasteClipboard("UTF8_STRING").Out, "copied elsewhere");
    // A second copy of ours after the other one is served and cleared again.
    Place("pw-second", 1);
    EXPECT_EQ(PasteClipboard("UTF8_STRING").Out, "pw-second");
    EXPECT_TRUE(ClipboardEmptiesWithin(std::chrono::seconds(20)));
}

} // namespace
