/*
 * Fills a buffer from getrandom, looping over short reads until it is full or an error stops it.
 */
#include "system_random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

bool SystemRandomFill(void* data, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t got = ::getrandom(bytes, size, 0);
        if (got < 0) {
            // Interrupted by a signal before delivering anything, so retry.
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
