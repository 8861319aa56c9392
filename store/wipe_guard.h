#pragma once
// Wipes a local secret (a plaintext block, a work record) when its scope
// ends, on every path out of it, exceptions included.

#include "wipe.h"

#include <cstddef>

class WipeGuard {
public:
    WipeGuard(void* data, std::size_t size) : Data(data), Size(size) {}
    ~WipeGuard() { SecureWipe(Data, Size); }
    WipeGuard(const WipeGuard&) = delete;
    WipeGuard& operator=(const WipeGuard&) = delete;

private:
    void* Data;
    std::size_t Size;
};
