/*
 * Turns a dialog window's Enter, Escape and close button into callbacks to its owner, and passes
 * notifications up from its controls. A control carries its ID as a dynamic Qt property; a
 * notification climbs the parent chain to the nearest dialog widget and goes out through the
 * Command callback. Application focus changes redraw which button looks default, by the same rule
 * that Enter follows. After Detach the callbacks are empty and later events are dropped.
 */
#include "internal/dialog_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <utility>

#include "internal/accessibility.h"
#include "internal/insertion_check.h"
#include "window_constants.h"

namespace {

constexpr const char* ControlIdProperty = "wardlockControlId";

} // namespace

DialogWidget::DialogWidget(TDialog* owner, TDialogEvents events, QWidget* parent,
                           Qt::WindowFlags flags)
    : QWidget(parent, flags), OwnerDialog(owner), Events(std::move(events)) {
    InstallAccessibility();
    FocusConnection = connect(qApp, &QApplication::focusChanged, this,
                              [this](QWidget*, QWidget*) { UpdateDefaultLook(); });
}

// Cut before the base destructor runs: destroying the child widgets can move the focus, and the
// lambda would then run on a half-destroyed dialog.
DialogWidget::~DialogWidget() {
    disconnect(FocusConnection);
}

// A focused button counts only if this is its nearest dialog, so a button in a nested dialog does
// not take over Enter here.
QPushButton* DialogWidget::CurrentDefault() const {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    if (focused != nullptr && DialogOf(focused) == this) {
        return focused;
    }
    return TemplateDefault;
}

void DialogWidget::UpdateDefaultLook() {
    QPushButton* current = CurrentDefault();
    // Controls are the dialog's direct children; windows it owns (message
    // boxes) are not looked into.
    for (QPushButton* button : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->isDefault() != (button == current)) {
            button->setDefault(button == current);
        }
    }
}

void DialogWidget::Notify(int id, unsigned code) {
    if (Events.Command) {
        Events.Command(id, code);
    }
}

void DialogWidget::keyPressEvent(QKeyEvent* event) {
    // The keypad's Enter carries KeypadModifier, which would otherwise fail the test for no
    // modifiers.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        QPushButton* button = CurrentDefault();
        if (button == nullptr) {
            Notify(IDOK, BN_CLICKED);
        } else if (button->isEnabled()) {
            Notify(ControlIdOf(button), BN_CLICKED);
        } else {
            // A disabled default button beeps and sends nothing; it does not fall back to IDOK.
            Beep();
        }
        return;
    }
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        event->accept();
        Notify(IDCANCEL, BN_CLICKED);
        return;
    }
    QWidget::keyPressEvent(event);
}

void DialogWidget::closeEvent(QCloseEvent* event) {
    // The dialog decides; the widget never closes on its own.
    event->ignore();
    if (Events.Close) {
        Events.Close();
    }
}

// The search starts at the parent, so a dialog widget passed in yields the dialog around it, not
// itself.
DialogWidget* DialogOf(const QWidget* control) {
    for (QWidget* widget = control != nullptr ? control->parentWidget() : nullptr;
         widget != nullptr; widget = widget->parentWidget()) {
        if (auto* dialog = dynamic_cast<DialogWidget*>(widget)) {
            return dialog;
        }
    }
    return nullptr;
}

void NotifyDialog(const QWidget* control, unsigned code) {
    if (DialogWidget* dialog = DialogOf(control)) {
        dialog->Notify(ControlIdOf(control), code);
    }
}

int ControlIdOf(const QWidget* widget) {
    return widget != nullptr ? widget->property(ControlIdProperty).toInt() : 0;
}

void SetControlId(QWidget* widget, int id) {
    widget->setProperty(ControlIdProperty, id);
}

QWidget* FindControl(const QWidget* dialog, int id) {
    if (dialog == nullptr) {
        return nullptr;
    }
    for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (ControlIdOf(child) == id) {
            return child;
        }
    }
    return nullptr;
}
