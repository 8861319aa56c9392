#pragma once
// The widgets behind the template's controls, with the old controls' rules:
// byte limits, Windows-1252 only, CR LF line breaks, a list box whose single
// selection the user cannot clear.

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

// A single-line edit. Its limit is in bytes, one per character.
class LineEdit : public QLineEdit {
public:
    explicit LineEdit(QWidget* parent);
    void SetByteLimit(int maxBytes);
};

// A multi-line edit. Its limit counts each line break as two bytes (CR LF).
class NotesEdit : public QPlainTextEdit {
public:
    NotesEdit(QWidget* parent, bool wantReturn);
    void SetByteLimit(int maxBytes) { ByteLimit = maxBytes; }
    int ByteLimitValue() const { return ByteLimit; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Inserts as much of text as the limit allows; refuses text with a
    // character that has no Windows-1252 byte. False when nothing went in.
    bool InsertLimited(const QString& text);
    int FreeBytes() const;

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
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    bool Notify;
    bool Selecting = false;
};

// The number of bytes that a text takes in the multi-line edit.
int LineBytes(const QString& text);
