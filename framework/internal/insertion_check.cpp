#include "internal/insertion_check.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "internal/text_1252.h"

namespace {

// Long enough to read two short sentences, short enough not to linger.
constexpr int NoteMilliseconds = 4000;
const char* const NoteName = "wardlock-control-note";

int Beeps = 0;
QString LastNote;

bool IsLineBreak(QChar character) {
    return character == QLatin1Char('\n') || character == QChar::ParagraphSeparator ||
           character == QChar::LineSeparator;
}

// The first character (one or two UTF-16 units) that has no Windows-1252
// byte; empty when every character has one. Line breaks are judged apart.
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

QLabel* NoteOf(const QWidget* window) {
    return window == nullptr
               ? nullptr
               : window->findChild<QLabel*>(QLatin1String(NoteName), Qt::FindDirectChildrenOnly);
}

} // namespace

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
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return plain;
}

int LineBytes(const QString& text) {
    int bytes = 0;
    for (QChar character : text) {
        bytes += IsLineBreak(character) ? 2 : 1;
    }
    return bytes;
}

TInsertionCheck CheckInsertion(const QString& text, int bytesThatStay, int byteLimit,
                               bool lineBreaks) {
    const QString plain = WithPlainLineBreaks(text);
    const QString unstorable = FirstUnstorable(plain);
    if (!unstorable.isEmpty()) {
        return {false,
                QStringLiteral("Wardlock cannot store the character \"%1\".").arg(unstorable)};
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
    ShowControlNote(control, check.Note);
}

void ShowControlNote(QWidget* control, const QString& note) {
    if (control == nullptr) {
        return;
    }
    QWidget* window = control->window();
    QLabel* label = NoteOf(window);
    if (label == nullptr) {
        // A child of the window, so that it moves, shows and goes with it.
        label = new QLabel(window);
        label->setObjectName(QLatin1String(NoteName));
        label->setTextFormat(Qt::PlainText);
        label->setFrameShape(QFrame::Box);
        label->setAutoFillBackground(true);
        label->setBackgroundRole(QPalette::ToolTipBase);
        label->setForegroundRole(QPalette::ToolTipText);
        label->setMargin(2);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* timer = new QTimer(label);
        timer->setObjectName(QStringLiteral("hide"));
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, label, &QLabel::hide);
    }
    LastNote = note;
    label->setText(note);
    label->setWordWrap(false);
    label->setMinimumWidth(0);
    label->setMaximumWidth(QWIDGETSIZE_MAX);
    label->adjustSize();
    if (label->width() > window->width() - 4) {
        label->setWordWrap(true);
        label->setFixedWidth(window->width() - 4);
        label->adjustSize();
    }
    // Below the control, or above it where the window ends first.
    const QPoint below = control->mapTo(window, QPoint(0, control->height() + 1));
    int y = below.y();
    if (y + label->height() > window->height()) {
        y = control->mapTo(window, QPoint(0, 0)).y() - label->height() - 1;
    }
    const int x = std::clamp(below.x(), 0, std::max(0, window->width() - label->width()));
    label->move(x, std::max(0, y));
    label->raise();
    label->show();
    label->findChild<QTimer*>(QStringLiteral("hide"))->start(NoteMilliseconds);
}

QString ShownControlNote(const QWidget* window) {
    const QLabel* label = NoteOf(window);
    return label != nullptr && label->isVisible() ? label->text() : QString();
}

void Beep() {
    ++Beeps;
    QApplication::beep();
}

int BeepCount() {
    return Beeps;
}

QString LastControlNote() {
    return LastNote;
}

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
        const QRect current = view->visualRect(view->currentIndex())
                                  .translated(view->viewport()->mapTo(window, QPoint(0, 0)));
        if (current.isValid() && current.intersects(QRect(bottom, label->size()))) {
            at = top;
        }
    }
    label->move(at);
    label->raise();
}
