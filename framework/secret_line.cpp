/*
 * Edits one line of secret text in two fixed locked buffers: the Windows-1252 bytes and the UTF-16
 * units shown for them, one unit a byte. Each edit changes the bytes first, then Count, and then
 * calls RebuildShown, which brings the shown units into step and wipes those past the end. Count
 * stays within 0 and Capacity, and caret and anchor within 0 and Count. Apply maps keyboard
 * commands onto the same moves and deletions that other callers use.
 */
#include "secret_line.h"

#include "secret_buffer.h"
#include "windows_1252_table.h"
#include "wipe.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

struct SecretLine::TStorage {
    SecretBuffer<Capacity + 1, SecretMemory::Locked> Bytes;
    SecretBuffer<Capacity * sizeof(char16_t), SecretMemory::Locked> ShownBytes;

    // Page-aligned, so it holds UTF-16 units as well as bytes.
    char16_t* Shown() { return reinterpret_cast<char16_t*>(ShownBytes.Data()); }
    const char16_t* Shown() const { return reinterpret_cast<const char16_t*>(ShownBytes.Data()); }
};

namespace {

// Once a process: the README promises a locked edit, so an unlocked one is said.
void TellNotLocked() {
    static std::atomic<bool> told{false};
    // The exchange lets just the first caller see false, even when several threads create lines at
    // once.
    if (!told.exchange(true)) {
        std::fputs("wardlock: the password edits could not be locked in memory (the limit of "
                   "locked memory, RLIMIT_MEMLOCK, is reached); what they hold may be written "
                   "to swap\n",
                   stderr);
    }
}

} // namespace

SecretLine::SecretLine(bool passwordStyle)
    : Storage(std::make_unique<TStorage>()), PasswordStyle(passwordStyle) {
    if (!IsLocked()) {
        TellNotLocked();
    }
}

// Defined here because TStorage is complete only in this file.
SecretLine::~SecretLine() = default;

bool SecretLine::IsLocked() const {
    // Both buffers must be locked, since without password style the shown units reveal the text as
    // well.
    return Storage->Bytes.IsLocked() && Storage->ShownBytes.IsLocked();
}

const char16_t* SecretLine::Shown() const {
    return Storage->Shown();
}

std::string_view SecretLine::Text() const {
    return {Storage->Bytes.Data(), static_cast<std::size_t>(Count)};
}

std::string_view SecretLine::SelectedText() const {
    return Text().substr(static_cast<std::size_t>(SelectionStart()),
                         static_cast<std::size_t>(SelectionEnd() - SelectionStart()));
}

int SecretLine::CopyText(char* buffer, int size) const {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    // One byte is kept for the terminator: a text of 10 bytes and a size of 4 copy 3 bytes.
    const int count = std::min(Count, size - 1);
    std::memcpy(buffer, Storage->Bytes.Data(), static_cast<std::size_t>(count));
    buffer[count] = '\0';
    return count;
}

// The shown characters from a position on are rebuilt in place; nothing of
// the old text stays behind the new end.
void SecretLine::RebuildShown(int from) {
    char16_t* shown = Storage->Shown();
    const char* bytes = Storage->Bytes.Data();
    // Units before from are left as they are, so from must not lie after the first changed byte.
    for (int i = from; i < Count; ++i) {
        shown[i] = PasswordStyle ? PasswordCharacter
                                 : static_cast<char16_t>(Windows1252ToCodePoint(
                                       static_cast<unsigned char>(bytes[i])));
    }
    SecureWipe(shown + Count, (Capacity - Count) * sizeof(char16_t));
}

void SecretLine::SetText(std::string_view bytes) {
    const int removed = Count;
    // The old text is wiped before the new one is copied, so bytes must not point into this line's
    // own text. The wipe also clears the tail when the new text is shorter.
    Storage->Bytes.Wipe();
    Count = static_cast<int>(std::min<std::size_t>(bytes.size(), Capacity));
    std::memcpy(Storage->Bytes.Data(), bytes.data(), static_cast<std::size_t>(Count));
    CaretAt = AnchorAt = Count;
    RebuildShown(0);
    // Recorded as a full replacement, even when the new text equals the old.
    Change = {0, removed, Count};
    ++Changes;
}

int SecretLine::Insert(std::string_view bytes) {
    const int from = SelectionStart();
    const int removed = SelectionEnd() - from;
    DeleteSelection();
    // Measured after the selection is gone, so the room it frees counts. With 250 bytes left in
    // the line, 10 new ones are cut to 5.
    const int adding = std::min(static_cast<int>(bytes.size()), Capacity - Count);
    char* at = Storage->Bytes.Data() + CaretAt;
    // Opens a gap at the caret; memmove is needed because the ranges overlap. Replacing "bc" in
    // "abcde" with "XYZ" leaves "ade" and the caret at 1, moves "de" from 1 to 4 and gives
    // "aXYZde" with the caret at 4.
    std::memmove(at + adding, at, static_cast<std::size_t>(Count - CaretAt));
    std::memcpy(at, bytes.data(), static_cast<std::size_t>(adding));
    Count += adding;
    CaretAt = AnchorAt = CaretAt + adding;
    RebuildShown(from);
    if (adding > 0 || removed > 0) {
        // Overwrites the record DeleteSelection made, so a watcher sees one replacement. Revision
        // still rises by two when a selection was replaced by text.
        Change = {from, removed, adding};
        ++Changes;
    }
    return adding;
}

void SecretLine::DeleteRange(int from, int to) {
    // Callers may pass positions just outside the text; clamping turns those into an empty range,
    // which changes nothing but still drops the selection.
    from = std::clamp(from, 0, Count);
    to = std::clamp(to, from, Count);
    if (from < to) {
        char* text = Storage->Bytes.Data();
        std::memmove(text + from, text + to, static_cast<std::size_t>(Count - to));
        Count -= to - from;
        // Wipes what the move left behind the new end.
        SecureWipe(text + Count, Storage->Bytes.size() - static_cast<std::size_t>(Count));
        RebuildShown(from);
        Change = {from, to - from, 0};
        ++Changes;
    }
    CaretAt = AnchorAt = from;
}

void SecretLine::DeleteSelection() {
    DeleteRange(SelectionStart(), SelectionEnd());
}

void SecretLine::MoveTo(int position, bool select) {
    CaretAt = std::clamp(position, 0, Count);
    if (!select) {
        AnchorAt = CaretAt;
    }
}

void SecretLine::SelectAll() {
    // The anchor goes to the start and the caret to the end, so a later extending move shifts the
    // end.
    AnchorAt = 0;
    CaretAt = Count;
}

// Qt's line edit moves by its text layout: the characters Unicode calls
// spaces (of those Windows-1252 has) and a fixed set of separators.
bool SecretLine::IsSpaceAt(int i) const {
    // Reads the shown units, which are all asterisks in password style; the word methods therefore
    // return before they get here.
    const char16_t c = Storage->Shown()[i];
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == u'\u00A0';
}

bool SecretLine::IsSeparatorAt(int i) const {
    // The underscore is not listed, so "my_name" is one word.
    static constexpr std::u16string_view Separators = u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\";
    return Separators.find(Storage->Shown()[i]) != std::u16string_view::npos;
}

int SecretLine::NextWordStart(int from) const {
    if (PasswordStyle) {
        return Count;
    }
    int i = std::clamp(from, 0, Count);
    // In "foo, bar" this goes from 0 to 3, the comma, and from 3 over comma and space to 5.
    // Starting on a space, both branches stand still and only the space loop moves.
    if (i < Count && IsSeparatorAt(i)) {
        while (i < Count && IsSeparatorAt(i)) {
            ++i;
        }
    } else {
        while (i < Count && !IsSpaceAt(i) && !IsSeparatorAt(i)) {
            ++i;
        }
    }
    while (i < Count && IsSpaceAt(i)) {
        ++i;
    }
    return i;
}

int SecretLine::PreviousWordStart(int from) const {
    if (PasswordStyle) {
        return 0;
    }
    int i = std::clamp(from, 0, Count);
    // The mirror of NextWordStart, but spaces are skipped first: in "foo, bar" 5 goes to 3, and 3
    // to 0.
    while (i > 0 && IsSpaceAt(i - 1)) {
        --i;
    }
    if (i > 0 && IsSeparatorAt(i - 1)) {
        while (i > 0 && IsSeparatorAt(i - 1)) {
            --i;
        }
    } else {
        while (i > 0 && !IsSpaceAt(i - 1) && !IsSeparatorAt(i - 1)) {
            --i;
        }
    }
    return i;
}

// As Qt's line edit: from the word's start to its end, spaces after it left out.
void SecretLine::SelectWordAt(int position) {
    if (PasswordStyle) {
        SelectAll();
        return;
    }
    position = std::clamp(position, 0, Count);
    // Going forward and then back finds the start even when position is already a word's start,
    // where going back alone would land on the word before.
    const int start = PreviousWordStart(NextWordStart(position));
    int end = NextWordStart(start);
    // Trimming stops at position, so a spot within the spaces stays covered. In "ab  cd" position
    // 1 selects 0 to 2, while position 3 selects 0 to 3.
    while (end > position && end > start && IsSpaceAt(end - 1)) {
        --end;
    }
    AnchorAt = start;
    CaretAt = end;
}

bool SecretLine::Apply(TEditCommand command) {
    const int length = Count;
    // Taken before the switch; with a selection, the delete commands remove just that and ignore
    // the character or word beside the caret.
    const int start = SelectionStart();
    const int end = SelectionEnd();
    const bool selection = HasSelection();
    switch (command) {
    case TEditCommand::SelectAll:
        SelectAll();
        break;
    case TEditCommand::MoveToStart:
    case TEditCommand::SelectToStart:
        MoveTo(0, command == TEditCommand::SelectToStart);
        break;
    case TEditCommand::MoveToEnd:
    case TEditCommand::SelectToEnd:
        MoveTo(Count, command == TEditCommand::SelectToEnd);
        break;
    case TEditCommand::PreviousChar:
        // Left with a selection lands at its start, as in any edit.
        MoveTo(selection ? start : CaretAt - 1, false);
        break;
    case TEditCommand::NextChar:
        MoveTo(selection ? end : CaretAt + 1, false);
        break;
    case TEditCommand::SelectPreviousChar:
    case TEditCommand::SelectNextChar:
        MoveTo(CaretAt + (command == TEditCommand::SelectNextChar ? 1 : -1), true);
        break;
    case TEditCommand::PreviousWord:
    case TEditCommand::SelectPreviousWord:
        MoveTo(PreviousWordStart(CaretAt), command == TEditCommand::SelectPreviousWord);
        break;
    case TEditCommand::NextWord:
    case TEditCommand::SelectNextWord:
        MoveTo(NextWordStart(CaretAt), command == TEditCommand::SelectNextWord);
        break;
    case TEditCommand::DeleteBack:
        // At the start of the text this asks for -1 to 0, which DeleteRange clamps to nothing.
        DeleteRange(selection ? start : CaretAt - 1, selection ? end : CaretAt);
        break;
    case TEditCommand::DeleteForward:
        DeleteRange(selection ? start : CaretAt, selection ? end : CaretAt + 1);
        break;
    case TEditCommand::DeleteStartOfWord:
        DeleteRange(selection ? start : PreviousWordStart(CaretAt), selection ? end : CaretAt);
        break;
    case TEditCommand::DeleteEndOfWord:
        DeleteRange(selection ? start : CaretAt, selection ? end : NextWordStart(CaretAt));
        break;
    case TEditCommand::Copy:
    case TEditCommand::Cut:
    case TEditCommand::Paste:
        break;
    }
    // Comparing lengths is enough, because no command here inserts text: a change is always a
    // shortening.
    return Count != length;
}
