/*
 * Checks a typed master password against the first block of a data file held in memory. The typed
 * text is first brought to its stored form, then both unseals the block and is compared with what
 * comes out. Unsealing works on a local copy, so the caller's bytes stay sealed.
 */
#include "password_check.h"

#include "data_file.h"
#include "pad_password.h"
#include "tcrypt.h"
#include "wipe_guard.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Stored and typed texts agree up to a common terminator within the buffer.
bool SameText(const std::uint8_t* stored, const char* typed) {
    for (std::size_t i = 0; i < MasterPasswordSize; ++i) {
        // The cast matters where char is signed: a typed byte 0xE9 would be -23 and never equal
        // the stored 233.
        if (stored[i] != static_cast<unsigned char>(typed[i])) {
            return false;
        }
        if (stored[i] == 0) {
            return true;
        }
    }
    // Agreement over the whole buffer with no terminator in it is no match.
    return false;
}

PasswordCheckResult Outcome(PasswordCheckOutcome outcome, Status reason = {}) {
    return {outcome, std::move(reason)};
}

} // namespace

void TerminateAndPad(std::span<char, MasterPasswordSize> password) {
    // The terminator goes in first, so PadPassword gets a text that ends inside the buffer.
    password[password.size() - 1] = '\0';
    PadPassword(password.data());
}

PasswordCheckResult CheckPasswordIn(std::span<const std::uint8_t> file, const std::string& path,
                                    std::span<char, MasterPasswordSize> password) {
    // Done ahead of the length check, so even a Damaged result leaves the buffer padded.
    TerminateAndPad(password);

    std::uint8_t block[DataBlockSize];
    WipeGuard blockGuard(block);
    const std::size_t got = std::min(file.size(), sizeof block);
    if (got > 0) {
        std::memcpy(block, file.data(), got);
    }
    if (got < sizeof block) {
        return Outcome(PasswordCheckOutcome::Damaged,
                       Status::Failure(path + " is shorter than one block"));
    }
    TCrypt crypt;
    if (const std::int16_t code = crypt.Unseal(block, HeaderCheckLength, password.data());
        code < 0) {
        return Outcome(PasswordCheckOutcome::CipherFailed,
                       Status::Failure("unsealing the header block of " + path +
                                       " failed (cipher layer code " + std::to_string(code) + ")"));
    }
    return Outcome(SameText(block, password.data()) ? PasswordCheckOutcome::Match
                                                    : PasswordCheckOutcome::WrongPassword);
}
