#pragma once
// For tests: the programs started while a NoFileLocks lives run on a file
// system without locks: every flock fails with the errno named, and with
// NoLeases every lease too (a network file system, which cannot tell whether
// another process has a file open for writing), through the shim
// no_locks_shim.cpp put in place with LD_PRELOAD. The test program itself is
// not touched.

#include <stdlib.h>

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
    explicit NoFileLocks(const char* error, Leases leases = Leases::Kept) {
        Keep("LD_PRELOAD", WARDLOCK_NO_LOCKS_SHIM, Preload);
        Keep("WARDLOCK_SHIM_FLOCK", error != nullptr ? error : "", Flock);
        Keep("WARDLOCK_SHIM_LEASE", leases == Leases::NoLeases ? "EINVAL" : "", Lease);
        // The sanitizers' runtime would refuse to come after the shim.
        const char* asan = ::getenv("ASAN_OPTIONS");
        Keep(
            "ASAN_OPTIONS",
            ((asan != nullptr ? std::string(asan) + ":" : "") + "verify_asan_link_order=0").c_str(),
            Asan);
    }
    ~NoFileLocks() {
        Restore("LD_PRELOAD", Preload);
        Restore("WARDLOCK_SHIM_FLOCK", Flock);
        Restore("WARDLOCK_SHIM_LEASE", Lease);
        Restore("ASAN_OPTIONS", Asan);
    }
    NoFileLocks(const NoFileLocks&) = delete;
    NoFileLocks& operator=(const NoFileLocks&) = delete;

private:
    struct Saved {
        bool Was = false;
        std::string Value;
    };
    static void Keep(const char* name, const char* value, Saved& saved) {
        if (const char* old = ::getenv(name)) {
            saved = {true, old};
        }
        ::setenv(name, value, 1);
    }
    static void Restore(const char* name, const Saved& saved) {
        if (saved.Was) {
            ::setenv(name, saved.Value.c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    Saved Preload, Flock, Lease, Asan;
};
