// The secret edit's word moves held against the plain line edit beside it:
// from every position of each text, Ctrl+Right and Ctrl+Left must land where
// QLineEdit's own land, so the two edits of one dialog move alike.

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <gtest/gtest.h>
#include <string>

#include "secret_line.h"
#include "windows_1252_table.h"

namespace {

// The texts are Windows-1252 bytes, as the edit holds them.
const char* const Texts[] = {
    "ab cd",      "ab  cd",         "  lead",         "trail  ",           "a.b",
    "a..b c",     "foo-bar baz",    "x,y;z",          "mail@host.example", "(a) [b]",
    "a\tb",       "one/two\\three", "\xE9t\xE9 \xFC", "50% off!",          "a_b c",
    "C++ and C#", "it's done",      "'quoted' word",  "\xA0nbsp\xA0",      "...",
};

QString Shown(const std::string& bytes) {
    QString shown;
    for (const unsigned char b : bytes) {
        shown.append(QChar(static_cast<char16_t>(Windows1252ToCodePoint(b))));
    }
    return shown;
}

TEST(SecretLineWords, MoveAsThePlainLineEditDoes) {
    int argc = 1;
    char name[] = "secret_line_words";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    for (const char* text : Texts) {
        SecretLine line(false);
        line.SetText(text);
        QLineEdit plain(Shown(text));
        for (int from = 0; from <= line.Length(); ++from) {
            plain.setCursorPosition(from);
            plain.cursorWordForward(false);
            EXPECT_EQ(line.NextWordStart(from), plain.cursorPosition())
                << "Ctrl+Right in \"" << text << "\" from " << from;
            plain.setCursorPosition(from);
            plain.cursorWordBackward(false);
            EXPECT_EQ(line.PreviousWordStart(from), plain.cursorPosition())
                << "Ctrl+Left in \"" << text << "\" from " << from;
        }
    }
}

} // namespace
