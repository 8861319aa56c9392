/*
 * Searches through a finder supplied by the caller. Both buttons go through Look, which stores the
 * edit's text in Wanted, calls the finder with a direction and then shows or clears the result
 * line.
 */
#include "find_dialog.h"

#include <utility>

#include "control.h"
#include "edit.h"

std::string NothingFoundSentence(std::string_view text) {
    return "Nothing found: no account name, user name or note holds \"" + std::string(text) + "\".";
}

TFindDialog::TFindDialog(TWindow* parent, std::string text, TFinder find)
    : TDialog(parent, "DIALOG_FIND"), TextEdit(new TEdit(this, IDC_FIND_TEXT, FindTextSize)),
      Result(new TControl(this, IDC_FIND_RESULT)), Wanted(std::move(text)), Find(std::move(find)) {}

TFindDialog::~TFindDialog() {
    delete TextEdit;
    delete Result;
}

void TFindDialog::WindowReady() {
    TDialog::WindowReady();
    TextEdit->SetWindowText(Wanted.c_str());
}

void TFindDialog::Look(bool forward) {
    char text[FindTextSize];
    TextEdit->GetWindowText(text, sizeof text);
    Wanted = text;
    // An empty text would stand in every entry: nothing to look for yet.
    const bool found = Wanted.empty() || Find(Wanted, forward);
    // The temporary sentence lives until the end of this statement, so its c_str() stays valid for
    // the call. A hit or an empty text clears an earlier message.
    Result->SetWindowText(found ? "" : NothingFoundSentence(Wanted).c_str());
    TextEdit->SetFocus();
}

void TFindDialog::FindNext() {
    Look(true);
}

void TFindDialog::FindPrevious() {
    Look(false);
}

const TResponseTable TFindDialog::Responses{
    &TDialog::Responses,
    {
        EvCommand(IDC_FIND_NEXT, &TFindDialog::FindNext),
        EvCommand(IDC_FIND_PREVIOUS, &TFindDialog::FindPrevious),
    }};
