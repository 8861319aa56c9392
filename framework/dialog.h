#pragma once
// TDialog: a window built from a dialog template. Run modally with Execute,
// which returns the result it ended with (IDOK, IDCANCEL or EndDialog's); or
// created modeless as a frame's client. Control objects made with this dialog
// as their parent are bound by ID to the template's controls when the window
// is created; WindowReady then runs.

#include "resource_types.h"
#include "window.h"

class QEventLoop;
class QWidget;

class TDialog : public TWindow {
public:
    // The template is looked up by name among the program's resources.
    TDialog(TWindow* parent, const char* templateName);
    TDialog(TWindow* parent, const TDialogTemplate& dialogTemplate);
    ~TDialog() override;

    // Modal: shows the dialog, runs a nested message loop until it ends and
    // destroys the window. -1 when the dialog could not be created.
    int Execute();
    // Modeless: creates the window (as a child of the parent's window when the
    // template has WS_CHILD) and shows it.
    bool Create();

    // Ends the dialog with this result without asking MayClose. A modeless
    // top-level dialog only hides; a frame's client stays as it is.
    void EndDialog(int result);
    // Asks MayClose; when it agrees, ends the dialog with this result.
    void CloseWindow(int result = IDOK);
    bool IsModal() const { return Modal; }

    const TDialogTemplate& GetTemplate() const { return *Template; }

    // A modal dialog that a close request (a signal, the session's end) ends
    // with IDCANCEL at once instead of waiting for it: the one that stands
    // for the whole program, as a locked window's password dialog does.
    bool EndsOnCloseRequest = false;
    // Shown centred over its owner's window rather than at the template's place.
    bool CentredOverOwner = false;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // For the framework: builds the window inside parentWidget (nullptr: a
    // top-level window).
    bool CreateWindow(QWidget* parentWidget);

protected:
    // IDOK: asks MayClose, then ends with IDOK.
    void CmOk();
    // IDCANCEL: ends with IDCANCEL without asking. A modeless client dialog
    // has nothing to end, so it ignores Cancel and Escape.
    void CmCancel();
    // WM_CLOSE (the title bar's close button) is Cancel, as in the old system.
    void EvClose() override;

private:
    const TDialogTemplate* Template;
    bool Modal = false;
    bool Ending = false;
    int Result = 0;
    QEventLoop* Loop = nullptr;
};
