#pragma once
// The text of a secret edit without its widget: the Windows-1252 bytes, the
// characters shown for them (asterisks in password style), the caret and the
// selection, and every editing command of the keyboard. It includes no Qt, so
// that it is tested on its own; the widget (internal/secret_edit.h) turns
// keys into commands and draws what this holds.
//
// Bytes and shown characters live in locked pages of their own, wiped when
// the text changes and when the line goes. Nothing is copied out but by
// CopyText, into the caller's buffer.

#include <cstdint>
#include <memory>
#include <string_view>

// What a key asks of an edit. Copy, Cut and Paste need the clipboard, so the
// widget does them; the line does the rest.
enum class TEditCommand : std::uint8_t {
    SelectAll,
    Copy,
    Cut,
    Paste,
    MoveToStart,
    MoveToEnd,
    SelectToStart,
    SelectToEnd,
    PreviousChar,
    NextChar,
    SelectPreviousChar,
    SelectNextChar,
    PreviousWord,
    NextWord,
    SelectPreviousWord,
    SelectNextWord,
    DeleteBack,
    DeleteForward,
    DeleteStartOfWord,
    DeleteEndOfWord,
};

// The last change of the text: at Position, Removed characters went and
// Inserted came.
struct TLineChange {
    int Position = 0;
    int Removed = 0;
    int Inserted = 0;
};

class SecretLine {
public:
    // The most bytes a line holds.
    static constexpr int Capacity = 255;
    static constexpr char16_t PasswordCharacter = u'*';

    explicit SecretLine(bool passwordStyle);
    ~SecretLine();
    SecretLine(const SecretLine&) = delete;
    SecretLine& operator=(const SecretLine&) = delete;

    bool IsPasswordStyle() const { return PasswordStyle; }
    // False when the system refused to lock the pages (RLIMIT_MEMLOCK).
    bool IsLocked() const;

    int Length() const { return Count; }
    int Caret() const { return CaretAt; }
    int Anchor() const { return AnchorAt; }
    int SelectionStart() const { return CaretAt < AnchorAt ? CaretAt : AnchorAt; }
    int SelectionEnd() const { return CaretAt < AnchorAt ? AnchorAt : CaretAt; }
    bool HasSelection() const { return CaretAt != AnchorAt; }
    bool AllSelected() const {
        return Count > 0 && SelectionStart() == 0 && SelectionEnd() == Count;
    }

    // One UTF-16 unit a byte; valid until the text next changes.
    const char16_t* Shown() const;
    // The text and the selected part of it, to compare or hand on in place.
    std::string_view Text() const;
    std::string_view SelectedText() const;
    // At most size - 1 bytes and a terminator; returns the bytes copied.
    int CopyText(char* buffer, int size) const;

    // Replaces the text (cut to Capacity); the caret goes to its end.
    void SetText(std::string_view bytes);
    // Replaces the selection with as much of bytes as fits; returns the bytes taken.
    int Insert(std::string_view bytes);
    void DeleteSelection();
    void MoveTo(int position, bool select);
    void SelectAll();
    // Selects the word at a position, without the spaces after it.
    void SelectWordAt(int position);

    // Where Ctrl+Right and Ctrl+Left go from a position: as Qt's line edit,
    // past the word (or the run of separators) and the spaces after it, or
    // back over spaces and then the word. A password shows no words: its ends.
    int NextWordStart(int from) const;
    int PreviousWordStart(int from) const;

    // Runs a command other than Copy, Cut and Paste; true when the text changed.
    bool Apply(TEditCommand command);

    // Counts the changes of the text, for a watcher to tell that one came.
    unsigned Revision() const { return Changes; }
    TLineChange LastChange() const { return Change; }

private:
    struct TStorage;

    void DeleteRange(int from, int to);
    void RebuildShown(int from);
    bool IsSpaceAt(int i) const;
    bool IsSeparatorAt(int i) const;

    std::unique_ptr<TStorage> Storage;
    bool PasswordStyle;
    int Count = 0;
    int CaretAt = 0;
    int AnchorAt = 0;
    unsigned Changes = 0;
    TLineChange Change;
};
