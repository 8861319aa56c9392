#include "opening_sentence.h"

#include "data_file.h"

namespace {

// 100000 as "100,000": a long count is read at a glance.
std::string Grouped(std::size_t number) {
    std::string digits = std::to_string(number);
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, 1, ',');
    }
    return digits;
}

} // namespace

std::string OpeningSentence(std::size_t accounts) {
    return "Opening " + std::string(DataFileName) + ": " + Grouped(accounts) +
           (accounts == 1 ? " account..." : " accounts...");
}
