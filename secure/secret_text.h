#pragma once
// Storage for text that may hold secrets: decrypted entries on their way out,
// a CSV file being imported, typed passwords. Every buffer is wiped when it
// is released, so growth leaves no stale copy behind.

#include "wipe.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

template <typename T> struct WipingAllocator {
    using value_type = T;

    WipingAllocator() = default;
    template <typename U> WipingAllocator(const WipingAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept {
        SecureWipe(p, n * sizeof(T));
        std::allocator<T>{}.deallocate(p, n);
    }

    template <typename U> bool operator==(const WipingAllocator<U>&) const noexcept { return true; }
};

// A vector, not a string: a string keeps short texts inside itself, where no
// allocator sees them.
using SecretText = std::vector<char, WipingAllocator<char>>;

inline void Append(SecretText& text, std::string_view more) {
    text.insert(text.end(), more.begin(), more.end());
}

inline std::string_view View(const SecretText& text) {
    return {text.data(), text.size()};
}
