#pragma once
// For tests: the programs started while a StopAtFlush lives stop themselves
// (SIGSTOP) as they flush a file whose name holds `mark`, through the shim
// stop_at_flush_shim.cpp; the test waits for the stop (waitpid with
// WUNTRACED) and may kill the program there, mid-save, without any timing.

#include "preloaded_shim.h"

#include <string>

#ifndef WARDLOCK_STOP_AT_FLUSH_SHIM
#error "WARDLOCK_STOP_AT_FLUSH_SHIM must name the shim library"
#endif

class StopAtFlush {
public:
    explicit StopAtFlush(const std::string& mark) : Mark("WARDLOCK_SHIM_STOP_AT_FLUSH", mark) {}

private:
    PreloadedShim Shim{WARDLOCK_STOP_AT_FLUSH_SHIM};
    ScopedVariable Mark;
};
