#pragma once
// The edit for a password. Its text lives only in a buffer of its own, in
// memory locked against swapping, as Windows-1252 bytes; it is wiped when the
// text changes and when the edit goes. The edit draws its text (or asterisks)
// itself, so no Qt string ever holds the whole text in memory that Qt frees:
// the one string it hands to Qt (for drawing, and to an assistive
// technology) points into its own buffer. An input method is told nothing of
// the text. It takes no part in the window system's PRIMARY selection, keeps
// no undo history, and in password style gives nothing to the clipboard.

#include <QBasicTimer>
#include <QWidget>
#include <memory>
#include <string_view>

class SecretEdit : public QWidget {
public:
    // The most bytes an edit can hold; a longer limit is cut to it.
    static constexpr int Capacity = 255;

    SecretEdit(QWidget* parent, bool passwordStyle);
    ~SecretEdit() override;

    bool IsPasswordStyle() const { return PasswordStyle; }
    // The most bytes the user can type or paste (0: Capacity).
    void SetByteLimit(int maxBytes);
    int ByteLimitValue() const { return Limit; }

    int Length() const { return Count; }
    // At most size - 1 bytes and a terminator; returns the bytes copied.
    int CopyText(char* buffer, int size) const;
    // Text set by the program: kept up to Capacity bytes, whatever the limit.
    void SetText(std::string_view bytes);
    // Selects all and deletes it.
    void Clear();
    void SelectAll();
    // Moves the caret to the end without a selection.
    void MoveToEnd();
    bool HasSelection() const { return Anchor != Caret; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Draws the text and answers an assistive technology from here; valid
    // until the text next changes.
    QString ShownView(int from, int count) const;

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
    struct TStorage;

    // True when it went in; else the user has heard and read why not.
    bool InsertChecked(const QString& text);
    void ReplaceSelection(const QString& text);
    void DeleteRange(int from, int to);
    void Paste();
    void CopySelection() const;
    void MoveCaret(int position, bool select);
    int WordEnd(int from) const;
    int WordStart(int from) const;
    bool HandlesShortcut(QKeyEvent* event) const;
    void TextChanged();

    // Geometry of the drawn text.
    QRect TextRect() const;
    int Advance(int from, int to) const;
    int PositionAt(int x) const;
    void KeepCaretVisible();

    std::unique_ptr<TStorage> Storage;
    bool PasswordStyle;
    int Limit = Capacity;
    int Count = 0;
    int Caret = 0;
    int Anchor = 0;
    int ScrollX = 0;
    bool CaretShown = false;
    QBasicTimer Blink;
};
