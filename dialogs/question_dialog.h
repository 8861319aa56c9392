#pragma once
// A question whose answers are a template's buttons, not a message box's
// Yes and No (Merge, Not Now ...): the text, given by the caller, stands in
// control 403; Execute returns the ID of the button pressed, IDCANCEL for
// Escape and the close button.

#include "dialog.h"

#include <string>

class TControl;

class TQuestionDialog : public TDialog {
public:
    TQuestionDialog(TWindow* parent, const char* templateName, std::string question);
    ~TQuestionDialog() override;

    TControl* Question; // 403

    void WindowReady() override;

private:
    std::string Text;
};
