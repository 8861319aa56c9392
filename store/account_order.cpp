#include "account_order.h"

#include "ascii.h"

namespace {

// Compared as unsigned values: upper-half bytes sort after ASCII.
unsigned Fold(char c) {
    return static_cast<unsigned char>(AsciiUpper(c));
}

} // namespace

int CompareAccounts(const char* a, const char* b) {
    for (std::size_t i = 0; i < TPassListEntry::AccountWidth; ++i) {
        const unsigned ca = Fold(a[i]);
        const unsigned cb = Fold(b[i]);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        if (ca == 0) {
            return 0;
        }
    }
    // A full field without a terminator: its 32 bytes are the whole key.
    return 0;
}
