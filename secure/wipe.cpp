#include "wipe.h"

#include <openssl/crypto.h>

void SecureWipe(void* data, std::size_t size) {
    if (data != nullptr && size > 0) {
        OPENSSL_cleanse(data, size);
    }
}

namespace {
// Deeper than any call of the programs goes before they fork.
constexpr std::size_t UnusedStackWiped = std::size_t{256} * 1024;
} // namespace

// Not instrumented, so that the array lies on the real stack and not in a
// sanitizer's stand-in for it; never inlined, so that it lies below the caller.
__attribute__((noinline, no_sanitize("address"))) void WipeUnusedStack() {
    volatile unsigned char below[UnusedStackWiped];
    SecureWipe(const_cast<unsigned char*>(below), sizeof below);
}
