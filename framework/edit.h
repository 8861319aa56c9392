#pragma once
// TEdit: an edit control of a dialog. A text length n (n > 0) lets the user
// type at most n - 1 bytes; a multi-line edit hands out its line breaks as
// CR LF and counts each as two bytes. Characters that Windows-1252 cannot
// hold are refused. Password style, multi-line and Enter-as-new-line come
// from the template (ES_PASSWORD, ES_MULTILINE, ES_WANTRETURN). A password
// edit, and any control of the template class SecretEdit, keeps its text
// out of the toolkit's strings in a locked buffer that is wiped (at most 255
// bytes); every operation here works on it the same way.

#include "control.h"

#include <functional>
#include <span>

class TEdit : public TControl {
public:
    TEdit(TWindow* parent, int resourceId, unsigned textLength = 0);

    // Selects all text and deletes it.
    void Clear();
    // Limits typing to maxBytes bytes (0: the system's limit).
    void LimitText(unsigned maxBytes);

    // A source of new text (a new password): it fills the span with at most
    // its size - 1 bytes and a terminator, or says false when it has none.
    using TTextSource = std::function<bool(std::span<char>)>;
    // A secret edit offers "Generate" in its context menu and on Ctrl+G:
    // the source's text takes the place of the edit's, shown as typed text
    // is. Given before the dialog runs.
    void SetGenerator(TTextSource source);

    void ControlReady() override;

private:
    unsigned TextLength;
    TTextSource Generator;
};
