#pragma once
// TButton: a push button of a dialog. Enable and disable it with EnableWindow;
// its clicks reach the dialog as commands (BN_CLICKED) with its ID.

#include "control.h"

class TButton : public TControl {
public:
    TButton(TWindow* parent, int resourceId) : TControl(parent, resourceId) {}
};
