#include "internal/insertion_check.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "internal/dialog_widget.h"
#include "internal/text_1252.h"

namespace {

// Long enough to read two short sentences, short enough not to linger.
constexpr int NoteMilliseconds = 4000;

int Beeps = 0;
// The notes shown last, the newest at the back; a few, for tests.
constexpr qsizetype RecentNotesKept = 16;
QStringList RecentNotes;

bool IsLineBreak(QChar character) {
    return character == QLatin1Char('\n') || character == QChar::ParagraphSeparator ||
           character == QChar::LineSeparator;
}

// The first character (one or two UTF-16 units) that has no Windows-1252
// byte; empty when every character has one. Line breaks are judged apart.
// The scripts a refused character is most likely from, by name; others are
// named by their kind alone.
QString ScriptName(QChar::Script script) {
    struct TScript {
        QChar::Script Script;
        const char* Name;
    };
    static constexpr TScript Names[] = {
        {QChar::Script_Latin, "Latin"},
        {QChar::Script_Greek, "Greek"},
        {QChar::Script_Cyrillic, "Cyrillic"},
        {QChar::Script_Armenian, "Armenian"},
        {QChar::Script_Hebrew, "Hebrew"},
        {QChar::Script_Arabic, "Arabic"},
        {QChar::Script_Devanagari, "Devanagari"},
        {QChar::Script_Bengali, "Bengali"},
        {QChar::Script_Thai, "Thai"},
        {QChar::Script_Georgian, "Georgian"},
        {QChar::Script_Hangul, "Korean"},
        {QChar::Script_Hiragana, "Japanese"},
        {QChar::Script_Katakana, "Japanese"},
        {QChar::Script_Han, "Chinese"},
    };
    for (const TScript& entry : Names) {
        if (entry.Script == script) {
            return QLatin1String(entry.Name);
        }
    }
    // An empty name makes DescribeCharacter fall back to the bare kind, such as "symbol".
    return QString();
}

// Returns a surrogate pair whole, so that the note can show and name the real character: U+1F600
// arrives as D83D DE00 and both units come back. A lone surrogate comes back by itself.
QString FirstUnstorable(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar character = text[i];
        if (IsLineBreak(character) || IsWindows1252(character)) {
            continue;
        }
        if (character.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            return text.mid(i, 2);
        }
        return QString(character);
    }
    return QString();
}

const char* const FocusBoundProperty = "wardlock-until-focus-moves";
// The child of a note that keeps it until the user acts in its window.
const char* const UntilInputName = "wardlock-until-input";
const char* const ControlProperty = "wardlock-note-control";

QLabel* NoteOf(const QWidget* window) {
    return window == nullptr ? nullptr
                             : window->findChild<QLabel*>(QLatin1String(ControlNoteName),
                                                          Qt::FindDirectChildrenOnly);
}

// A refusal's note goes when the focus leaves its control: the user has
// moved on, and the note must not hide where they went.
void HideNotesOnFocusMove() {
    // The static makes the connection once per process, however many windows get a note; the one
    // handler looks through all top-level windows.
    static const bool connected = [] {
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                QLabel* label = NoteOf(window);
                if (label == nullptr || !label->isVisible() ||
                    !label->property(FocusBoundProperty).toBool()) {
                    continue;
                }
                // The new focus is null when the application loses it, so switching to another
                // program hides such a note too.
                if (label->property(ControlProperty).value<QObject*>() != now) {
                    label->hide();
                }
            }
        });
        return true;
    }();
    static_cast<void>(connected);
}

QLabel* MakeNote(QWidget* window) {
    HideNotesOnFocusMove();
    // A child of the window, so that it moves, shows and goes with it.
    auto* label = new QLabel(window);
    label->setObjectName(QLatin1String(ControlNoteName));
    // The note quotes what the user typed; as plain text it is not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFrameShape(QFrame::Box);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::ToolTipBase);
    label->setForegroundRole(QPalette::ToolTipText);
    label->setMargin(2);
    // Clicks go through the note to whatever it covers.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* timer = new QTimer(label);
    // ShowControlNote and KeepControlNote look the timer up by this name, so the three must agree.
    timer->setObjectName(QStringLiteral("hide"));
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, label, &QLabel::hide);
    return label;
}

// The widget's rectangle in window coordinates, the common ground for all placement sums; widget
// must be the window itself or lie inside it.
QRect RectIn(const QWidget& window, const QWidget& widget) {
    return {widget.mapTo(&window, QPoint(0, 0)), widget.size()};
}

// The control Tab goes to from this one, or nullptr.
QWidget* NextTabStop(QWidget& control) {
    for (QWidget* next = control.nextInFocusChain(); next != nullptr && next != &control;
         next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled() &&
            DialogOf(next) == DialogOf(&control)) {
            return next;
        }
    }
    return nullptr;
}

// What a note must not cover at all: the control itself, the one Tab goes
// to next and the label that stands to its left (and the menu bar).
std::vector<QRect> KeptClear(const QWidget& window, QWidget& control) {
    std::vector<QRect> rects{RectIn(window, control)};
    if (QWidget* next = NextTabStop(control)) {
        const QRect nextRect = RectIn(window, *next);
        rects.push_back(nextRect);
        for (QLabel* label :
             next->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            // A label belongs to the next control when it ends left of it and shares some height
            // with it: beside a control at 40 to 59, a label at 42 to 55 counts and one at 20 to
            // 35 does not.
            const QRect rect = RectIn(window, *label);
            if (label->isVisible() && rect.right() < nextRect.left() &&
                rect.top() <= nextRect.bottom() && nextRect.top() <= rect.bottom()) {
                rects.push_back(rect);
            }
        }
    }
    for (QMenuBar* bar : window.findChildren<QMenuBar*>()) {
        rects.push_back(RectIn(window, *bar));
    }
    return rects;
}

// The other controls: a note covers them only where the window has no room.
std::vector<QRect> OtherControls(const QWidget& window, const QWidget& note) {
    std::vector<QRect> rects;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const DialogWidget* dialog = DialogOf(widget);
        // Direct children of a dialog are whole controls; their inner parts, such as a list's
        // viewport, would count the same pixels again.
        if (widget != &note && widget->isVisible() && dialog != nullptr &&
            widget->parentWidget() == dialog) {
            rects.push_back(RectIn(window, *widget));
        }
    }
    return rects;
}

// Sums the overlap with each rectangle, so pixels under two overlapping rectangles count twice.
// For the areas to keep clear, all that matters is whether the sum is above zero.
int CoveredArea(const QRect& place, const std::vector<QRect>& rects) {
    int area = 0;
    for (const QRect& rect : rects) {
        const QRect common = rect.intersected(place);
        area += common.isEmpty() ? 0 : common.width() * common.height();
    }
    return area;
}

struct TNotePlace {
    QPoint At;
    // Covered pixels of other controls and the distance to the control.
    long long Cost = -1;
};

// The best place of this size: one that keeps the control, the next one and
// its label clear, covers as little of the rest as can be, and stands near
// the control (to its right first).
TNotePlace BestPlace(QSize size, const QRect& control, const QRect& inside,
                     const std::vector<QRect>& clear, const std::vector<QRect>& others) {
    TNotePlace best;
    const auto consider = [&](QPoint at, int distance) {
        const QRect place(at, size);
        if (!inside.contains(place) || CoveredArea(place, clear) > 0) {
            return;
        }
        // A pixel of distance weighs as much as a short column of covered ones:
        // near the control first, then as little covered as can be.
        const long long cost = CoveredArea(place, others) + 40LL * distance;
        // On equal cost the earlier candidate stays, so the order of the tries matters.
        if (best.Cost < 0 || cost < best.Cost) {
            best = {at, cost};
        }
    };
    // The place to the right has distance 0, while those of the scan start at 1, so it wins
    // whenever it is free.
    consider(QPoint(control.right() + 4, control.top() + (control.height() - size.height()) / 2),
             0);
    const QPoint near(control.left(), control.bottom() + 1);
    // QRect's bottom and right are inclusive, hence the + 1. Steps of two pixels both ways leave
    // about a quarter of the places to try.
    for (int y = inside.top(); y + size.height() <= inside.bottom() + 1; y += 2) {
        for (int x = inside.left(); x + size.width() <= inside.right() + 1; x += 2) {
            consider(QPoint(x, y), (QPoint(x, y) - near).manhattanLength() + 1);
        }
    }
    return best;
}

// Sizes the note: one line, or wrapped to this width.
void FitNote(QLabel& label, int width) {
    // The label is reused and setFixedWidth sets both the minimum and the maximum, so an earlier
    // wrap would otherwise hold the new text to the old width.
    label.setWordWrap(false);
    label.setMinimumWidth(0);
    label.setMaximumWidth(QWIDGETSIZE_MAX);
    label.adjustSize();
    if (label.width() > width) {
        label.setWordWrap(true);
        label.setFixedWidth(width);
        label.adjustSize();
    }
}

// Tries the note at up to the full, three quarters and half of the inner width, and keeps the
// cheapest place. A window 400 wide gives limits of 398, 298 and 199; on a tie the wider one
// stays.
void PlaceNote(QLabel& label, QWidget& control) {
    QWidget* window = label.parentWidget();
    const QRect inside = window->rect().adjusted(1, 1, -1, -1);
    const QRect at = RectIn(*window, control);
    const std::vector<QRect> clear = KeptClear(*window, control);
    const std::vector<QRect> others = OtherControls(*window, label);
    TNotePlace best;
    int bestWidth = inside.width();
    for (const int parts : {4, 3, 2}) {
        const int width = inside.width() * parts / 4;
        FitNote(label, width);
        const TNotePlace place = BestPlace(label.size(), at, inside, clear, others);
        if (place.Cost >= 0 && (best.Cost < 0 || place.Cost < best.Cost)) {
            best = place;
            bestWidth = width;
        }
    }
    // The last trial left the label at the half-width limit, so it is fitted again to the width
    // that won, or to the full width when none did.
    FitNote(label, bestWidth);
    if (best.Cost >= 0) {
        label.move(best.At);
        return;
    }
    // No room that keeps them clear: below the control, or above it where the
    // window ends first (a refusal's note goes as soon as the focus moves).
    int y = at.bottom() + 2;
    if (y + label.height() > window->height()) {
        y = at.top() - label.height() - 1;
    }
    // std::clamp needs its upper bound not below its lower one; the inner max keeps that true for
    // a note wider than the window.
    const int x = std::clamp(at.left(), 0, std::max(0, window->width() - label.width()));
    label.move(x, std::max(0, y));
}

} // namespace

// Pads the code to at least four hex digits and picks the article by the first letter of the
// words: U+0627 gives "U+0627, an Arabic letter" and U+1F600 gives "U+1F600, a symbol".
QString DescribeCharacter(char32_t codePoint) {
    const QString code =
        QStringLiteral("U+%1").arg(static_cast<uint>(codePoint), 4, 16, QLatin1Char('0')).toUpper();
    QString kind = QStringLiteral("character");
    if (QChar::isLetter(codePoint)) {
        kind = QStringLiteral("letter");
    } else if (QChar::isDigit(codePoint)) {
        kind = QStringLiteral("digit");
    } else if (QChar::isPunct(codePoint)) {
        kind = QStringLiteral("punctuation mark");
    } else if (QChar::isSymbol(codePoint)) {
        kind = QStringLiteral("symbol");
    } else if (QChar::isSpace(codePoint)) {
        kind = QStringLiteral("space");
    } else if (QChar::isMark(codePoint)) {
        kind = QStringLiteral("mark");
    }
    // An ideograph is a character, not a letter.
    if (QChar::script(codePoint) == QChar::Script_Han) {
        kind = QStringLiteral("character");
    }
    const QString script = ScriptName(QChar::script(codePoint));
    const QString words = script.isEmpty() ? kind : script + QLatin1Char(' ') + kind;
    const bool vowel = QStringLiteral("AEIOUaeiou").contains(words.at(0));
    return QStringLiteral("%1, %2 %3").arg(code, QLatin1String(vowel ? "an" : "a"), words);
}

// Some keys that edit carry text too: Enter gives a carriage return, Backspace 0x08 and Delete
// 0x7F. The range test on the first unit keeps them out.
bool IsTypedText(const QKeyEvent* event) {
    const QString text = event->text();
    return !text.isEmpty() && !text.at(0).isNull() &&
           (text.at(0).unicode() >= 0x20 || text.at(0) == QLatin1Char('\t')) &&
           text.at(0).unicode() != 0x7F &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
           event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab;
}

QString WithPlainLineBreaks(const QString& text) {
    QString plain = text;
    // The pair goes first; otherwise its "\r" would become a second "\n" and one break would count
    // as two.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return plain;
}

// Expects text from WithPlainLineBreaks: "ab\ncd" takes 6 bytes, but a raw "\r\n" would count 3
// instead of 2. One byte a character holds only once FirstUnstorable has found nothing.
int LineBytes(const QString& text) {
    int bytes = 0;
    for (QChar character : text) {
        bytes += IsLineBreak(character) ? 2 : 1;
    }
    return bytes;
}

// Takes off one break at most, so "a\n\n" keeps its first. The pair is tested before the single
// characters, or its "\r" would stay behind.
QString WithoutTrailingLineBreak(const QString& text) {
    if (text.endsWith(QLatin1String("\r\n"))) {
        return text.left(text.size() - 2);
    }
    if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) {
        return text.left(text.size() - 1);
    }
    return text;
}

// The character test must come first, since the byte count relies on it. With a limit of 10 and 6
// bytes staying, "ab\nc" needs 5 and is refused at 11; exactly 10 would pass.
TInsertionCheck CheckInsertion(const QString& text, int bytesThatStay, int byteLimit,
                               bool lineBreaks, bool hidden) {
    const QString plain = WithPlainLineBreaks(text);
    const QString unstorable = FirstUnstorable(plain);
    if (!unstorable.isEmpty()) {
        if (hidden) {
            // The note's text goes to the screen and into LastNote, so for a hidden edit it gives
            // neither the character nor its code.
            return {false, QStringLiteral("This character cannot be stored in pass.dat.")};
        }
        return {false, QStringLiteral("Wardlock cannot store the character \"%1\" (%2).")
                           .arg(unstorable, DescribeCharacter(unstorable.toUcs4().value(0)))};
    }
    if (!lineBreaks && std::any_of(plain.begin(), plain.end(), IsLineBreak)) {
        return {false, QStringLiteral("Only one line fits here.")};
    }
    if (byteLimit > 0 && bytesThatStay + LineBytes(plain) > byteLimit) {
        return {false, QStringLiteral("Only %1 characters fit here.").arg(byteLimit)};
    }
    return {};
}

void RefuseInsertion(QWidget* control, const TInsertionCheck& check) {
    Beep();
    // Bound to the focus, so the note goes as soon as the user moves to another control.
    ShowControlNote(control, check.Note, true);
}

void ShowControlNote(QWidget* control, const QString& note, bool untilFocusMoves) {
    if (control == nullptr) {
        return;
    }
    QWidget* window = control->window();
    QLabel* label = NoteOf(window);
    if (label == nullptr) {
        label = MakeNote(window);
    }
    RecentNotes.push_back(note);
    if (RecentNotes.size() > RecentNotesKept) {
        RecentNotes.pop_front();
    }
    // A new note is timed again, whatever the one before it was kept for.
    delete label->findChild<QObject*>(QLatin1String(UntilInputName));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setText(note);
    label->setProperty(FocusBoundProperty, untilFocusMoves);
    label->setProperty(ControlProperty, QVariant::fromValue(static_cast<QObject*>(control)));
    PlaceNote(*label, *control);
    label->raise();
    label->show();
    label->findChild<QTimer*>(QStringLiteral("hide"))->start(NoteMilliseconds);
}

void Beep() {
    ++Beeps;
    QApplication::beep();
}

int BeepCount() {
    return Beeps;
}

QString LastControlNote() {
    return RecentNotes.isEmpty() ? QString() : RecentNotes.back();
}

QStringList RecentControlNotes() {
    return RecentNotes;
}

// Comparing the text makes sure that a caller does not prolong or hide a newer note that has since
// taken the label.
void KeepControlNote(QWidget* window, const QString& note, int milliseconds) {
    QLabel* label = NoteOf(window);
    if (label == nullptr || !label->isVisible() || label->text() != note) {
        return;
    }
    if (milliseconds <= 0) {
        label->hide();
        return;
    }
    label->findChild<QTimer*>(QStringLiteral("hide"))->start(milliseconds);
}

namespace {

// Hides its note at the first key or click in the note's window; a click on
// the note runs the note's own action afterwards.
class UntilInput : public QObject {
public:
    UntilInput(QLabel& label, std::function<void()> clicked)
        : QObject(&label), Label(label), Clicked(std::move(clicked)) {
        setObjectName(QLatin1String(UntilInputName));
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        const bool input = type == QEvent::KeyPress || type == QEvent::ShortcutOverride ||
                           type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!input || widget == nullptr || widget->window() != Label.window() ||
            !Label.isVisible()) {
            return false;
        }
        const bool onNote = widget == &Label;
        Label.hide();
        if (onNote && Clicked) {
            // After this event, outside the filter: the action may open a modal window.
            QTimer::singleShot(0, &Label, Clicked);
        }
        deleteLater();
        // A click on the note was meant for it, not for the list below.
        return onNote;
    }

private:
    QLabel& Label;
    std::function<void()> Clicked;
};

// The end of the first sentence: a full stop before a space or the end, not
// inside double quotes; -1 when there is none before the text's end.
qsizetype FirstSentenceEnd(const QString& text) {
    bool quoted = false;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && text[i] == QLatin1Char('.') && text[i + 1] == QLatin1Char(' ')) {
            return i + 1;
        }
    }
    return -1;
}

} // namespace

void KeepControlNoteUntilInput(QWidget* window, const QString& note,
                               std::function<void()> clicked) {
    QLabel* label = NoteOf(window);
    if (label == nullptr || !label->isVisible() || label->text() != note) {
        return;
    }
    label->findChild<QTimer*>(QStringLiteral("hide"))->stop();
    delete label->findChild<QObject*>(QLatin1String(UntilInputName));
    label->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    new UntilInput(*label, std::move(clicked));
}

QString NoteFitting(QWidget* control, const QString& text, int lines, const QString& more,
                    const QString& offer) {
    const QString whole = offer.isEmpty() ? text : text + QLatin1Char(' ') + offer;
    QWidget* window = control != nullptr ? control->window() : nullptr;
    const qsizetype end = FirstSentenceEnd(text);
    if (window == nullptr || end < 0) {
        return whole;
    }
    // As MakeNote and PlaceControlNoteInside make it: the window's font, inset
    // by 2 pixels, a margin of 2 and a frame of 1 on each side.
    const QLabel* label = NoteOf(window);
    const QFontMetrics metrics(label != nullptr ? label->font() : window->font());
    const int width = std::max(1, control->width() - 2 * (2 + 2 + 1));
    const QRect wholeRect =
        metrics.boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX), Qt::TextWordWrap, whole);
    if (wholeRect.height() <= lines * metrics.lineSpacing()) {
        return whole;
    }
    return text.left(end) + QLatin1Char(' ') + (offer.isEmpty() ? more : offer);
}

// Overrides the place that ShowControlNote chose, so it must be called after it; showing a note
// again places it afresh. Does nothing when the window's label holds another text.
void PlaceControlNoteInside(QWidget* control, const QString& note) {
    QWidget* window = control != nullptr ? control->window() : nullptr;
    QLabel* label = NoteOf(window);
    if (label == nullptr || label->text() != note) {
        return;
    }
    constexpr int Inset = 2;
    label->setWordWrap(true);
    label->setFixedWidth(std::max(0, control->width() - 2 * Inset));
    label->adjustSize();
    const QPoint top = control->mapTo(window, QPoint(Inset, Inset));
    const QPoint bottom =
        control->mapTo(window, QPoint(Inset, control->height() - label->height() - Inset));
    QPoint at = bottom;
    if (auto* view = qobject_cast<QAbstractItemView*>(control); view != nullptr) {
        // visualRect is in viewport coordinates and is moved to the window's, where the note lies.
        // Without a current row it is not valid, and the note stays at the bottom.
        const QRect current = view->visualRect(view->currentIndex())
                                  .translated(view->viewport()->mapTo(window, QPoint(0, 0)));
        if (current.isValid() && current.intersects(QRect(bottom, label->size()))) {
            at = top;
        }
    }
    label->move(at);
    label->raise();
}
