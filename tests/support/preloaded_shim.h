#pragma once
// For tests: what the programs a test starts find in their environment. A
// ScopedVariable sets one variable while it lives; a PreloadedShim has them
// load a shim library with LD_PRELOAD (the test program itself is not
// touched, as a preload takes effect only at the next exec).

#include <stdlib.h>

#include <string>

class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : Name(name) {
        if (const char* old = ::getenv(name)) {
            Was = true;
            Old = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (Was) {
            ::setenv(Name, Old.c_str(), 1);
        } else {
            ::unsetenv(Name);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

    // The variable's value now, or "" when it is unset.
    static std::string Now(const char* name) {
        const char* value = ::getenv(name);
        return value != nullptr ? value : "";
    }

private:
    const char* Name;
    bool Was = false;
    std::string Old;
};

class PreloadedShim {
public:
    explicit PreloadedShim(const char* shim)
        : Preload("LD_PRELOAD", shim), Asan("ASAN_OPTIONS", AsanOptions()) {}

private:
    // The sanitizers' runtime would refuse to come after the shim.
    static std::string AsanOptions() {
        const std::string asan = ScopedVariable::Now("ASAN_OPTIONS");
        return (asan.empty() ? "" : asan + ":") + "verify_asan_link_order=0";
    }
    ScopedVariable Preload;
    ScopedVariable Asan;
};
