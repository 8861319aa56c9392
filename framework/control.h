#pragma once
// TControl: the object for one control of a dialog, bound by control ID when
// its dialog's window is created.

#include "window.h"

class TControl : public TWindow {
public:
    TControl(TWindow* parent, int resourceId);
    int GetId() const { return Attr.Id; }

    // For the framework: called once the control's widget exists.
    virtual void ControlReady() {}
};
