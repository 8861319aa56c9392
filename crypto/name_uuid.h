#pragma once
// Name-based UUIDs (RFC 4122, version 5: SHA-1 of a namespace and a name):
// the same namespace and name give the same UUID on every machine and in
// every run, which lets an export name the same thing the same way twice.

#include <array>
#include <cstdint>
#include <string_view>

using Uuid = std::array<std::uint8_t, 16>;

Uuid NameUuid(const Uuid& space, std::string_view name);
