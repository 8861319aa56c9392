/*
 * Implements a list box's calls on top of the ListWidget that stands behind the control's handle.
 * Each method looks the widget up again through ListOf, so a call made while there is no such
 * widget does nothing or returns its failure value. Text enters and leaves as Windows-1252 bytes
 * and is kept as Qt strings in the rows.
 */
#include "list_box.h"

#include <algorithm>
#include <cstring>

#include "internal/control_widgets.h"
#include "internal/text_1252.h"

namespace {

ListWidget* ListOf(const TWindow& window) {
    return dynamic_cast<ListWidget*>(window.GetHandle());
}

// With no buffer or no room it returns the full length, so a caller can measure first. Otherwise
// it cuts: "abcdef" with size 4 stores "abc" and a terminator and returns 3. Text with a character
// outside the set counts as empty.
int CopyText(const QString& text, char* buffer, int size) {
    const std::string bytes = ToWindows1252(text).value_or(std::string());
    if (buffer == nullptr || size <= 0) {
        return static_cast<int>(bytes.size());
    }
    const int count = std::min<int>(static_cast<int>(bytes.size()), size - 1);
    std::memcpy(buffer, bytes.data(), static_cast<std::size_t>(count));
    buffer[count] = '\0';
    return count;
}

} // namespace

void TListBox::ClearList() {
    if (ListWidget* list = ListOf(*this)) {
        list->SelectRow(-1);
        list->clear();
    }
}

void TListBox::WipeList() {
    if (ListWidget* list = ListOf(*this)) {
        for (int row = 0; row < list->count(); ++row) {
            // The item's own string: a copy shares its characters, and the
            // write goes to them in place (a write through the copy's
            // non-const data would make it a copy of its own first).
            const QString text = list->item(row)->data(Qt::DisplayRole).toString();
            auto* characters = const_cast<QChar*>(text.constData());
            std::fill(characters, characters + text.size(), QChar(u'\0'));
        }
    }
    // Comes last: clearing deletes the items, and with them the way to reach their characters.
    ClearList();
}

void TListBox::Show(bool shown) {
    if (ListWidget* list = ListOf(*this)) {
        list->setVisible(shown);
    }
}

int TListBox::AddString(const char* text) {
    ListWidget* list = ListOf(*this);
    if (list == nullptr) {
        return LB_ERR;
    }
    // A null text still adds a row, an empty one, so the caller's row numbers keep step with its
    // own data.
    list->addItem(FromWindows1252(text != nullptr ? text : ""));
    return list->count() - 1;
}

int TListBox::GetCount() const {
    const ListWidget* list = ListOf(*this);
    return list != nullptr ? list->count() : 0;
}

int TListBox::GetSelIndex() const {
    const ListWidget* list = ListOf(*this);
    return list != nullptr ? list->SelectedRow() : -1;
}

int TListBox::SetSelIndex(int index) {
    ListWidget* list = ListOf(*this);
    if (list == nullptr) {
        return LB_ERR;
    }
    list->SelectRow(index);
    // The widget is asked afterwards, since it decides whether the index selected anything.
    return list->SelectedRow() >= 0 ? index : LB_ERR;
}

int TListBox::GetSelString(char* buffer, int size) const {
    // With nothing selected the index is -1, which GetString turns into an empty string and -1.
    return GetString(buffer, size, GetSelIndex());
}

int TListBox::GetString(char* buffer, int size, int index) const {
    const ListWidget* list = ListOf(*this);
    if (list == nullptr || index < 0 || index >= list->count()) {
        if (buffer != nullptr && size > 0) {
            buffer[0] = '\0';
        }
        return -1;
    }
    return CopyText(list->item(index)->text(), buffer, size);
}
