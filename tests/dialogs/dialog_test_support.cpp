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

void ExpectPlainBox(const TSeenMessageBox& box, const std::string& text,
                    const std::string& caption) {
    EXPECT_EQ(box.Text, text);
    EXPECT_EQ(box.Caption, caption.empty() ? DefaultMessageBoxCaption : caption);
    EXPECT_EQ(box.Buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(box.IconType, 0u);
}
