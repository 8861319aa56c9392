/*
 * Scans /proc/self/smaps in order: a line that starts with an address range tells whether the
 * address lies in that mapping (the end is exclusive), and the first VmFlags line met while inside
 * is the answer.
 */
#include "mapping_flags.h"

#include <cstdint>
#include <fstream>
#include <sstream>

std::string MappingFlags(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= at && at < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line + " ";
        }
    }
    return "";
}
