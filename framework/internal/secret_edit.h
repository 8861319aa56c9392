#pragma once
// The edit for a password: the widget around a SecretLine (secret_line.h),
// which holds the text in locked memory as Windows-1252 bytes. The widget
// turns keys and the mouse into the line's commands and draws the text (or
// asterisks) itself, one character at a time, so no Qt string ever holds the
// whole text in memory that Qt frees. An input method is told nothing of the
// text. It takes no part in the window system's PRIMARY selection, keeps no
// undo history, and in password style gives nothing to the clipboard. An
// assistive technology reads what is shown: asterisks in password style.

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "internal/edit_control.h"
#include "secret_line.h"

class QKeyEvent;
class QStyleOptionFrame;

class SecretEdit : public QWidget, public EditControl {
public:
    // The most bytes an edit can hold; a longer limit is cut to it.
    static constexpr int Capacity = SecretLine::Capacity;

    SecretEdit(QWidget* parent, bool passwordStyle);
    ~SecretEdit() override;

    bool IsPasswordStyle() const { return Line.IsPasswordStyle(); }
    const SecretLine& Content() const { return Line; }

    // EditControl.
    void SetByteLimit(int maxBytes) override;
    int ByteLimitValue() const override { return Limit; }
    void ClearText() override;
    int CopyText(char* buffer, int size) const override { return Line.CopyText(buffer, size); }
    int TextLength() const override { return Line.Length(); }
    // Kept up to Capacity bytes, whatever the limit.
    void SetText(std::string_view bytes) override;
    void MoveToEnd() override;
    bool HasSelection() const override { return Line.HasSelection(); }

    void SelectAll();

    // TEdit::TTextSource: fills the span with at most its size - 1 bytes
    // and a terminator, or says false.
    using TTextSource = std::function<bool(std::span<char>)>;
    // Gives the edit a Generate item in its context menu and its key
    // (GenerateKey), which put the source's text in place of the edit's.
    void SetGenerator(TTextSource source);
    bool HasGenerator() const { return static_cast<bool>(Generator); }
    void Generate();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // The shown characters, for drawing and for an assistive technology; the
    // string refers to the locked buffer and is valid until the text changes.
    QString ShownView(int from, int count) const;
    // Where a character's cell is drawn, in the edit's coordinates.
    QRect CharacterRect(int index) const;
    int PositionAt(int x) const;
    // Moves the caret (and the selection's other end), as the user would.
    void SetSelection(int anchor, int caret);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // Runs a command of the key table.
    void Run(TEditCommand command);
    // True when it went in; else the user has heard and read why not.
    bool InsertChecked(const QString& text);
    void Paste();
    void CopySelection() const;
    void Cut();
    // Every change of the text, the caret or the selection runs through here,
    // so that the drawing and an assistive technology follow it.
    void Change(const std::function<void()>& change);
    void RestartBlink();
    bool IsGenerateKey(const QKeyEvent* event) const;

    // Geometry of the drawn text.
    QStyleOptionFrame FrameOption() const;
    QRect TextRect() const;
    int Advance(int from, int to) const;
    void KeepCaretVisible();

    SecretLine Line;
    TTextSource Generator;
    int Limit = Capacity;
    int ScrollX = 0;
    bool CaretShown = false;
    QBasicTimer Blink;
    // A press soon after a double-click, near it, selects all.
    QElapsedTimer SinceDoubleClick;
    QPoint DoubleClickAt;
};

// The key of Generate, where an edit has it.
inline constexpr QKeyCombination GenerateKey{Qt::ControlModifier, Qt::Key_G};

// The command a key asks of a single-line edit; nullopt for a key that is
// not an editing key (Enter, Escape, Tab and the rest are the dialog's).
std::optional<TEditCommand> EditCommandOf(const QKeyEvent* event);
