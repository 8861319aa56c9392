#include "internal/control_widgets.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextDocument>
#include <QValidator>

#include "internal/dialog_widget.h"
#include "internal/insertion_check.h"
#include "internal/secret_clipboard.h"
#include "internal/text_1252.h"
#include "window_constants.h"

namespace {

// The old single-line edit's own limit when none is set.
constexpr int DefaultByteLimit = 30000;

// The last guard, for a way in that the edit does not check first: what it
// refuses is refused whole and silently, never cut.
class LineEditValidator : public QValidator {
public:
    explicit LineEditValidator(LineEdit* edit) : QValidator(edit), Edit(edit) {
        // textChanged comes after validation, so during validate this still holds the length of
        // the text before the change.
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { AcceptedLength = text.size(); });
    }
    State validate(QString& input, int&) const override {
        for (QChar character : input) {
            if (character == QLatin1Char('\r') || character == QLatin1Char('\n') ||
                !IsWindows1252(character)) {
                return Invalid;
            }
        }
        // A longer text set by the program may still be shortened.
        if (input.size() > Edit->ByteLimitValue() && input.size() > AcceptedLength) {
            // With a limit of 15 and 20 characters set by the program, 19 pass and 21 are refused.
            // Characters count as bytes here, since the loop let through one-byte Windows-1252
            // characters.
            return Invalid;
        }
        return Acceptable;
    }

private:
    LineEdit* Edit;
    qsizetype AcceptedLength = 0;
};

} // namespace

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent) {
    // The byte limit is the edit's own; Qt's would cut a paste short.
    setMaxLength(32767);
    setValidator(new LineEditValidator(this));
    SetByteLimit(0);
}

void LineEdit::SetByteLimit(int maxBytes) {
    ByteLimit = maxBytes > 0 ? maxBytes : DefaultByteLimit;
}

void LineEdit::ClearText() {
    // Emptied without leaving the old text in the undo history.
    setText(QString());
}

int LineEdit::CopyText(char* buffer, int size) const {
    // text() shares the edit's own string: no copy of the characters.
    return CopyCharacters1252(text(), buffer, size);
}

int LineEdit::TextLength() const {
    return static_cast<int>(text().size());
}

void LineEdit::SetText(std::string_view bytes) {
    setText(FromWindows1252(bytes));
}

void LineEdit::MoveToEnd() {
    end(false);
}

bool LineEdit::HasSelection() const {
    return hasSelectedText();
}

bool LineEdit::MayInsert(const QString& text) {
    // The selection will be replaced, so it does not count: 10 characters with 4 selected leave 6
    // to weigh against the limit.
    const int stay = static_cast<int>(this->text().size() - selectionLength());
    const TInsertionCheck check = CheckInsertion(text, stay, ByteLimit, false);
    if (!check.Accepted) {
        RefuseInsertion(this, check);
    }
    return check.Accepted;
}

// A copied line ends in a line break, which is not part of what was meant.
void LineEdit::PasteChecked(const QString& text) {
    const QString pasted = WithoutTrailingLineBreak(text);
    if (!isReadOnly() && !pasted.isEmpty() && MayInsert(pasted)) {
        insert(pasted);
    }
}

void LineEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        PasteChecked(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
        event->accept();
        return;
    }
    // A refused key is still accepted as an event, so it does not travel on to the dialog.
    if (IsTypedText(event) && !isReadOnly() && !MayInsert(event->text())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void LineEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() && !MayInsert(event->commitString())) {
        // The refused commit is left out, but the pre-edit text still reaches Qt, so the
        // composition on screen stays current.
        QInputMethodEvent rest(event->preeditString(), event->attributes());
        QLineEdit::inputMethodEvent(&rest);
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void LineEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the selection of the window system.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        // Without this the paste would replace the selected text instead of inserting at the
        // cursor.
        deselect();
        PasteChecked(QGuiApplication::clipboard()->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void LineEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        // Drops Qt's own paste handler, which would insert without the check; PasteChecked takes
        // its place.
        paste->disconnect();
        connect(paste, &QAction::triggered, this, [this] {
            PasteChecked(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
        });
    }
    menu->popup(event->globalPos());
}

void LineEdit::dropEvent(QDropEvent* event) {
    if (event->mimeData()->hasText()) {
        const QString text = event->mimeData()->text();
        // The check precedes Qt's drop, which does the insertion itself; data without text goes
        // straight to Qt.
        if (!MayInsert(text)) {
            event->ignore();
            return;
        }
    }
    QLineEdit::dropEvent(event);
}

NotesEdit::NotesEdit(QWidget* parent, bool wantReturn)
    : QPlainTextEdit(parent), WantReturn(wantReturn), ByteLimit(DefaultByteLimit) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void NotesEdit::SetByteLimit(int maxBytes) {
    ByteLimit = maxBytes > 0 ? maxBytes : DefaultByteLimit;
}

void NotesEdit::ClearText() {
    selectAll();
    textCursor().removeSelectedText();
}

int NotesEdit::CopyText(char* buffer, int size) const {
    // The raw text keeps no-break spaces, which toPlainText turns into spaces.
    QString text = document()->toRawText();
    const int count = CopyLines1252(text, buffer, size);
    // toRawText made a separate copy, so it is wiped once its bytes are in the buffer.
    WipeString(text);
    return count;
}

int NotesEdit::TextLength() const {
    QString text = document()->toRawText();
    // A line break counts as two bytes, for CR LF: "ab", a break and "c" make 5.
    const int length = LineBytes(text);
    WipeString(text);
    return length;
}

void NotesEdit::SetText(std::string_view bytes) {
    setPlainText(FromWindows1252Lines(bytes));
}

void NotesEdit::MoveToEnd() {
    moveCursor(QTextCursor::End);
}

bool NotesEdit::HasSelection() const {
    return textCursor().hasSelection();
}

int NotesEdit::BytesThatStay() const {
    // Both texts mark breaks the same way, so they can be subtracted: with "ab", a break and "c",
    // selecting "b" and the break takes 3 of 5 bytes and 2 stay.
    return LineBytes(document()->toRawText()) - LineBytes(textCursor().selectedText());
}

bool NotesEdit::InsertChecked(const QString& text) {
    const TInsertionCheck check = CheckInsertion(text, BytesThatStay(), ByteLimit, true);
    if (!check.Accepted) {
        RefuseInsertion(this, check);
        return false;
    }
    textCursor().insertText(WithPlainLineBreaks(text));
    ensureCursorVisible();
    return true;
}

void NotesEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter) {
        // The keypad's Enter carries a modifier of its own, masked out to make both Enter keys
        // equal. Without WantReturn, Shift or Ctrl with Enter still inserts a break.
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if (!WantReturn && modifiers == Qt::NoModifier) {
            // The dialog's default button gets it.
            event->ignore();
            return;
        }
        if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier ||
            modifiers == Qt::ControlModifier) {
            InsertChecked(QStringLiteral("\n"));
            event->accept();
            return;
        }
    }
    if (IsTypedText(event)) {
        InsertChecked(event->text());
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void NotesEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty()) {
        InsertChecked(event->commitString());
        // The commit is already dealt with, so Qt gets the pre-edit text alone; passing the whole
        // event would insert it a second time.
        QInputMethodEvent rest(event->preeditString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&rest);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool NotesEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText();
}

// Qt brings both paste and drop of a plain text edit here, so one check covers them.
void NotesEdit::insertFromMimeData(const QMimeData* source) {
    if (source->hasText()) {
        InsertChecked(source->text());
    }
}

ListWidget::ListWidget(QWidget* parent, bool notify) : QListWidget(parent), Notify(notify) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        if (Notify) {
            NotifyDialog(this, LBN_DBLCLK);
        }
    });
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        // Selecting is set while SelectRow works, so the dialog hears of the user's choices and
        // not of its own.
        if (Notify && !Selecting) {
            NotifyDialog(this, LBN_SELCHANGE);
        }
    });
}

void ListWidget::SelectRow(int row) {
    Selecting = true;
    // Rows run from 0 to count() - 1: in a list of 3, both -1 and 3 clear the selection.
    if (row < 0 || row >= count()) {
        clearSelection();
        setCurrentRow(-1);
    } else {
        setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        scrollToItem(item(row));
    }
    Selecting = false;
}

void ListWidget::keyPressEvent(QKeyEvent* event) {
    if (Notify && event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        NotifyDialog(this, LBN_DELETEKEY);
        return;
    }
    // Qt's view copies a row's text on Ctrl+C; a list box leaves the key to
    // its window (the copy items, or nothing while they are greyed).
    if (event->matches(QKeySequence::Copy)) {
        event->ignore();
        return;
    }
    QListWidget::keyPressEvent(event);
}

int ListWidget::SelectedRow() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // Reads the selection, not the current row, which Qt can keep after the selection is cleared.
    return selected.isEmpty() ? -1 : selected.first().row();
}

QItemSelectionModel::SelectionFlags ListWidget::selectionCommand(const QModelIndex& index,
                                                                 const QEvent* event) const {
    // A click beside the rows, or Ctrl with a click or key, would clear the
    // selection here; the old list box kept it.
    if (!index.isValid()) {
        return QItemSelectionModel::NoUpdate;
    }
    QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
    // Ctrl on the selected row asks Qt to deselect it; answering with a plain select keeps one row
    // chosen.
    if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) {
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
    return flags;
}

EditControl* EditControlOf(QWidget* widget) {
    // Casts across from the widget to its EditControl base; a null pointer or another kind of
    // widget gives null.
    return dynamic_cast<EditControl*>(widget);
}

const EditControl* EditControlOf(const QWidget* widget) {
    return dynamic_cast<const EditControl*>(widget);
}
