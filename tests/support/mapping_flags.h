#pragma once
// What the kernel says of the mapping that holds an address.

#include <string>

// The VmFlags line of the mapping that holds `address`, from /proc/self/smaps,
// with a space at the end (so " lo " finds the last flag too); "" when none.
std::string MappingFlags(const void* address);
