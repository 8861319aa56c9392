#include "internal/secret_edit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cstring>

#include "clipboard.h"
#include "internal/insertion_check.h"
#include "internal/secret_clipboard.h"
#include "internal/text_1252.h"
#include "secret_buffer.h"
#include "wipe.h"

// The text as bytes, and as the characters shown (asterisks in password
// style), each in locked pages of its own: never written to swap, wiped when
// they go.
struct SecretEdit::TStorage {
    SecretBuffer<Capacity + 1, SecretMemory::Locked> Bytes;
    SecretBuffer<Capacity * sizeof(char16_t), SecretMemory::Locked> ShownBytes;

    char* Text() { return Bytes.Data(); }
    const char* Text() const { return Bytes.Data(); }
    // Page-aligned, so it holds UTF-16 units as well as bytes.
    char16_t* Shown() { return reinterpret_cast<char16_t*>(ShownBytes.Data()); }
    const char16_t* Shown() const { return reinterpret_cast<const char16_t*>(ShownBytes.Data()); }
};

namespace {

// The old edits' inner margins, as Qt's line edit draws them.
constexpr int HorizontalMargin = 2;
constexpr int VerticalMargin = 1;

constexpr char16_t PasswordCharacter = u'*';

bool IsWordCharacter(char16_t character) {
    return QChar(character).isLetterOrNumber() || character == u'_';
}

// What an assistive technology may know of the edit: its kind, and the
// characters as shown.
class SecretEditAccessible : public QAccessibleWidget {
public:
    explicit SecretEditAccessible(SecretEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText), Edit(edit) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.selectableText = true;
        state.passwordEdit = Edit->IsPasswordStyle();
        return state;
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            return Edit->ShownView(0, Edit->Length());
        }
        return QAccessibleWidget::text(kind);
    }

private:
    SecretEdit* Edit;
};

QAccessibleInterface* SecretEditAccessibleFactory(const QString&, QObject* object) {
    if (auto* edit = dynamic_cast<SecretEdit*>(object)) {
        return new SecretEditAccessible(edit);
    }
    return nullptr;
}

} // namespace

SecretEdit::SecretEdit(QWidget* parent, bool passwordStyle)
    : QWidget(parent), Storage(std::make_unique<TStorage>()), PasswordStyle(passwordStyle) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(SecretEditAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression, false);
    setCursor(Qt::IBeamCursor);
    setBackgroundRole(QPalette::Base);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

SecretEdit::~SecretEdit() = default;

void SecretEdit::SetByteLimit(int maxBytes) {
    Limit = maxBytes > 0 ? std::min(maxBytes, Capacity) : Capacity;
}

int SecretEdit::CopyText(char* buffer, int size) const {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    const int count = std::min(Count, size - 1);
    std::memcpy(buffer, Storage->Text(), static_cast<std::size_t>(count));
    buffer[count] = '\0';
    return count;
}

void SecretEdit::SetText(std::string_view bytes) {
    Storage->Bytes.Wipe();
    Count = static_cast<int>(std::min<std::size_t>(bytes.size(), Capacity));
    std::memcpy(Storage->Text(), bytes.data(), static_cast<std::size_t>(Count));
    Caret = Anchor = Count;
    ScrollX = 0;
    TextChanged();
}

void SecretEdit::Clear() {
    SelectAll();
    DeleteRange(0, Count);
}

void SecretEdit::SelectAll() {
    Anchor = 0;
    Caret = Count;
    KeepCaretVisible();
    update();
}

void SecretEdit::MoveToEnd() {
    MoveCaret(Count, false);
}

QString SecretEdit::ShownView(int from, int count) const {
    from = std::clamp(from, 0, Count);
    count = std::clamp(count, 0, Count - from);
    // Raw data: the string refers to the locked buffer and copies nothing.
    return QString::fromRawData(reinterpret_cast<const QChar*>(Storage->Shown() + from), count);
}

void SecretEdit::TextChanged() {
    // The shown characters are rebuilt in place; nothing of the old text
    // stays behind the new end.
    Storage->ShownBytes.Wipe();
    for (int i = 0; i < Count; ++i) {
        Storage->Shown()[i] =
            PasswordStyle
                ? PasswordCharacter
                : CharOfWindows1252(static_cast<unsigned char>(Storage->Text()[i])).unicode();
    }
    KeepCaretVisible();
    update();
}

// Editing.

bool SecretEdit::InsertChecked(const QString& text) {
    const int stay = Count - std::abs(Caret - Anchor);
    const TInsertionCheck check = CheckInsertion(text, stay, Limit, false);
    if (!check.Accepted) {
        RefuseInsertion(this, check);
        return false;
    }
    ReplaceSelection(text);
    return true;
}

void SecretEdit::ReplaceSelection(const QString& text) {
    DeleteRange(std::min(Caret, Anchor), std::max(Caret, Anchor));
    const int room = Capacity - Count;
    const int adding = std::min(static_cast<int>(text.size()), room);
    char* at = Storage->Text() + Caret;
    std::memmove(at + adding, at, static_cast<std::size_t>(Count - Caret));
    for (int i = 0; i < adding; ++i) {
        at[i] = Windows1252ByteOf(text[i]).value_or('?');
    }
    Count += adding;
    Caret = Anchor = Caret + adding;
    TextChanged();
}

void SecretEdit::DeleteRange(int from, int to) {
    from = std::clamp(from, 0, Count);
    to = std::clamp(to, from, Count);
    if (from < to) {
        char* text = Storage->Text();
        std::memmove(text + from, text + to, static_cast<std::size_t>(Count - to));
        Count -= to - from;
        // Wipes what the move left behind the new end.
        SecureWipe(text + Count, Storage->Bytes.size() - static_cast<std::size_t>(Count));
    }
    Caret = Anchor = from;
    TextChanged();
}

void SecretEdit::Paste() {
    QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    if (!text.isEmpty()) {
        InsertChecked(text);
    }
    WipeString(text);
}

void SecretEdit::CopySelection() const {
    if (PasswordStyle || !HasSelection()) {
        return;
    }
    const int from = std::min(Caret, Anchor);
    CopySecretToClipboard(std::string_view(Storage->Text() + from,
                                           static_cast<std::size_t>(std::abs(Caret - Anchor))));
}

void SecretEdit::MoveCaret(int position, bool select) {
    Caret = std::clamp(position, 0, Count);
    if (!select) {
        Anchor = Caret;
    }
    CaretShown = true;
    KeepCaretVisible();
    update();
}

// A password shows no words: word moves go to its ends.
int SecretEdit::WordEnd(int from) const {
    if (PasswordStyle) {
        return Count;
    }
    const char16_t* shown = Storage->Shown();
    int i = from;
    while (i < Count && !IsWordCharacter(shown[i])) {
        ++i;
    }
    while (i < Count && IsWordCharacter(shown[i])) {
        ++i;
    }
    return i;
}

int SecretEdit::WordStart(int from) const {
    if (PasswordStyle) {
        return 0;
    }
    const char16_t* shown = Storage->Shown();
    int i = from;
    while (i > 0 && !IsWordCharacter(shown[i - 1])) {
        --i;
    }
    while (i > 0 && IsWordCharacter(shown[i - 1])) {
        --i;
    }
    return i;
}

// Keys.

bool SecretEdit::HandlesShortcut(QKeyEvent* event) const {
    static const QKeySequence::StandardKey Keys[] = {
        QKeySequence::SelectAll,
        QKeySequence::Copy,
        QKeySequence::Cut,
        QKeySequence::Paste,
        QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine,
        QKeySequence::SelectStartOfLine,
        QKeySequence::SelectEndOfLine,
        QKeySequence::MoveToPreviousChar,
        QKeySequence::MoveToNextChar,
        QKeySequence::SelectPreviousChar,
        QKeySequence::SelectNextChar,
        QKeySequence::MoveToPreviousWord,
        QKeySequence::MoveToNextWord,
        QKeySequence::SelectPreviousWord,
        QKeySequence::SelectNextWord,
        QKeySequence::Delete,
        QKeySequence::Backspace,
        QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfWord,
    };
    for (QKeySequence::StandardKey key : Keys) {
        if (event->matches(key)) {
            return true;
        }
    }
    return IsTypedText(event);
}

bool SecretEdit::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Editing keys are the edit's, not a shortcut's.
        auto* key = static_cast<QKeyEvent*>(event);
        if (HandlesShortcut(key)) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void SecretEdit::keyPressEvent(QKeyEvent* event) {
    const int selectionStart = std::min(Caret, Anchor);
    const int selectionEnd = std::max(Caret, Anchor);
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
    } else if (event->matches(QKeySequence::Copy)) {
        CopySelection();
    } else if (event->matches(QKeySequence::Cut)) {
        if (!PasswordStyle && HasSelection()) {
            CopySelection();
            DeleteRange(selectionStart, selectionEnd);
        }
    } else if (event->matches(QKeySequence::Paste)) {
        Paste();
    } else if (event->matches(QKeySequence::MoveToStartOfLine) ||
               event->matches(QKeySequence::SelectStartOfLine)) {
        MoveCaret(0, event->matches(QKeySequence::SelectStartOfLine));
    } else if (event->matches(QKeySequence::MoveToEndOfLine) ||
               event->matches(QKeySequence::SelectEndOfLine)) {
        MoveCaret(Count, event->matches(QKeySequence::SelectEndOfLine));
    } else if (event->matches(QKeySequence::MoveToPreviousChar)) {
        // Left with a selection lands at its start, as in any edit.
        MoveCaret(HasSelection() ? selectionStart : Caret - 1, false);
    } else if (event->matches(QKeySequence::MoveToNextChar)) {
        MoveCaret(HasSelection() ? selectionEnd : Caret + 1, false);
    } else if (event->matches(QKeySequence::SelectPreviousChar)) {
        MoveCaret(Caret - 1, true);
    } else if (event->matches(QKeySequence::SelectNextChar)) {
        MoveCaret(Caret + 1, true);
    } else if (event->matches(QKeySequence::MoveToPreviousWord) ||
               event->matches(QKeySequence::SelectPreviousWord)) {
        MoveCaret(WordStart(Caret), event->matches(QKeySequence::SelectPreviousWord));
    } else if (event->matches(QKeySequence::MoveToNextWord) ||
               event->matches(QKeySequence::SelectNextWord)) {
        MoveCaret(WordEnd(Caret), event->matches(QKeySequence::SelectNextWord));
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        DeleteRange(HasSelection() ? selectionStart : WordStart(Caret),
                    HasSelection() ? selectionEnd : Caret);
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        DeleteRange(HasSelection() ? selectionStart : Caret,
                    HasSelection() ? selectionEnd : WordEnd(Caret));
    } else if (event->key() == Qt::Key_Backspace &&
               !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        DeleteRange(HasSelection() ? selectionStart : Caret - 1,
                    HasSelection() ? selectionEnd : Caret);
    } else if (event->matches(QKeySequence::Delete)) {
        DeleteRange(HasSelection() ? selectionStart : Caret,
                    HasSelection() ? selectionEnd : Caret + 1);
    } else if (IsTypedText(event)) {
        InsertChecked(event->text());
    } else {
        // Enter, Escape, Tab and the rest are the dialog's.
        event->ignore();
        return;
    }
    event->accept();
}

void SecretEdit::inputMethodEvent(QInputMethodEvent* event) {
    // A composed character arrives whole; what is being composed is the
    // input method's to show.
    if (!event->commitString().isEmpty()) {
        InsertChecked(event->commitString());
    }
    event->accept();
}

QVariant SecretEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                Qt::ImhNoAutoUppercase);
    case Qt::ImCursorRectangle: {
        const QRect rect = TextRect();
        return QRect(rect.left() + Advance(0, Caret) - ScrollX, rect.top(), 1, rect.height());
    }
    case Qt::ImMaximumTextLength:
        return Limit;
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        return 0;
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection:
    case Qt::ImTextBeforeCursor:
    case Qt::ImTextAfterCursor:
        // The input method learns nothing of the text.
        return QString();
    default:
        return QWidget::inputMethodQuery(query);
    }
}

// The mouse.

void SecretEdit::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        MoveCaret(PositionAt(event->position().toPoint().x()),
                  (event->modifiers() & Qt::ShiftModifier) != 0);
        event->accept();
        return;
    }
    // No middle-button paste: the edit has nothing to do with PRIMARY.
    event->accept();
}

void SecretEdit::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        MoveCaret(PositionAt(event->position().toPoint().x()), true);
    }
    event->accept();
}

void SecretEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const int at = PositionAt(event->position().toPoint().x());
    Anchor = PasswordStyle ? 0 : WordStart(at);
    Caret = PasswordStyle ? Count : WordEnd(Anchor);
    KeepCaretVisible();
    update();
    event->accept();
}

void SecretEdit::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool canCopy = !PasswordStyle && HasSelection();
    QAction* cut = menu->addAction(QStringLiteral("Cu&t"), this, [this] {
        const int from = std::min(Caret, Anchor);
        const int to = std::max(Caret, Anchor);
        CopySelection();
        DeleteRange(from, to);
    });
    cut->setEnabled(canCopy);
    menu->addAction(QStringLiteral("&Copy"), this, [this] { CopySelection(); })
        ->setEnabled(canCopy);
    menu->addAction(QStringLiteral("&Paste"), this, [this] { Paste(); });
    menu->addAction(QStringLiteral("&Delete"), this,
                    [this] { DeleteRange(std::min(Caret, Anchor), std::max(Caret, Anchor)); })
        ->setEnabled(HasSelection());
    menu->addSeparator();
    menu->addAction(QStringLiteral("Select &All"), this, [this] { SelectAll(); })
        ->setEnabled(Count > 0);
    menu->popup(event->globalPos());
}

// Focus and the caret.

void SecretEdit::focusInEvent(QFocusEvent* event) {
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
        event->reason() == Qt::ShortcutFocusReason) {
        SelectAll();
    }
    CaretShown = true;
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0) {
        Blink.start(flash / 2, this);
    }
    update();
    QWidget::focusInEvent(event);
}

void SecretEdit::focusOutEvent(QFocusEvent* event) {
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        Anchor = Caret;
    }
    Blink.stop();
    CaretShown = false;
    update();
    QWidget::focusOutEvent(event);
}

void SecretEdit::timerEvent(QTimerEvent* event) {
    if (event->timerId() == Blink.timerId()) {
        CaretShown = !CaretShown;
        update();
        return;
    }
    QWidget::timerEvent(event);
}

// Drawing.

QRect SecretEdit::TextRect() const {
    QStyleOptionFrame option;
    option.initFrom(this);
    option.rect = contentsRect();
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    return contents.adjusted(HorizontalMargin, VerticalMargin, -HorizontalMargin, -VerticalMargin);
}

int SecretEdit::Advance(int from, int to) const {
    const QFontMetrics metrics = fontMetrics();
    int width = 0;
    for (int i = from; i < to; ++i) {
        width += metrics.horizontalAdvance(QChar(Storage->Shown()[i]));
    }
    return width;
}

int SecretEdit::PositionAt(int x) const {
    const int target = x - TextRect().left() + ScrollX;
    const QFontMetrics metrics = fontMetrics();
    int left = 0;
    for (int i = 0; i < Count; ++i) {
        const int width = metrics.horizontalAdvance(QChar(Storage->Shown()[i]));
        if (target < left + width / 2) {
            return i;
        }
        left += width;
    }
    return Count;
}

void SecretEdit::KeepCaretVisible() {
    const int width = std::max(1, TextRect().width());
    const int caretX = Advance(0, Caret);
    if (caretX - ScrollX > width - 1) {
        ScrollX = caretX - width + 1;
    } else if (caretX < ScrollX) {
        ScrollX = caretX;
    }
    // No empty room at the right while text is hidden at the left.
    ScrollX = std::max(0, std::min(ScrollX, Advance(0, Count) - width + 1));
}

void SecretEdit::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    option.rect = contentsRect();
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);

    const QRect rect = TextRect();
    painter.setClipRect(rect);
    const QFontMetrics metrics = fontMetrics();
    const int baseline = rect.top() + (rect.height() - metrics.height() + 1) / 2 + metrics.ascent();
    const int selectionStart = std::min(Caret, Anchor);
    const int selectionEnd = std::max(Caret, Anchor);
    const QPalette& colours = palette();
    int x = rect.left() - ScrollX;
    // One character at a time, from the locked buffer: no string of the
    // whole text is ever made.
    for (int i = 0; i < Count && x < rect.right(); ++i) {
        const int width = metrics.horizontalAdvance(QChar(Storage->Shown()[i]));
        if (x + width >= rect.left()) {
            const bool selected = hasFocus() && i >= selectionStart && i < selectionEnd;
            if (selected) {
                painter.fillRect(QRect(x, rect.top(), width, rect.height()),
                                 colours.color(QPalette::Highlight));
            }
            painter.setPen(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
            painter.drawText(QPoint(x, baseline), ShownView(i, 1));
        }
        x += width;
    }
    if (hasFocus() && CaretShown && isEnabled()) {
        const int caretX = rect.left() + Advance(0, Caret) - ScrollX;
        painter.fillRect(QRect(caretX, rect.top(), 1, rect.height()),
                         colours.color(QPalette::Text));
    }
}

QSize SecretEdit::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const QSize text(metrics.horizontalAdvance(QLatin1Char('x')) * 17 + 2 * HorizontalMargin,
                     metrics.height() + 2 * VerticalMargin);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, this);
}

QSize SecretEdit::minimumSizeHint() const {
    return sizeHint();
}
