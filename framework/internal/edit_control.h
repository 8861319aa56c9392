#pragma once
// What the framework asks of every edit widget (the line edit, the notes edit
// and the secret edit), in the program's Windows-1252 bytes: one interface,
// so that no caller tells the three apart.

#include <string_view>

class QWidget;

class EditControl {
public:
    virtual ~EditControl() = default;

    // The most bytes the user can type or paste (0: the edit's own limit).
    virtual void SetByteLimit(int maxBytes) = 0;
    virtual int ByteLimitValue() const = 0;
    // Empties the edit, leaving nothing of the old text in an undo history.
    virtual void ClearText() = 0;
    // At most size - 1 bytes and a terminator, line breaks as CR LF; returns
    // the bytes copied. Nothing of the text is left anywhere else.
    virtual int CopyText(char* buffer, int size) const = 0;
    virtual int TextLength() const = 0;
    // Text set by the program.
    virtual void SetText(std::string_view bytes) = 0;
    // Moves the caret to the end without a selection.
    virtual void MoveToEnd() = 0;
    virtual bool HasSelection() const = 0;

protected:
    EditControl() = default;
    EditControl(const EditControl&) = default;
    EditControl& operator=(const EditControl&) = default;
};

// The edit behind a widget, or nullptr when the widget is no edit.
EditControl* EditControlOf(QWidget* widget);
const EditControl* EditControlOf(const QWidget* widget);
