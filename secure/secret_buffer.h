#pragma once
// A fixed-size buffer for one secret: a password, a key, the text of a
// password edit. It starts zeroed, is wiped when it goes and whenever it is
// given new content, and is never copied or moved (a copy would be one more
// place to wipe). The Locked kind lives in pages of its own, kept out of swap
// and out of core dumps where the system allows it.

#include "wipe.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

enum class SecretMemory : std::uint8_t {
    Inline, // inside the object that holds it: exactly its size, as a char array
    Locked, // in pages of its own, locked in memory (mlock) when the limit allows
};

// Zeroed pages of their own for a Locked buffer. Throws std::bad_alloc when
// no pages can be had; a refused lock leaves them usable, only not locked.
class LockedPages {
public:
    explicit LockedPages(std::size_t size);
    ~LockedPages();
    LockedPages(const LockedPages&) = delete;
    LockedPages& operator=(const LockedPages&) = delete;

    char* Data() const { return Bytes; }
    bool IsLocked() const { return Locked; }

private:
    char* Bytes;
    std::size_t Length; // whole pages
    bool Locked;
};

template <std::size_t Size, SecretMemory Memory = SecretMemory::Inline> class SecretBuffer {
    static_assert(Size > 0);

public:
    SecretBuffer() = default;
    ~SecretBuffer() { Wipe(); }
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;

    static constexpr std::size_t size() { return Size; }
    char* Data() { return Storage.Data(); }
    const char* Data() const { return Storage.Data(); }
    std::span<char, Size> Span() { return std::span<char, Size>(Data(), Size); }
    std::span<const char, Size> Span() const { return std::span<const char, Size>(Data(), Size); }
    // The same bytes for the cipher layer, which works on unsigned bytes.
    std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(Data()); }
    const std::uint8_t* Bytes() const { return reinterpret_cast<const std::uint8_t*>(Data()); }
    char& operator[](std::size_t i) { return Data()[i]; }
    const char& operator[](std::size_t i) const { return Data()[i]; }

    // True for a Locked buffer whose pages the system agreed to lock.
    bool IsLocked() const {
        if constexpr (Memory == SecretMemory::Locked) {
            return Storage.Pages.IsLocked();
        } else {
            return false;
        }
    }

    void Wipe() { SecureWipe(Data(), Size); }

    // All Size bytes from `bytes` (which may be this buffer's own).
    void Assign(std::span<const char, Size> bytes) { std::memmove(Data(), bytes.data(), Size); }

    // A NUL-terminated text, cut to Size - 1 characters, with every byte
    // behind its terminator wiped: nothing of a longer old content lingers.
    // `text` may lie inside this buffer.
    void AssignText(const char* text) {
        const std::size_t length = strnlen(text, Size - 1);
        std::memmove(Data(), text, length);
        SecureWipe(Data() + length, Size - length);
    }

private:
    struct InlineBytes {
        char Bytes[Size] = {};
        char* Data() { return Bytes; }
        const char* Data() const { return Bytes; }
    };
    struct LockedBytes {
        LockedPages Pages{Size};
        char* Data() const { return Pages.Data(); }
    };
    std::conditional_t<Memory == SecretMemory::Inline, InlineBytes, LockedBytes> Storage;
};

// Where a layout counts the bytes (a member the file format or a caller sizes).
static_assert(sizeof(SecretBuffer<32>) == 32);
static_assert(!std::is_copy_constructible_v<SecretBuffer<32>>);
