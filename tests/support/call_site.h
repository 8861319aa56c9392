#pragma once
// Where a test helper was called from, taken as a default argument, so that
// a failure the helper adds points at the test's line. (std::source_location
// does this too, but clang 14, which the style check runs, cannot compile
// libstdc++ 12's.)

struct CallSite {
    // NOLINTNEXTLINE(google-explicit-constructor): made only as a default argument
    CallSite(const char* file = __builtin_FILE(), int line = __builtin_LINE())
        : File(file), Line(line) {}
    const char* File;
    int Line;
};
