#pragma once
// The one way Wardlock clears secrets: keys, key schedules, password buffers
// and plaintext blocks are wiped with this before their memory is released
// or reused. The compiler may not drop it as a dead store.

#include <cstddef>

void SecureWipe(void* data, std::size_t size);
