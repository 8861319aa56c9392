#pragma once
// The threads that seal or unseal the blocks of one file: the blocks are cut
// into runs of consecutive blocks, one run per thread, the first on the
// calling thread. A small file stays on the calling thread alone, where
// starting a thread would cost more than it saves. No Qt here: the window,
// the command line and the tests all come through this.

#include <cstddef>
#include <functional>

// Below this many blocks per run another thread does not pay for itself: a
// block takes about 10 microseconds, and on a busy machine a new thread may
// wait a millisecond or more for a core (128 entries on two threads took twice
// as long as on one).
inline constexpr std::size_t BlocksPerThreadMinimum = 256;

// Runs for `blocks` blocks: one per core (or per the limit below), no more than
// one per BlocksPerThreadMinimum blocks, at least one.
std::size_t BlockRunsFor(std::size_t blocks);

// At most `threads` runs from now on; 0 puts back one per core. For the
// benchmarks and the tests, which compare one thread with several.
void SetBlockThreadLimit(std::size_t threads);

// Calls work(run, begin, end) for each of `runs` runs of [0, blocks), on a
// thread each, and returns when all are done. A thread the system refuses is
// made up for on the calling thread. `work` must not throw.
void ForEachBlockRun(
    std::size_t blocks, std::size_t runs,
    const std::function<void(std::size_t run, std::size_t begin, std::size_t end)>& work);
