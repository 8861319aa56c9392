#pragma once
// The widgets behind the template's controls, with the old controls' rules:
// byte limits, Windows-1252 only, CR LF line breaks, a list box whose single
// selection the user cannot clear.

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include "internal/edit_control.h"

// A single-line edit. Its limit is in bytes, one per character. What it
// cannot take whole (a character outside Windows-1252, a paste too long) it
// refuses whole, with a beep and a note.
class LineEdit : public QLineEdit, public EditControl {
public:
    explicit LineEdit(QWidget* parent);

    // EditControl.
    void SetByteLimit(int maxBytes) override;
    int ByteLimitValue() const override { return ByteLimit; }
    void ClearText() override;
    int CopyText(char* buffer, int size) const override;
    int TextLength() const override;
    void SetText(std::string_view bytes) override;
    void MoveToEnd() override;
    bool HasSelection() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // True when text may replace the selection; else beeps and notes why.
    bool MayInsert(const QString& text);
    void PasteChecked(const QString& text);

    int ByteLimit = 0;
};

// A multi-line edit. Its limit counts each line break as two bytes (CR LF).
class NotesEdit : public QPlainTextEdit, public EditControl {
public:
    NotesEdit(QWidget* parent, bool wantReturn);

    // EditControl.
    void SetByteLimit(int maxBytes) override;
    int ByteLimitValue() const override { return ByteLimit; }
    void ClearText() override;
    int CopyText(char* buffer, int size) const override;
    int TextLength() const override;
    void SetText(std::string_view bytes) override;
    void MoveToEnd() override;
    bool HasSelection() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Inserts text whole, or refuses it whole with a beep and a note.
    bool InsertChecked(const QString& text);
    // The bytes an insertion leaves in place: all but the selection.
    int BytesThatStay() const;

    bool WantReturn;
    int ByteLimit;
};

class ListWidget : public QListWidget {
public:
    ListWidget(QWidget* parent, bool notify);
    // Programmatic selection: no notification, as LB_SETCURSEL sends none.
    void SelectRow(int row);
    int SelectedRow() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    bool Notify;
    bool Selecting = false;
};
