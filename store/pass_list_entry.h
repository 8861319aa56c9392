#pragma once
// One account entry: four fixed-size text fields of 8-bit characters, each
// ending at its first zero byte. The same 352 bytes open every entry block
// of pass.dat, so the layout is fixed byte for byte.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>

struct TPassListEntry {
    static constexpr std::size_t AccountWidth = 32;
    static constexpr std::size_t UsernameWidth = 32;
    static constexpr std::size_t PasswordWidth = 32;
    static constexpr std::size_t NotesWidth = 256;

    char account[AccountWidth];
    char username[UsernameWidth];
    char password[PasswordWidth];
    char notes[NotesWidth];

    // Four empty texts; the bytes behind the terminators are left as they are.
    TPassListEntry() { account[0] = username[0] = password[0] = notes[0] = '\0'; }
};

static_assert(sizeof(TPassListEntry) == 352);
static_assert(std::is_trivially_copyable_v<TPassListEntry>); // moved and copied as raw bytes
static_assert(offsetof(TPassListEntry, account) == 0);
static_assert(offsetof(TPassListEntry, username) == 32);
static_assert(offsetof(TPassListEntry, password) == 64);
static_assert(offsetof(TPassListEntry, notes) == 96);

// The text in the `width` bytes of a field: up to its first zero byte,
// never past its width.
inline std::string_view FieldText(const char* field, std::size_t width) {
    return {field, strnlen(field, width)};
}
template <std::size_t Width> std::string_view FieldText(const char (&field)[Width]) {
    return FieldText(field, Width);
}

// True when the four texts of `a` and `b` are equal, byte for byte; the bytes
// behind the terminators do not count.
inline bool SameEntry(const TPassListEntry& a, const TPassListEntry& b) {
    return FieldText(a.account) == FieldText(b.account) &&
           FieldText(a.username) == FieldText(b.username) &&
           FieldText(a.password) == FieldText(b.password) &&
           FieldText(a.notes) == FieldText(b.notes);
}

// Puts `text` into the `width` bytes of a field, cut to width - 1 bytes so
// that a terminator fits, with every byte behind it zero (no stray bytes of a
// buffer reach a saved block). `text` may lie in the field itself. True when
// the text had to be cut.
inline bool PutFieldText(char* field, std::size_t width, std::string_view text) {
    const std::size_t length = std::min(text.size(), width - 1);
    if (length > 0) { // an empty view may hold no pointer at all
        std::memmove(field, text.data(), length);
    }
    std::memset(field + length, 0, width - length);
    return length < text.size();
}

// Puts the four texts into `entry` in place, each cut to fit its field. In
// place, so no unwiped temporary copy of a password is made.
inline void SetEntryTexts(TPassListEntry& entry, std::string_view account,
                          std::string_view username, std::string_view password,
                          std::string_view notes) {
    PutFieldText(entry.account, sizeof entry.account, account);
    PutFieldText(entry.username, sizeof entry.username, username);
    PutFieldText(entry.password, sizeof entry.password, password);
    PutFieldText(entry.notes, sizeof entry.notes, notes);
}

// The four texts of `from`, each up to its terminator, into `to`.
inline void CopyEntryTexts(const TPassListEntry& from, TPassListEntry& to) {
    SetEntryTexts(to, FieldText(from.account), FieldText(from.username), FieldText(from.password),
                  FieldText(from.notes));
}
