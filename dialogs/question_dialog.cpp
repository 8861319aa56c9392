/*
 * Keeps its own copy of the question and puts it into the control once the window is ready; the
 * buttons are left to the template.
 */
#include "question_dialog.h"

#include <utility>

#include "control.h"

TQuestionDialog::TQuestionDialog(TWindow* parent, const char* templateName, std::string question)
    : TDialog(parent, templateName), Question(new TControl(this, IDC_QUESTION)),
      Text(std::move(question)) {}

TQuestionDialog::~TQuestionDialog() {
    delete Question;
}

void TQuestionDialog::WindowReady() {
    TDialog::WindowReady();
    Question->SetWindowText(Text.c_str());
}
