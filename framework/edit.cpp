#include "edit.h"

#include <QTextCursor>

#include "internal/control_widgets.h"
#include "internal/secret_edit.h"

TEdit::TEdit(TWindow* parent, int resourceId, unsigned textLength)
    : TControl(parent, resourceId), TextLength(textLength) {}

void TEdit::ControlReady() {
    if (TextLength > 0) {
        LimitText(TextLength - 1);
    }
}

void TEdit::LimitText(unsigned maxBytes) {
    if (auto* line = dynamic_cast<LineEdit*>(GetHandle())) {
        line->SetByteLimit(static_cast<int>(maxBytes));
    } else if (auto* secret = dynamic_cast<SecretEdit*>(GetHandle())) {
        secret->SetByteLimit(static_cast<int>(maxBytes));
    } else if (auto* notes = dynamic_cast<NotesEdit*>(GetHandle())) {
        notes->SetByteLimit(static_cast<int>(maxBytes));
    }
}

void TEdit::Clear() {
    if (auto* line = dynamic_cast<LineEdit*>(GetHandle())) {
        // Emptied without leaving the old text in the undo history.
        line->setText(QString());
    } else if (auto* secret = dynamic_cast<SecretEdit*>(GetHandle())) {
        secret->Clear();
    } else if (auto* notes = dynamic_cast<NotesEdit*>(GetHandle())) {
        notes->selectAll();
        notes->textCursor().removeSelectedText();
    }
}
