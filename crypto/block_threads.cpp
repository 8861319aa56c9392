/*
 * Splits a range of blocks into nearly equal runs, works on the first in the calling thread and
 * the others in new threads, and joins them all before returning. BlockRunsFor picks the number of
 * runs, held down by the process-wide ThreadLimit, and ForEachBlockRun takes that number from its
 * caller.
 */
#include "block_threads.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::atomic<std::size_t> ThreadLimit{0};

std::size_t Cores() {
    return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}

} // namespace

std::size_t BlockRunsFor(std::size_t blocks) {
    const std::size_t limit = ThreadLimit.load();
    const std::size_t threads = limit != 0 ? limit : Cores();
    // 1000 blocks give 1000 / 256 = 3 runs on eight cores; 100 blocks give 0, raised to 1.
    return std::clamp<std::size_t>(blocks / BlocksPerThreadMinimum, 1, threads);
}

void SetBlockThreadLimit(std::size_t threads) {
    ThreadLimit = threads;
}

void ForEachBlockRun(
    std::size_t blocks, std::size_t runs,
    const std::function<void(std::size_t run, std::size_t begin, std::size_t end)>& work) {
    runs = std::max<std::size_t>(runs, 1);
    // Runs differ by one block at most, the longer ones first.
    const auto begin = [&](std::size_t run) {
        // 10 blocks in 4 runs begin at 0, 3, 6 and 8; begin(4) is 10, the end.
        return run * (blocks / runs) + std::min(run, blocks % runs);
    };
    std::vector<std::thread> threads;
    std::vector<std::size_t> refused;
    try {
        // Room is taken before any thread starts, so the push_back in the handlers below cannot
        // throw while threads are running.
        threads.reserve(runs - 1);
        refused.reserve(runs - 1);
    } catch (const std::bad_alloc&) {
        threads.clear();
        runs = 1; // no room to keep threads: all on this one
    }
    for (std::size_t run = 1; run < runs; ++run) {
        try {
            threads.emplace_back(std::cref(work), run, begin(run), begin(run + 1));
        } catch (const std::system_error&) {
            refused.push_back(run);
        } catch (const std::bad_alloc&) {
            refused.push_back(run);
        }
    }
    work(0, begin(0), begin(1));
    for (const std::size_t run : refused) {
        work(run, begin(run), begin(run + 1));
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}
