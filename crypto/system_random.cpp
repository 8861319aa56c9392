/*
 * Fills buffers from getrandom, with a variant that falls back to the clock when its source fails.
 */
#include "system_random.h"

#include <sys/random.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

bool SystemRandomFill(void* data, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        // May give fewer bytes than asked, so the loop continues behind those received.
        const ssize_t got = ::getrandom(bytes, size, 0);
        if (got < 0) {
            // A signal came before any byte was delivered; ask again.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

void RandomOrClockFill(void* data, std::size_t size, RandomFill random) {
    if (random(data, size)) {
        return;
    }
    timespec fine{};
    clock_gettime(CLOCK_REALTIME, &fine);
    // Bytes beyond the timespec keep what they held.
    std::memcpy(data, &fine, std::min(sizeof fine, size));
}
