#pragma once
// The widget of a TDialog. It holds the dialog keyboard rules of the old
// window system: Enter sends the default command (the focused push button,
// else the default push button, else IDOK), Escape sends IDCANCEL, and the
// title bar's close button is WM_CLOSE.

#include <QWidget>
#include <functional>

class QPushButton;
class TDialog;

// What the widget tells the dialog that owns it; it knows the dialog by these
// alone, so that it stands below the public classes.
struct TDialogEvents {
    // A command or notification (WM_COMMAND).
    std::function<void(int id, unsigned code)> Command;
    // The title bar's close button (WM_CLOSE).
    std::function<void()> Close;
};

class DialogWidget : public QWidget {
public:
    DialogWidget(TDialog* owner, TDialogEvents events, QWidget* parent, Qt::WindowFlags flags);
    ~DialogWidget() override;

    TDialog* Owner() const { return OwnerDialog; }
    void Detach() {
        OwnerDialog = nullptr;
        Events = {};
    }
    // The template's default push button, if it has one.
    void SetTemplateDefault(QPushButton* button) { TemplateDefault = button; }
    // The button that Enter would press now, or nullptr.
    QPushButton* CurrentDefault() const;
    // Sends a command or notification to the dialog.
    void Notify(int id, unsigned code);
    // Shows the focused push button as the default one, as the old system did.
    void UpdateDefaultLook();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TDialog* OwnerDialog;
    TDialogEvents Events;
    QPushButton* TemplateDefault = nullptr;
    QMetaObject::Connection FocusConnection;
};

// The dialog widget that holds a control widget, or nullptr.
DialogWidget* DialogOf(const QWidget* control);
// Sends a notification from a control to its dialog.
void NotifyDialog(const QWidget* control, unsigned code);

// The control ID that a template gave a widget; 0 when it has none.
int ControlIdOf(const QWidget* widget);
void SetControlId(QWidget* widget, int id);
// The control with this ID inside a dialog widget, or nullptr.
QWidget* FindControl(const QWidget* dialog, int id);
