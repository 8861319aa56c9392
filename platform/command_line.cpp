#include "command_line.h"

#include <cstring>

namespace {

int KeptCount = 0;
char** Kept = nullptr;

} // namespace

void KeepCommandLine(int argc, char** argv) {
    KeptCount = argc;
    Kept = argv;
}

void HideArguments() {
    // The strings themselves, not the array: the kernel shows the memory they
    // lie in, whatever argv points to now.
    for (int i = 1; i < KeptCount; ++i) {
        if (Kept[i] != nullptr) {
            std::memset(Kept[i], 0, std::strlen(Kept[i]));
        }
    }
}
