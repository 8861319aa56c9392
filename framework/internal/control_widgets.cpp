#include "internal/control_widgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocument>
#include <QValidator>

#include "internal/dialog_widget.h"
#include "internal/text_1252.h"
#include "window_constants.h"

namespace {

// The old single-line edit's own limit when none is set.
constexpr int DefaultByteLimit = 30000;

class Windows1252Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        for (QChar character : input) {
            if (character == QLatin1Char('\r') || character == QLatin1Char('\n') ||
                !IsWindows1252(character)) {
                return Invalid;
            }
        }
        return Acceptable;
    }
};

bool IsLineBreak(QChar character) {
    return character == QLatin1Char('\n') || character == QChar::ParagraphSeparator ||
           character == QChar::LineSeparator;
}

} // namespace

int LineBytes(const QString& text) {
    int bytes = 0;
    for (QChar character : text) {
        bytes += IsLineBreak(character) ? 2 : 1;
    }
    return bytes;
}

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new Windows1252Validator(this));
    SetByteLimit(0);
}

void LineEdit::SetByteLimit(int maxBytes) {
    setMaxLength(maxBytes > 0 ? maxBytes : DefaultByteLimit);
}

NotesEdit::NotesEdit(QWidget* parent, bool wantReturn)
    : QPlainTextEdit(parent), WantReturn(wantReturn), ByteLimit(DefaultByteLimit) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

int NotesEdit::FreeBytes() const {
    const int used = LineBytes(document()->toRawText()) - LineBytes(textCursor().selectedText());
    return ByteLimit - used;
}

bool NotesEdit::InsertLimited(const QString& text) {
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!IsWindows1252(normalized)) {
        QApplication::beep();
        return false;
    }
    // Keep what fits, as the old control truncated a paste.
    int room = FreeBytes();
    qsizetype fits = 0;
    while (fits < normalized.size()) {
        const int cost = IsLineBreak(normalized[fits]) ? 2 : 1;
        if (cost > room) {
            break;
        }
        room -= cost;
        ++fits;
    }
    if (fits == 0 && !normalized.isEmpty()) {
        QApplication::beep();
        return false;
    }
    textCursor().insertText(normalized.left(fits));
    ensureCursorVisible();
    return true;
}

void NotesEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter) {
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if (!WantReturn && modifiers == Qt::NoModifier) {
            // The dialog's default button gets it.
            event->ignore();
            return;
        }
        if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier ||
            modifiers == Qt::ControlModifier) {
            InsertLimited(QStringLiteral("\n"));
            event->accept();
            return;
        }
    }
    const QString text = event->text();
    const bool printable = !text.isEmpty() && !text.at(0).isNull() &&
                           (text.at(0).unicode() >= 0x20 || text.at(0) == QLatin1Char('\t')) &&
                           text.at(0).unicode() != 0x7F &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (printable && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
        InsertLimited(text);
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void NotesEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty()) {
        InsertLimited(event->commitString());
        QInputMethodEvent rest(event->preeditString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&rest);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool NotesEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText();
}

void NotesEdit::insertFromMimeData(const QMimeData* source) {
    if (source->hasText()) {
        InsertLimited(source->text());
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
        if (Notify && !Selecting) {
            NotifyDialog(this, LBN_SELCHANGE);
        }
    });
}

void ListWidget::SelectRow(int row) {
    Selecting = true;
    if (row < 0 || row >= count()) {
        clearSelection();
        setCurrentRow(-1);
    } else {
        setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        scrollToItem(item(row));
    }
    Selecting = false;
}

int ListWidget::SelectedRow() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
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
    if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) {
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
    return flags;
}
