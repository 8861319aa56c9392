#pragma once
// The widget of a message box: a QMessageBox whose buttons carry the old
// result IDs, and that refuses Escape and the close button when the old box
// had no Cancel (Yes/No), as the old system did; a Yes/No box whose default
// button is No takes them as No.

#include <QMessageBox>

class MessageBoxWidget : public QMessageBox {
public:
    MessageBoxWidget(QWidget* parent, unsigned type);
    // The ID of a button, 0 when it has none.
    static int ResultOf(const QAbstractButton* button);
    QAbstractButton* ButtonFor(int result) const;
    // The answer when the box is closed by Escape or its close button; 0 when
    // it cannot be.
    int EscapeResult() const { return Escape; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int Escape = 0;
};
