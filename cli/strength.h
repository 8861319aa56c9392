#pragma once
// A password's strength as an attacker who guesses words, names, dates and
// keyboard patterns first would find it: the estimate of zxcvbn-c, in bits,
// and the word the commands print for it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class StrengthClass : std::uint8_t { Poor, Weak, Good, Excellent };

inline constexpr double WeakBelowBits = 40;      // below: poor
inline constexpr double GoodFromBits = 60;       // below: weak; check --weak lists both
inline constexpr double ExcellentFromBits = 100; // 16 random visible characters come close

struct StrengthEstimate {
    double Bits = 0;
    StrengthClass Class = StrengthClass::Poor;

    bool IsWeak() const { return Class == StrengthClass::Poor || Class == StrengthClass::Weak; }
};

// `windows1252`: the password as stored. `related`: texts a guesser would try
// first (the entry's account and user name), also Windows-1252. The password
// passes to the estimator as UTF-8 in wiped memory only.
StrengthEstimate EstimateStrength(std::string_view windows1252,
                                  std::span<const std::string_view> related = {});

// The part of a stored master password that forms the key: its first seven
// characters, without the filler that a short password is padded with (the
// filler follows from the characters typed, so adds nothing to guess).
std::string_view MasterKeyCharacters(std::string_view storedMaster);

// "master password key (its first 7 characters): 23 bits, poor": the estimate
// of the key a stored master password makes, as check --weak, init and passwd give it.
std::string MasterKeyLine(std::string_view storedMaster);

// "poor", "weak", "good", "excellent".
std::string_view StrengthWord(StrengthClass strength);

// "46 bits, weak": the estimate rounded down to whole bits.
std::string StrengthText(const StrengthEstimate& estimate);
