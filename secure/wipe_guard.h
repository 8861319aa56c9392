#pragma once
// Wipes a local secret (a plaintext block, a work record, a copied entry)
// when its scope ends, on every path out of it, exceptions included.

#include "wipe.h"

#include <cstddef>
#include <type_traits>

class WipeGuard {
public:
    WipeGuard(void* data, std::size_t size) : Data(data), Size(size) {}
    // The whole object: no size to get wrong.
    template <typename T>
    requires(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>) explicit WipeGuard(T& object)
        : Data(&object), Size(sizeof object) {}
    ~WipeGuard() { SecureWipe(Data, Size); }
    WipeGuard(const WipeGuard&) = delete;
    WipeGuard& operator=(const WipeGuard&) = delete;

private:
    void* Data;
    std::size_t Size;
};
