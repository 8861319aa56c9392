#pragma once
// What every edit does with text about to go in, typed or pasted: it takes
// the text whole or refuses it whole, with a beep and a short note beside the
// edit that says why. Nothing typed is ever dropped or cut without a sign.
//
// An edit widget (line, notes, secret) uses it in two steps:
//
//     const TInsertionCheck check =
//         CheckInsertion(text, bytesThatStay, byteLimit, /*lineBreaks=*/false);
//     if (!check.Accepted) {
//         RefuseInsertion(this, check);    // beep + note; insert nothing
//         return;
//     }
//     // insert text (ToWindows1252 now succeeds)
//
// bytesThatStay is the edit's byte count less its selection (the selection
// is what the insertion replaces).

#include <QString>
#include <QStringList>
#include <functional>

class QKeyEvent;
class QWidget;

struct TInsertionCheck {
    bool Accepted = true;
    // Why not, in the user's words; empty when accepted.
    QString Note;
};

// text: the insertion as Qt has it ("\n", "\r\n" or "\r" for a line break).
// byteLimit: the most bytes the edit holds; 0 or less for no limit.
// lineBreaks: true for a multi-line edit, where a line break is CR LF and
// counts two bytes; a single-line edit refuses line breaks.
// hidden: a password edit, whose note never shows the refused character.
TInsertionCheck CheckInsertion(const QString& text, int bytesThatStay, int byteLimit,
                               bool lineBreaks, bool hidden = false);

// A paste into a single-line edit without the one line break ("\n", "\r\n"
// or "\r") that a copied line ends in; a line break inside stays.
QString WithoutTrailingLineBreak(const QString& text);

// The character a note names: "U+0430, a Cyrillic letter".
QString DescribeCharacter(char32_t codePoint);

// True when the key types a character into an edit (no Ctrl or Alt, no Tab).
bool IsTypedText(const QKeyEvent* event);

// The text with every line break ("\r\n", "\r", U+2028, U+2029) as "\n".
QString WithPlainLineBreaks(const QString& text);
// The bytes that a text takes in a multi-line edit: one a character, two a
// line break ("\n", U+2028, U+2029; CR LF in bytes).
int LineBytes(const QString& text);

// Beeps and shows the check's note beside the control for a few seconds.
void RefuseInsertion(QWidget* control, const TInsertionCheck& check);

// The note shown beside a control, a few seconds long; any control can have
// one. A new note replaces the one shown in the same window. It stands where
// it hides no other control (to the right of the control, else in the free
// space nearest to it); with untilFocusMoves it also goes when the focus
// leaves the control.
void ShowControlNote(QWidget* control, const QString& note, bool untilFocusMoves = false);
// The object name of a window's note (a QLabel, a direct child of the window).
inline constexpr const char* ControlNoteName = "wardlock-control-note";
// The note shown last in any window, even one that has gone since; for tests.
QString LastControlNote();
// The last few notes shown in any window, the newest last; for tests.
QStringList RecentControlNotes();

// The program's beep; counted, so that tests can hear it.
void Beep();
int BeepCount();

// The note shown in `window`, when it says `note`: kept for `milliseconds`
// from now, or hidden at once (0).
void KeepControlNote(QWidget* window, const QString& note, int milliseconds);
// Moves the note that says `note` inside `control`, at its width: at its
// bottom, or at its top where the bottom shows a list's current row. For a
// note that stays a while, so that it hides neither the menu bar nor a
// button.
void PlaceControlNoteInside(QWidget* control, const QString& note);

// Keeps the note that says `note` in `window` until the user acts in that
// window (a key, a click) after now, rather than for a time. A click on the
// note itself also runs `clicked`, when given, once the note has gone.
void KeepControlNoteUntilInput(QWidget* window, const QString& note,
                               std::function<void()> clicked = {});
// The note's text with at most `lines` lines inside `control` (as
// PlaceControlNoteInside wraps it): the whole text and `offer` (when given)
// when they fit, else the text's first sentence (up to a full stop and a
// space, outside quotes) and `offer`, or `more` without one.
QString NoteFitting(QWidget* control, const QString& text, int lines, const QString& more,
                    const QString& offer = {});
