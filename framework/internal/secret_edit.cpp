/*
 * A one-line text field that edits and paints a secret straight from the buffer inside Line,
 * without building a string of the whole text. Key, mouse, menu and input method events become
 * edits of Line, and each such edit runs inside Change, which then settles the scroll and
 * repaints. Typed, composed and pasted text shares one check before it reaches Line, while SetText
 * and Generate write past that check. Painting, hit testing and caret placement add up the same
 * per-character widths and the same ScrollX, so they must change together.
 */
#include "internal/secret_edit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cstring>

#include "internal/accessibility.h"
#include "internal/insertion_check.h"
#include "internal/secret_clipboard.h"
#include "internal/secret_copy.h"
#include "internal/text_1252.h"
#include "secret_buffer.h"

namespace {

// The old edits' inner margins, as Qt's line edit draws them.
constexpr int HorizontalMargin = 2;
constexpr int VerticalMargin = 1;

// One row ties a platform-dependent standard key to the command it triggers. Rows are tried from
// the top and the first match wins, so order matters if two standard keys share a combination on
// some platform.
struct TKeyCommand {
    QKeySequence::StandardKey Key;
    TEditCommand Command;
};

// The one key table: the shortcut override and the key press both read it.
// clang-format off
constexpr TKeyCommand KeyTable[] = {
    {QKeySequence::SelectAll,          TEditCommand::SelectAll},
    {QKeySequence::Copy,               TEditCommand::Copy},
    {QKeySequence::Cut,                TEditCommand::Cut},
    {QKeySequence::Paste,              TEditCommand::Paste},
    {QKeySequence::MoveToStartOfLine,  TEditCommand::MoveToStart},
    {QKeySequence::MoveToEndOfLine,    TEditCommand::MoveToEnd},
    {QKeySequence::SelectStartOfLine,  TEditCommand::SelectToStart},
    {QKeySequence::SelectEndOfLine,    TEditCommand::SelectToEnd},
    {QKeySequence::MoveToPreviousChar, TEditCommand::PreviousChar},
    {QKeySequence::MoveToNextChar,     TEditCommand::NextChar},
    {QKeySequence::SelectPreviousChar, TEditCommand::SelectPreviousChar},
    {QKeySequence::SelectNextChar,     TEditCommand::SelectNextChar},
    {QKeySequence::MoveToPreviousWord, TEditCommand::PreviousWord},
    {QKeySequence::MoveToNextWord,     TEditCommand::NextWord},
    {QKeySequence::SelectPreviousWord, TEditCommand::SelectPreviousWord},
    {QKeySequence::SelectNextWord,     TEditCommand::SelectNextWord},
    {QKeySequence::DeleteStartOfWord,  TEditCommand::DeleteStartOfWord},
    {QKeySequence::DeleteEndOfWord,    TEditCommand::DeleteEndOfWord},
    {QKeySequence::Delete,             TEditCommand::DeleteForward},
    {QKeySequence::Backspace,          TEditCommand::DeleteBack},
};
// clang-format on

} // namespace

// Gives the command for a key press, or nothing when the key does not edit. Backspace is tested
// ahead of the table with Shift and the keypad flag ignored; with Ctrl held that test fails, and
// the table decides what the key means.
std::optional<TEditCommand> EditCommandOf(const QKeyEvent* event) {
    // Shift+Backspace deletes too, as in Qt's line edit.
    if (event->key() == Qt::Key_Backspace &&
        !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        return TEditCommand::DeleteBack;
    }
    for (const TKeyCommand& entry : KeyTable) {
        if (event->matches(entry.Key)) {
            return entry.Command;
        }
    }
    return std::nullopt;
}

SecretEdit::SecretEdit(QWidget* parent, bool passwordStyle) : QWidget(parent), Line(passwordStyle) {
    InstallAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    // A plain QWidget gets no input method events without this, so composed characters would not
    // arrive.
    setAttribute(Qt::WA_InputMethodEnabled);
    // Key compression may merge several presses into one event with a longer text; switched off,
    // each press is checked and inserted by itself.
    setAttribute(Qt::WA_KeyCompression, false);
    setCursor(Qt::IBeamCursor);
    setBackgroundRole(QPalette::Base);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

SecretEdit::~SecretEdit() = default;

// Zero or a negative limit means the full Capacity, and a larger one is cut down to it, so Limit
// never exceeds the buffers sized by Capacity. Text already in the edit is not shortened.
void SecretEdit::SetByteLimit(int maxBytes) {
    Limit = maxBytes > 0 ? std::min(maxBytes, Capacity) : Capacity;
}

// Both arguments are clamped, start first: with 5 characters, from 3 and count 10 give the last 2.
// The result points into Line's own memory, so use it at once and do not keep it across an edit.
QString SecretEdit::ShownView(int from, int count) const {
    from = std::clamp(from, 0, Line.Length());
    count = std::clamp(count, 0, Line.Length() - from);
    // Raw data: the string refers to the locked buffer and copies nothing.
    return QString::fromRawData(reinterpret_cast<const QChar*>(Line.Shown() + from), count);
}

// The frame around every edit of Line. The watch is built before the change and destroyed last, so
// its lifetime spans both the edit and the new scroll position. Code that alters Line outside this
// would leave the caret out of view and the old picture on screen.
void SecretEdit::Change(const std::function<void()>& change) {
    const TAccessibleWatch watch(*this);
    change();
    KeepCaretVisible();
    update();
}

void SecretEdit::SetText(std::string_view bytes) {
    Change([&] {
        Line.SetText(bytes);
        // Reset inside the change, so that KeepCaretVisible, which runs right after, works out the
        // offset for the new text from zero.
        ScrollX = 0;
    });
}

void SecretEdit::SetGenerator(TTextSource source) {
    Generator = std::move(source);
}

void SecretEdit::Generate() {
    // One byte more than Capacity leaves room for the terminator even when the generator fills all
    // the rest.
    SecretBuffer<Capacity + 1> made;
    if (!Generator || !Generator(made.Span())) {
        QApplication::beep();
        return;
    }
    // Bounds the strlen below whatever the generator wrote. The result is then cut to the limit:
    // 20 characters made under a limit of 15 leave the first 15.
    made[Capacity] = '\0';
    const std::size_t length = std::min<std::size_t>(std::strlen(made.Data()), Limit);
    SetText(std::string_view(made.Data(), length));
    MoveToEnd();
}

// Without a generator this is false, so the key falls through to the usual handling and is not
// swallowed. The modifiers must match exactly.
bool SecretEdit::IsGenerateKey(const QKeyEvent* event) const {
    return Generator && event->keyCombination() == GenerateKey;
}

void SecretEdit::ClearText() {
    Change([this] {
        Line.SelectAll();
        Line.DeleteSelection();
    });
}

void SecretEdit::SelectAll() {
    Change([this] { Line.SelectAll(); });
}

void SecretEdit::MoveToEnd() {
    Change([this] { Line.MoveTo(Line.Length(), false); });
}

// The first move drops any old selection and sets the fixed end, the second extends from there.
// The caret may come before the anchor: 5 and 2 select characters 2 to 4 with the caret at 2. One
// Change covers both moves, so the halfway state is not reported or scrolled to.
void SecretEdit::SetSelection(int anchor, int caret) {
    Change([&] {
        Line.MoveTo(anchor, false);
        Line.MoveTo(caret, true);
    });
}

// Editing.

bool SecretEdit::InsertChecked(const QString& text) {
    // New text takes the selection's place, so only the rest counts towards the limit: 10
    // characters with 4 selected count as 6.
    const int stay = Line.Length() - (Line.SelectionEnd() - Line.SelectionStart());
    const TInsertionCheck check = CheckInsertion(text, stay, Limit, false, IsPasswordStyle());
    if (!check.Accepted) {
        RefuseInsertion(this, check);
        return false;
    }
    // Every character has its byte now; the bytes go through a wiped buffer.
    SecretBuffer<Capacity> bytes;
    // Keeps the loop inside the buffer whatever length the text has.
    const int count = std::min(static_cast<int>(text.size()), Capacity);
    for (int i = 0; i < count; ++i) {
        bytes[static_cast<std::size_t>(i)] = Windows1252ByteOf(text[i]).value_or('?');
    }
    Change([&] { Line.Insert(std::string_view(bytes.Data(), static_cast<std::size_t>(count))); });
    return true;
}

void SecretEdit::Paste() {
    QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    const QString pasted = WithoutTrailingLineBreak(text);
    // With nothing left to insert, the selection stays as it is and no refusal is shown.
    if (!pasted.isEmpty()) {
        InsertChecked(pasted);
    }
    WipeString(text);
}

void SecretEdit::CopySelection() const {
    // The menu greys out its item under the same condition, but the shortcut comes here through
    // Run, so the test is needed here too.
    if (IsPasswordStyle() || !HasSelection()) {
        return;
    }
    CopySecretToClipboard(Line.SelectedText());
}

void SecretEdit::Cut() {
    // CopySelection gives no sign when it declines. Without this test of its own, Cut in a
    // password field would delete the selection without having copied it.
    if (IsPasswordStyle() || !HasSelection()) {
        return;
    }
    // Copy first: the deletion takes away the text that the copy reads.
    CopySelection();
    Change([this] { Line.DeleteSelection(); });
}

void SecretEdit::Run(TEditCommand command) {
    switch (command) {
    case TEditCommand::Copy:
        CopySelection();
        break;
    case TEditCommand::Cut:
        Cut();
        break;
    case TEditCommand::Paste:
        Paste();
        break;
    default:
        // Line handles moves, selections and deletions by itself; only the three clipboard
        // commands need the widget.
        Change([&] { Line.Apply(command); });
        break;
    }
}

// Keys.

bool SecretEdit::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Editing keys are the edit's, not a shortcut's.
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt send the key here as an ordinary press rather than fire
        // a shortcut, for example Ctrl+A of a window's menu. These three tests must match those in
        // keyPressEvent, or a key claimed here would be turned away there.
        if (EditCommandOf(key) || IsTypedText(key) || IsGenerateKey(key)) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void SecretEdit::keyPressEvent(QKeyEvent* event) {
    // Tested first, so the generator's key wins over an edit command or typed text on the same
    // combination.
    if (IsGenerateKey(event)) {
        Generate();
    } else if (const std::optional<TEditCommand> command = EditCommandOf(event)) {
        Run(*command);
    } else if (IsTypedText(event)) {
        InsertChecked(event->text());
    } else {
        // Enter, Escape, Tab and the rest are the dialog's.
        event->ignore();
        // Leaves the event ignored, which lets Qt pass it on to the parent widget.
        return;
    }
    // The caret stays in sight while keys come, as in Qt's line edit.
    RestartBlink();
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
        // The caret's place by the same sum as in paintEvent, so the input method's window opens
        // beside the drawn caret.
        return QRect(rect.left() + Advance(0, Line.Caret()) - ScrollX, rect.top(), 1,
                     rect.height());
    }
    case Qt::ImMaximumTextLength:
        return Limit;
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        // Zero agrees with the empty surrounding text below and does not give away how far into
        // the secret the caret stands.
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
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton) {
        // Any button focuses, as in Qt's line edit; the middle one pastes
        // nothing, as the edit has nothing to do with PRIMARY.
        if (event->button() == Qt::MiddleButton) {
            setFocus(Qt::MouseFocusReason);
        }
        event->accept();
        return;
    }
    // Qt has no triple-click event, so a press counts as one when it follows a double click soon
    // enough and close enough. The timer is invalid until a double click starts it.
    const bool tripleClick =
        SinceDoubleClick.isValid() &&
        SinceDoubleClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        (at - DoubleClickAt).manhattanLength() < QApplication::startDragDistance();
    // Every left press uses up the mark, so a fourth quick click places the caret instead of
    // selecting all again.
    SinceDoubleClick.invalidate();
    if (tripleClick) {
        SelectAll();
    } else {
        const bool select = (event->modifiers() & Qt::ShiftModifier) != 0;
        Change([&] { Line.MoveTo(PositionAt(at.x()), select); });
    }
    RestartBlink();
    event->accept();
}

void SecretEdit::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        // The anchor stays where the press put it. PositionAt answers 0 or the length for points
        // beyond the text, so a drag past the edge still works and scrolls the text along.
        Change([&] { Line.MoveTo(PositionAt(event->position().toPoint().x()), true); });
    }
    event->accept();
}

void SecretEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        Change([&] { Line.SelectWordAt(PositionAt(at.x())); });
        // Starts the time in which the next press becomes a triple click.
        SinceDoubleClick.start();
        DoubleClickAt = at;
    }
    event->accept();
}

namespace {

// A menu item with its key shown after it, as Qt's line edit shows them.
QAction* AddItem(QMenu& menu, const char* text, const QKeySequence& key, bool enabled,
                 const std::function<void()>& run) {
    QString label = QString::fromLatin1(text);
    const QString keys = key.toString(QKeySequence::NativeText);
    if (!keys.isEmpty()) {
        // The part after the tab is only shown in the shortcut column. The action gets no real
        // shortcut, so the key is still handled by keyPressEvent alone.
        label += QLatin1Char('\t') + keys;
    }
    QAction* action = menu.addAction(label, &menu, run);
    action->setEnabled(enabled);
    return action;
}

} // namespace

void SecretEdit::contextMenuEvent(QContextMenuEvent* event) {
    // On the heap because popup returns at once, while the menu is still open; it deletes itself
    // on closing. The enabled states are those of the moment of opening.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool canCopy = !IsPasswordStyle() && HasSelection();
    // Looks at the formats only: the clipboard's text is not read for this.
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    const bool canPaste = offered != nullptr && offered->hasText();
    AddItem(*menu, "Cu&t", QKeySequence::Cut, canCopy, [this] { Cut(); });
    AddItem(*menu, "&Copy", QKeySequence::Copy, canCopy, [this] { CopySelection(); });
    AddItem(*menu, "&Paste", QKeySequence::Paste, canPaste, [this] { Paste(); });
    AddItem(*menu, "&Delete", QKeySequence::UnknownKey, HasSelection(),
            [this] { Change([this] { Line.DeleteSelection(); }); });
    menu->addSeparator();
    AddItem(*menu, "Select &All", QKeySequence::SelectAll, Line.Length() > 0 && !Line.AllSelected(),
            [this] { SelectAll(); });
    if (Generator) {
        menu->addSeparator();
        AddItem(*menu, "&Generate", QKeySequence(GenerateKey), true, [this] { Generate(); });
    }
    menu->popup(event->globalPos());
}

// Focus and the caret.

void SecretEdit::focusInEvent(QFocusEvent* event) {
    // Arriving by keyboard selects everything, so that typing replaces it. A mouse click is left
    // out because its press sets the caret itself.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
        event->reason() == Qt::ShortcutFocusReason) {
        SelectAll();
    }
    RestartBlink();
    QWidget::focusInEvent(event);
}

void SecretEdit::focusOutEvent(QFocusEvent* event) {
    // The selection outlives a switch to another window or an opened popup; otherwise the edit's
    // own context menu would find nothing left to cut or copy.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        Change([this] { Line.MoveTo(Line.Caret(), false); });
    }
    Blink.stop();
    CaretShown = false;
    update();
    QWidget::focusOutEvent(event);
}

void SecretEdit::RestartBlink() {
    CaretShown = true;
    // The flash time is a full cycle of on and off, so the timer runs at half of it: 1000 ms
    // toggles the caret every 500 ms. Zero or less means no blinking, and the caret stays lit.
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0 && hasFocus()) {
        Blink.start(flash / 2, this);
    }
    update();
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

// The one frame option: drawing, the text's place and the size all read it.
QStyleOptionFrame SecretEdit::FrameOption() const {
    QStyleOptionFrame option;
    option.initFrom(this);
    option.rect = contentsRect();
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    return option;
}

QRect SecretEdit::TextRect() const {
    const QStyleOptionFrame option = FrameOption();
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    // A contents rectangle of 100 by 20 leaves 96 by 18 for the text.
    return contents.adjusted(HorizontalMargin, VerticalMargin, -HorizontalMargin, -VerticalMargin);
}

// Adds up single characters, as paintEvent draws them. Measuring a whole string could include
// kerning and set the caret beside the drawn text. The caller keeps both ends within the line.
int SecretEdit::Advance(int from, int to) const {
    const QFontMetrics metrics = fontMetrics();
    int width = 0;
    for (int i = from; i < to; ++i) {
        width += metrics.horizontalAdvance(QChar(Line.Shown()[i]));
    }
    return width;
}

QRect SecretEdit::CharacterRect(int index) const {
    // The position after the last character is valid for the caret but has no character, so it
    // gets an empty rectangle.
    if (index < 0 || index >= Line.Length()) {
        return {};
    }
    const QRect rect = TextRect();
    const int left = rect.left() + Advance(0, index) - ScrollX;
    return {left, rect.top(), Advance(index, index + 1), rect.height()};
}

// The nearest gap between characters: each character's left half belongs to the gap before it, its
// right half to the one after. With characters 8 wide, 3 gives position 0 and 5 gives 1.
int SecretEdit::PositionAt(int x) const {
    const int target = x - TextRect().left() + ScrollX;
    const QFontMetrics metrics = fontMetrics();
    int left = 0;
    for (int i = 0; i < Line.Length(); ++i) {
        const int width = metrics.horizontalAdvance(QChar(Line.Shown()[i]));
        if (target < left + width / 2) {
            return i;
        }
        left += width;
    }
    return Line.Length();
}

void SecretEdit::KeepCaretVisible() {
    // At least 1, so that the sums below hold in a widget too narrow for any text.
    const int width = std::max(1, TextRect().width());
    const int caretX = Advance(0, Line.Caret());
    if (caretX - ScrollX > width - 1) {
        // Puts the caret in the last visible column: with a width of 100 and the caret at 150,
        // ScrollX becomes 51 and the caret is drawn at 99. If the text later shrinks to 120, the
        // last step lowers ScrollX to 21.
        ScrollX = caretX - width + 1;
    } else if (caretX < ScrollX) {
        ScrollX = caretX;
    }
    // No empty room at the right while text is hidden at the left.
    ScrollX = std::max(0, std::min(ScrollX, Advance(0, Line.Length()) - width + 1));
}

void SecretEdit::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QStyleOptionFrame option = FrameOption();
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);

    const QRect rect = TextRect();
    painter.setClipRect(rect);
    const QFontMetrics metrics = fontMetrics();
    // Centres the line, an odd spare pixel going above: a height of 18 with a font height of 15
    // and ascent of 12 puts the baseline 14 below the top.
    const int baseline = rect.top() + (rect.height() - metrics.height() + 1) / 2 + metrics.ascent();
    const QPalette& colours = palette();
    int x = rect.left() - ScrollX;
    // One character at a time, from the locked buffer: no string of the
    // whole text is ever made.
    for (int i = 0; i < Line.Length() && x < rect.right(); ++i) {
        const int width = metrics.horizontalAdvance(QChar(Line.Shown()[i]));
        // Characters wholly to the left are measured but not drawn; those cut by an edge are drawn
        // and trimmed by the clip.
        if (x + width >= rect.left()) {
            // A selection kept while the focus is elsewhere is not highlighted until it returns.
            const bool selected =
                hasFocus() && i >= Line.SelectionStart() && i < Line.SelectionEnd();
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
        const int caretX = rect.left() + Advance(0, Line.Caret()) - ScrollX;
        painter.fillRect(QRect(caretX, rect.top(), 1, rect.height()),
                         colours.color(QPalette::Text));
    }
}

QSize SecretEdit::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const QStyleOptionFrame option = FrameOption();
    // Room for 17 letters x, whatever the text or limit, so the size tells nothing about the
    // secret's length. At 7 pixels a letter that is 123 wide before the style adds its frame.
    const QSize text(metrics.horizontalAdvance(QLatin1Char('x')) * 17 + 2 * HorizontalMargin,
                     metrics.height() + 2 * VerticalMargin);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, this);
}

QSize SecretEdit::minimumSizeHint() const {
    return sizeHint();
}
