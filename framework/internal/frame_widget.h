#pragma once
// The widget of a TFrameWindow: a QMainWindow that turns its close button
// into the frame's close request and refuses to be maximized when the frame
// has no maximize box.

#include <QMainWindow>

class TFrameWindow;

class FrameWidget : public QMainWindow {
public:
    FrameWidget(TFrameWindow* owner, bool canMaximize);
    void Detach() { Owner = nullptr; }
    TFrameWindow* OwnerFrame() const { return Owner; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TFrameWindow* Owner;
    bool CanMaximize;
};
