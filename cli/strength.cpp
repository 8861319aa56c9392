/*
 * Turns a Windows-1252 password into an estimate in bits, a class and the words printed for them.
 * The text is converted to NUL-terminated UTF-8 and passed to zxcvbn with a list of related words,
 * and the bits that come back pick the class. For a master password, the stored text is first cut
 * down to the characters that form the key.
 */
#include "strength.h"

#include "secret_text.h"
#include "windows_1252.h"

#include <zxcvbn.h>

#include <cmath>
#include <vector>

namespace {

constexpr std::size_t KeyCharacters = 7; // the cipher's key: the first seven bytes

// Each bound belongs to the class above it: 39.9 bits is poor, 40 is weak, 60 is good and 100 is
// excellent.
StrengthClass ClassOf(double bits) {
    if (bits < WeakBelowBits) {
        return StrengthClass::Poor;
    }
    if (bits < GoodFromBits) {
        return StrengthClass::Weak;
    }
    return bits < ExcellentFromBits ? StrengthClass::Good : StrengthClass::Excellent;
}

// NUL-terminated UTF-8, as the estimator reads it.
SecretText CText(std::string_view windows1252) {
    SecretText text;
    AppendUtf8(text, windows1252);
    text.push_back('\0');
    return text;
}

} // namespace

StrengthEstimate EstimateStrength(std::string_view windows1252,
                                  std::span<const std::string_view> related) {
    const SecretText password = CText(windows1252);
    std::vector<SecretText> words;
    // The dictionary keeps raw pointers into these texts, so the vector must not reallocate while
    // it is filled; one slot for each related word is enough, as empty ones are skipped.
    words.reserve(related.size());
    std::vector<const char*> dictionary;
    for (const std::string_view word : related) {
        if (!word.empty()) {
            words.push_back(CText(word));
            dictionary.push_back(words.back().data());
        }
    }
    // The estimator finds the end of the word list by this null pointer, so it is needed even when
    // no word was added.
    dictionary.push_back(nullptr);
    const double bits = ZxcvbnMatch(password.data(), dictionary.data(), nullptr);
    return {bits, ClassOf(bits)};
}

std::string_view MasterKeyCharacters(std::string_view storedMaster) {
    std::string_view key = storedMaster.substr(0, std::min(storedMaster.size(), KeyCharacters));
    // The filler is a control byte (1 to 31), which no typed password holds;
    // so is the terminator of a shorter text.
    for (std::size_t i = 0; i < key.size(); ++i) {
        // With "abc" followed by filler, the loop stops at index 3 and returns "abc"; seven typed
        // characters come back whole.
        if (static_cast<unsigned char>(key[i]) < 0x20) {
            return key.substr(0, i);
        }
    }
    return key;
}

std::string MasterKeyLine(std::string_view storedMaster) {
    return "master password key (its first " + std::to_string(KeyCharacters) +
           " characters): " + StrengthText(EstimateStrength(MasterKeyCharacters(storedMaster)));
}

std::string_view StrengthWord(StrengthClass strength) {
    switch (strength) {
    case StrengthClass::Poor:
        return "poor";
    case StrengthClass::Weak:
        return "weak";
    case StrengthClass::Good:
        return "good";
    case StrengthClass::Excellent:
        break;
    }
    return "excellent";
}

std::string StrengthText(const StrengthEstimate& estimate) {
    // Rounding down keeps number and class in step, as the bounds are whole numbers: 59.9 bits
    // reads "59 bits, weak", where rounding to nearest would print 60 beside "weak".
    const auto bits = static_cast<long long>(std::floor(estimate.Bits));
    return std::to_string(bits) + (bits == 1 ? " bit, " : " bits, ") +
           std::string(StrengthWord(estimate.Class));
}
