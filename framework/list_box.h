#pragma once
// TListBox: a single-selection list box of a dialog. Rows stand in the order
// they are added; the user can move the selection but never clear it. With
// LBS_NOTIFY it reports LBN_SELCHANGE and LBN_DBLCLK to its dialog.

#include "control.h"

class TListBox : public TControl {
public:
    TListBox(TWindow* parent, int resourceId) : TControl(parent, resourceId) {}

    void ClearList();
    // ClearList, each row's text first written over where the list keeps it:
    // for rows that must not stay in memory once they are gone.
    void WipeList();
    // Hidden, the list shows nothing and takes no input.
    void Show(bool shown);
    // Appends a row; returns its index, or LB_ERR.
    int AddString(const char* text);
    int GetCount() const;
    // The selected row, or -1 when none is selected.
    int GetSelIndex() const;
    // Selects a row; -1 or an index past the end selects nothing. Returns the
    // index, or LB_ERR when nothing is selected.
    int SetSelIndex(int index);
    // Copies the selected row's text into buffer (at most size - 1 bytes and a
    // terminator); returns its length, or -1 when no row is selected.
    int GetSelString(char* buffer, int size) const;
    // The text of one row, as GetSelString; -1 when the index is out of range.
    int GetString(char* buffer, int size, int index) const;
};
