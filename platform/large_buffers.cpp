#include "large_buffers.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr std::uintptr_t LargePage = std::uintptr_t{2} << 20;

} // namespace

void PreferLargePages(void* start, std::size_t size) noexcept {
    const auto from = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t first = (from + LargePage - 1) & ~(LargePage - 1);
    const std::uintptr_t last = (from + size) & ~(LargePage - 1);
    if (last > first) {
        // Advice only: a system without large pages keeps small ones.
        (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
}
