/*
 * Turns a dialog template into a live window and runs it, modally or not. CreateWindow builds the
 * widget, places it, binds the child control objects by ID, sets the focus and lets WindowReady
 * finish. Execute wraps that in a nested event loop, which EndDialog leaves after storing the
 * result; the widget is destroyed only when the loop has returned. Commands and the close button
 * come in through the response table, where OK passes MayClose and Cancel does not.
 */
#include "dialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "application.h"
#include "control.h"
#include "framework_access.h"
#include "internal/dialog_units.h"
#include "internal/dialog_widget.h"
#include "internal/modal_tracker.h"
#include "internal/qt_application.h"
#include "internal/template_builder.h"
#include "internal/text_1252.h"
#include "internal/window_manager_hints.h"
#include "resources.h"

namespace {

const TDialogTemplate* TemplateNamed(const char* name) {
    const TDialogTemplate* found = FindDialogTemplate(name != nullptr ? name : "");
    if (found == nullptr) {
        // The null template is kept; CreateWindow then fails, and Execute returns -1.
        std::fprintf(stderr, "wardlock: no dialog template named %s\n",
                     name != nullptr ? name : "(none)");
    }
    return found;
}

// The frame that the window manager will put around a window: that of a
// window it has framed already, else a title bar and a thin border.
QMargins ExpectedFrame(const QWidget& widget) {
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &widget && window->isVisible() &&
            window->frameGeometry() != window->geometry()) {
            const QRect frame = window->frameGeometry();
            const QRect inner = window->geometry();
            // Each margin is the gap between the outer and inner edge: a frame that starts at x
            // 100 around contents at x 104 gives a left margin of 4.
            return {inner.left() - frame.left(), inner.top() - frame.top(),
                    frame.right() - inner.right(), frame.bottom() - inner.bottom()};
        }
    }
    const int title = widget.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &widget);
    // A style with a title bar of 20 pixels gives a top margin of 24.
    return {4, title + 4, 4, 4};
}

// The nearest position to `wanted` at which the window, framed, lies on its
// screen's available area (a large scale factor on a small screen would put
// a dialog partly past the edge); its top-left first when it cannot fit.
QPoint OnScreen(const QWidget& widget, QPoint wanted) {
    QScreen* screen = QGuiApplication::screenAt(wanted);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return wanted;
    }
    // A window's position is that of its frame.
    const QRect area = screen->availableGeometry();
    const QSize framed = widget.size().grownBy(ExpectedFrame(widget));
    // QRect::right() is the last pixel inside, hence the + 1. On an area from 0 to 1919, a framed
    // width of 400 gives 1520, so a wanted x of 1700 becomes 1520. A framed width of 2000 gives
    // -80, and the outer max puts the window at 0.
    const int right = area.right() + 1 - framed.width();
    const int bottom = area.bottom() + 1 - framed.height();
    return {std::max(area.left(), std::min(wanted.x(), right)),
            std::max(area.top(), std::min(wanted.y(), bottom))};
}

// The old system placed a dialog by its template position, relative to its
// owner's client area, or to the screen when it had none.
void PlaceDialog(QWidget& widget, const TDialogTemplate& dialogTemplate, QWidget* owner) {
    // Only the position is converted here, so the size is passed as zero.
    const TPixelRect rect =
        DialogUnitsToPixels(BaseUnitsOf(widget.font()), dialogTemplate.X, dialogTemplate.Y, 0, 0);
    QPoint origin;
    if (owner != nullptr) {
        origin = owner->mapToGlobal(QPoint(0, 0));
    } else if (QScreen* screen = QApplication::primaryScreen()) {
        origin = screen->availableGeometry().topLeft();
    }
    widget.move(OnScreen(widget, origin + QPoint(rect.X, rect.Y)));
}

void DestroyDialogWidget(QWidget* widget) {
    // A null widget fails the cast, so a dialog whose window was never made can be destroyed too.
    if (auto* dialogWidget = dynamic_cast<DialogWidget*>(widget)) {
        dialogWidget->Detach();
        delete dialogWidget;
    }
}

} // namespace

TDialog::TDialog(TWindow* parent, const char* templateName)
    : TWindow(parent), Template(TemplateNamed(templateName)) {}

TDialog::TDialog(TWindow* parent, const TDialogTemplate& dialogTemplate)
    : TWindow(parent), Template(&dialogTemplate) {}

TDialog::~TDialog() {
    DestroyDialogWidget(GetHandle());
}

bool TDialog::CreateWindow(QWidget* parentWidget) {
    EnsureQtApplication();
    if (GetHandle() != nullptr) {
        return true;
    }
    if (Template == nullptr) {
        return false;
    }
    const bool child = (Template->Style & WS_CHILD) != 0;
    Qt::WindowFlags flags = Qt::Widget;
    if (!child) {
        // CustomizeWindowHint turns off Qt's default title bar buttons, so a template without
        // WS_SYSMENU gets no close button.
        flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (Template->Style & WS_SYSMENU) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        }
    }
    TDialogEvents events{[this](int id, unsigned code) { DispatchCommand(id, code); },
                         [this] { SendMessage(WM_CLOSE); }};
    auto* widget = new DialogWidget(this, std::move(events), parentWidget, flags);
    BuildDialog(*widget, *Template);
    TFrameworkAccess::SetHandle(*this, widget);
    if (!child) {
        PlaceDialog(*widget, *Template, parentWidget);
    }

    for (TWindow* childWindow : TFrameworkAccess::Children(*this)) {
        // Children that are not controls have no ID in the template and are passed over.
        auto* control = dynamic_cast<TControl*>(childWindow);
        if (control == nullptr) {
            continue;
        }
        QWidget* controlWidget = FindControl(widget, control->GetId());
        if (controlWidget == nullptr) {
            std::fprintf(stderr, "wardlock: template %s has no control %d\n", Template->Name,
                         control->GetId());
            // A control object without a counterpart stays unbound, and the dialog still opens.
            continue;
        }
        TFrameworkAccess::SetHandle(*control, controlWidget);
        // Called after SetHandle, because ControlReady works on the widget: TEdit sets its length
        // limit there.
        control->ControlReady();
    }

    // The first tab stop has the focus unless WindowReady moves it.
    for (const TControlTemplate& control : Template->Controls) {
        QWidget* controlWidget = FindControl(widget, control.Id);
        if ((control.Style & WS_TABSTOP) && controlWidget != nullptr &&
            controlWidget->isEnabled() && controlWidget->focusPolicy() & Qt::TabFocus) {
            controlWidget->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    widget->UpdateDefaultLook();
    // Runs last, with the controls bound and the focus set, so it may change either. It may also
    // end the dialog, which Execute checks for.
    WindowReady();
    return true;
}

int TDialog::Execute() {
    Ending = false;
    // The result if the loop ends without EndDialog.
    Result = IDCANCEL;
    QWidget* owner = nullptr;
    if (GetParent() != nullptr && GetParent()->GetHandle() != nullptr) {
        // The owner is the whole top-level window, even when the parent is a widget inside one.
        owner = GetParent()->GetHandle()->window();
    }
    // Set before CreateWindow, so that an EndDialog called from WindowReady is recorded in Ending
    // and not taken for that of a modeless dialog.
    Modal = true;
    if (!CreateWindow(owner)) {
        Modal = false;
        return -1;
    }
    QWidget* widget = GetHandle();
    // A dialog ended during its creation is never shown; its result is returned directly.
    if (!Ending) {
        widget->setWindowModality(Qt::ApplicationModal);
        SetWindowManagerHints(*widget, Template->Style);
        widget->show();
        widget->activateWindow();
        QEventLoop loop;
        Loop = &loop;
        ModalTracker::Enter();
        loop.exec(QEventLoop::DialogExec);
        ModalTracker::Leave();
        Loop = nullptr;
    }
    Modal = false;
    DestroyDialogWidget(GetHandle());
    // Comes after Leave and after the widget is gone, so the hook finds the lower depth, and the
    // next modal window, if there is one, on top.
    ModalTracker::Ended();
    return Result;
}

bool TDialog::Create() {
    QWidget* parentWidget = nullptr;
    if (GetParent() != nullptr) {
        parentWidget = GetParent()->GetHandle();
    }
    if (!CreateWindow(parentWidget)) {
        return false;
    }
    if ((Template->Style & WS_CHILD) == 0) {
        SetWindowManagerHints(*GetHandle(), Template->Style);
    }
    GetHandle()->show();
    return true;
}

void TDialog::EndDialog(int result) {
    if (Modal) {
        // The first result stands: after OK, a cancel that arrives before Execute has returned
        // changes nothing.
        if (Ending) {
            return;
        }
        Ending = true;
        Result = result;
        if (GetHandle() != nullptr) {
            // Hidden at once, since the widget itself lives until Execute resumes.
            GetHandle()->hide();
        }
        // Loop is null when the dialog ends before its loop has started; Ending then tells Execute
        // to skip it.
        if (Loop != nullptr) {
            Loop->exit(0);
        }
        return;
    }
    Result = result;
    if (GetHandle() != nullptr && GetHandle()->isWindow()) {
        GetHandle()->hide();
    }
}

void TDialog::CloseWindow(int result) {
    if (MayClose()) {
        EndDialog(result);
    }
}

void TDialog::CmOk() {
    // The test leaves out a dialog embedded in a frame, so Enter there does not close anything.
    if (IsModal() || (GetHandle() != nullptr && GetHandle()->isWindow())) {
        CloseWindow(IDOK);
    }
}

void TDialog::CmCancel() {
    if (IsModal() || (GetHandle() != nullptr && GetHandle()->isWindow())) {
        EndDialog(IDCANCEL);
    }
}

void TDialog::EvClose() {
    // Sent as a command, so the close button takes the same route as a press of Cancel.
    DispatchCommand(IDCANCEL, BN_CLICKED);
}

const TResponseTable TDialog::Responses{&TWindow::Responses,
                                        {
                                            EvCommand(IDOK, &TDialog::CmOk),
                                            EvCommand(IDCANCEL, &TDialog::CmCancel),
                                        }};
