#pragma once
// For tests: the programs started while a NoFileLocks lives run on a file
// system without locks: every flock fails with the errno named, and with
// NoLeases every lease too (a network file system, which cannot tell whether
// another process has a file open for writing), through the shim
// no_locks_shim.cpp put in place with LD_PRELOAD. The test program itself is
// not touched.

#include "preloaded_shim.h"

#include <string>

#ifndef WARDLOCK_NO_LOCKS_SHIM
#error "WARDLOCK_NO_LOCKS_SHIM must name the shim library"
#endif

enum class Leases { Kept, NoLeases };

// For a test's name: "Kept" or "NoLeases".
template <typename Info> std::string LeasesName(const Info& info) {
    return info.param == Leases::Kept ? "Kept" : "NoLeases";
}

class NoFileLocks {
public:
    // `error`: "ENOLCK" or "EOPNOTSUPP"; nullptr keeps flock as it is.
    explicit NoFileLocks(const char* error, Leases leases = Leases::Kept)
        : Flock("WARDLOCK_SHIM_FLOCK", error != nullptr ? error : ""),
          Lease("WARDLOCK_SHIM_LEASE", leases == Leases::NoLeases ? "EINVAL" : "") {}

private:
    PreloadedShim Shim{WARDLOCK_NO_LOCKS_SHIM};
    ScopedVariable Flock;
    ScopedVariable Lease;
};
