/*
 * Passes limits, clearing and a text generator on to the widget behind an edit control, keeping
 * those given before it exists.
 */
#include "edit.h"

#include "internal/edit_control.h"
#include "internal/secret_edit.h"

TEdit::TEdit(TWindow* parent, int resourceId, unsigned textLength)
    : TControl(parent, resourceId), TextLength(textLength) {}

void TEdit::ControlReady() {
    if (TextLength > 0) {
        // The length counts the terminator: 16 allows 15 bytes.
        LimitText(TextLength - 1);
    }
    // Other kinds of edit ignore the generator.
    if (auto* secret = dynamic_cast<SecretEdit*>(GetHandle()); secret != nullptr && Generator) {
        secret->SetGenerator(Generator);
    }
}

void TEdit::SetGenerator(TTextSource source) {
    Generator = std::move(source);
}

void TEdit::LimitText(unsigned maxBytes) {
    if (EditControl* edit = EditControlOf(GetHandle())) {
        edit->SetByteLimit(static_cast<int>(maxBytes));
    }
}

void TEdit::Clear() {
    if (EditControl* edit = EditControlOf(GetHandle())) {
        edit->ClearText();
    }
}
