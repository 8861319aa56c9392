#pragma once
// The one way Wardlock clears secrets: keys, key schedules, password buffers
// and plaintext blocks are wiped with this before their memory is released
// or reused. The compiler may not drop it as a dead store.

#include <cstddef>

void SecureWipe(void* data, std::size_t size);

// Wipes the stack below the caller's frame: what calls that have returned left
// there (a plaintext block, registers a library call saved) is gone before a
// process that must hold nothing else, such as a forked clipboard server, goes on.
void WipeUnusedStack();
