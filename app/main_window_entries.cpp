// Add, Remove and Edit: each changes PassList, rebuilds the list, sets the
// selection and marks the run as changed.

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "add_edit_dialog.h"
#include "application.h"
#include "dirty_flag.h"
#include "list_box.h"
#include "main_window.h"
#include "menu.h"
#include "pass_list.h"
#include "window_clipboard.h"
#include "wipe_guard.h"

namespace {

// The selected row when it shows an entry, else -1.
int SelectedEntry(const TListBox& list) {
    const int row = list.GetSelIndex();
    return row >= 0 && static_cast<std::size_t>(row) < PassList.Count() ? row : -1;
}

} // namespace

void TMainWindow::AddEntry() {
    auto dialog =
        std::make_unique<TAddEditDialog>(this, Frame(), "DIALOG_ADDEDIT", TAddEditDialog::AddMode);
    if (dialog->Execute() != IDOK) {
        return;
    }
    TPassListEntry entry;
    WipeGuard entryGuard(entry);
    CopyEntryTexts(dialog->Entry, entry);
    std::optional<std::size_t> position;
    try {
        position = PassList.Insert(entry);
    } catch (const std::bad_alloc&) {
        // The list is as it was; the user may save what is there.
        MessageBox("Out of memory at AddEntry", nullptr, MB_OK);
        return;
    }
    if (!position) {
        return;
    }
    RefreshList();
    ListBox->SetSelIndex(static_cast<int>(*position));
    DirtyFlag = 1;
}

void TMainWindow::RemoveEntry() {
    const int row = SelectedEntry(*ListBox);
    if (row < 0) {
        return;
    }
    const int rows = ListBox->GetCount();
    if (IsChecked(CM_CONFIRM_REMOVE)) {
        char name[TPassListEntry::AccountWidth];
        ListBox->GetSelString(name, sizeof name);
        const std::string question =
            std::string("Are you sure you want to remove \"") + name + "\"?";
        if (MessageBox(question.c_str(), "Remove", MB_YESNO | MB_ICONQUESTION) != IDYES) {
            return;
        }
    }
    PassList.RemoveAt(static_cast<std::size_t>(row));
    RefreshList();
    ListBox->SetSelIndex(row == rows - 1 ? row - 1 : row);
    DirtyFlag = 1;
}

void TMainWindow::EditEntry() {
    const int row = SelectedEntry(*ListBox);
    if (row < 0) {
        return;
    }
    TPassListEntry entry;
    WipeGuard entryGuard(entry);
    CopyEntryTexts(PassList.EntryAt(static_cast<std::size_t>(row)), entry);
    auto dialog = std::make_unique<TAddEditDialog>(this, Frame(), "DIALOG_ADDEDIT",
                                                   TAddEditDialog::EditMode, entry);
    if (dialog->Execute() != IDOK) {
        return;
    }
    CopyEntryTexts(dialog->Entry, entry);
    PassList.Replace(static_cast<std::size_t>(row), entry);
    RefreshList();
    ListBox->SetSelIndex(row); // the same row number, even when a new name moved the entry
    DirtyFlag = 1;
}

void TMainWindow::CopyField(bool password) {
    const int row = SelectedEntry(*ListBox);
    if (row < 0) {
        return;
    }
    const TPassListEntry& entry = PassList.EntryAt(static_cast<std::size_t>(row));
    const std::string note = std::string(password ? "Password" : "User name") + " of \"" +
                             std::string(FieldText(entry.account)) +
                             "\" copied; the clipboard is cleared in " +
                             std::to_string(ClipboardClearSeconds) + " seconds.";
    // Gone with the copy: cleared, or replaced by another.
    const std::weak_ptr<int> holder = CopyNoteHolder;
    CopySecretToClipboard(password ? FieldText(entry.password) : FieldText(entry.username),
                          [this, holder, note] {
                              if (!holder.expired()) {
                                  ListBox->HideNote(note.c_str());
                              }
                          });
    ListBox->ShowNote(note.c_str(), ClipboardClearSeconds);
}

void TMainWindow::CopyUserName() {
    CopyField(false);
}

void TMainWindow::CopyPassword() {
    CopyField(true);
}
