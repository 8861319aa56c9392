#pragma once
// The capabilities the layer has built in, as one static table: the four
// triple-DES records followed by an end record (block size -1).

#include "cipher_context.h"

inline constexpr int CipherBuiltInRecords = 4;

extern CipherCapability CipherBuiltIns[CipherBuiltInRecords + 1];
