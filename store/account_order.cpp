#include "account_order.h"

namespace {

unsigned Fold(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - 0x20u : c;
}

} // namespace

int CompareAccounts(const char* a, const char* b) {
    for (std::size_t i = 0; i < TPassListEntry::AccountWidth; ++i) {
        const unsigned ca = Fold(static_cast<unsigned char>(a[i]));
        const unsigned cb = Fold(static_cast<unsigned char>(b[i]));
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
