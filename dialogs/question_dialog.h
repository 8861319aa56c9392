#pragma once
// A question whose answers are a template's buttons, not a message box's
// Yes and No (Merge, Not Now ...): the text, given by the caller, stands in
// IDC_QUESTION; Execute returns the ID of the button pressed, IDCANCEL for
// Escape and the close button.

#include "dialog.h"

#include <string>

class TControl;

// Controls of a question's template (DIALOG_CONFLICT_COPY), beside its buttons.
enum TQuestionControl : int {
    IDC_QUESTION = 403,
};

class TQuestionDialog : public TDialog {
public:
    TQuestionDialog(TWindow* parent, const char* templateName, std::string question);
    ~TQuestionDialog() override;

    TControl* Question;

    void WindowReady() override;

private:
    std::string Text;
};
