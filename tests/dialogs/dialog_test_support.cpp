/*
 * Checks that a password buffer holds nothing but zeros, and builds the expected validation
 * message box, where an empty caption selects the default one.
 */
#include "dialog_test_support.h"

#include <vector>

#include "message_box.h"

bool IsWiped(const SecretBuffer<MasterPasswordSize>& buffer) {
    for (char c : buffer.Span()) {
        if (c != '\0') {
            return false;
        }
    }
    return true;
}

TExpectedMessageBox PlainBox(const std::string& text, const std::string& caption) {
    return {.Caption = caption.empty() ? DefaultMessageBoxCaption : caption,
            .Text = text,
            .Buttons = {"OK"},
            .IconType = 0u};
}
