#include "password_check.h"

#include "data_file.h"
#include "file_reading.h"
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
        if (stored[i] != static_cast<unsigned char>(typed[i])) {
            return false;
        }
        if (stored[i] == 0) {
            return true;
        }
    }
    return false;
}

PasswordCheckResult Outcome(PasswordCheckOutcome outcome, Status reason = {}) {
    return {outcome, std::move(reason)};
}

// The typed text as the check leaves it, whatever the outcome: never more
// than 31 characters, padded as the header block stores it.
void TerminateAndPad(std::span<char, MasterPasswordSize> password) {
    password[password.size() - 1] = '\0';
    PadPassword(password.data());
}

} // namespace

PasswordCheckResult CheckPassword(const std::string& path,
                                  std::span<char, MasterPasswordSize> password) {
    std::uint8_t block[DataBlockSize];
    WipeGuard blockGuard(block);
    std::size_t got = 0;
    if (Status read = ReadFilePrefix(path, block, sizeof block, got, FileKind::RegularOnly);
        !read) {
        TerminateAndPad(password);
        return Outcome(read.Error == ENOENT ? PasswordCheckOutcome::Missing
                                            : PasswordCheckOutcome::Unreadable,
                       std::move(read));
    }
    return CheckPasswordIn(std::span<const std::uint8_t>(block, got), path, password);
}

PasswordCheckResult CheckPasswordIn(std::span<const std::uint8_t> file, const std::string& path,
                                    std::span<char, MasterPasswordSize> password) {
    TerminateAndPad(password);

    std::uint8_t block[DataBlockSize];
    WipeGuard blockGuard(block);
    const std::size_t got = std::min(file.size(), sizeof block);
    if (got > 0) {
        std::memcpy(block, file.data(), got);
    }
    if (got < sizeof block) {
        return Outcome(PasswordCheckOutcome::Damaged,
                       Status::Failure(EINVAL, path + " is shorter than one block"));
    }
    // The 32-byte password field and four bytes more: files written elsewhere are checked the same
    // way, for compatibility.
    constexpr std::uint16_t headerLength = 36;
    TCrypt crypt;
    if (const std::int16_t code = crypt.Unseal(block, headerLength, password.data()); code < 0) {
        return Outcome(PasswordCheckOutcome::CipherFailed,
                       Status::Failure("unsealing the header block of " + path +
                                       " failed (cipher layer code " + std::to_string(code) + ")"));
    }
    return Outcome(SameText(block, password.data()) ? PasswordCheckOutcome::Match
                                                    : PasswordCheckOutcome::WrongPassword);
}
