#pragma once
// A main window whose fill of a large pass.dat stops at its start, in an
// event loop of its own, until a step of the user's lets it go on
// (PausedFill->quit()): the window stands as it does while the entries are
// unsealed, and the driver's steps can look at it.

#include <QEventLoop>

#include "main_window.h"
#include "my_app.h"

// The loop the fill waits in; nullptr while no fill waits.
inline QEventLoop* PausedFill = nullptr;

class PausedFillWindow : public TMainWindow {
protected:
    DataFileResult LoadDataFile() override {
        QEventLoop loop;
        PausedFill = &loop;
        loop.exec();
        PausedFill = nullptr;
        return TMainWindow::LoadDataFile();
    }
};

class PausedFillApp : public TMyApp {
protected:
    TMainWindow* MakeMainWindow() override { return new PausedFillWindow; }
};
