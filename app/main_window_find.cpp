// Edit > Find, F3 and Shift+F3: the next entry whose account name, user name
// or notes hold a text, selected in the list.

#include <cstddef>
#include <string>
#include <string_view>

#include "entry_search.h"
#include "find_dialog.h"
#include "list_box.h"
#include "main_window.h"
#include "pass_list.h"

namespace {

// How long F3's "nothing found" stays beside the list.
constexpr int NothingFoundSeconds = 4;

} // namespace

bool TMainWindow::FindEntry(std::string_view text, bool forward) {
    const std::size_t count = PassList.Count();
    if (count == 0) {
        return false;
    }
    const int selected = ListBox->GetSelIndex();
    // From the row after the selection (before it, going back), round the
    // end, the selected row itself last.
    std::size_t row =
        selected >= 0 ? static_cast<std::size_t>(selected) : (forward ? count - 1 : 0);
    for (std::size_t step = 0; step < count; ++step) {
        row = forward ? (row + 1) % count : (row + count - 1) % count;
        if (EntryHolds(PassList.EntryAt(row), text)) {
            ListBox->SetSelIndex(static_cast<int>(row));
            return true;
        }
    }
    return false;
}

void TMainWindow::FindCommand() {
    TFindDialog dialog(this, FindText, [this](std::string_view text, bool forward) {
        FindText = std::string(text);
        return FindEntry(text, forward);
    });
    dialog.Execute();
    ListBox->SetFocus();
}

void TMainWindow::FindAgain(bool forward) {
    if (FindText.empty()) {
        FindCommand();
        return;
    }
    if (!FindEntry(FindText, forward)) {
        ListBox->ShowNote(NothingFoundSentence(FindText).c_str(), NothingFoundSeconds);
    }
}

void TMainWindow::FindNextCommand() {
    FindAgain(true);
}

void TMainWindow::FindPreviousCommand() {
    FindAgain(false);
}
