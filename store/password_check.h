#pragma once
// The check of a typed master password against the header block of
// pass.dat: what ReadWithPassword (data_file_open.h) and the file session's
// look at a changed file make of the header.

#include "master_password.h"
#include "status.h"

#include <cstdint>
#include <span>
#include <string>

// The bytes of the header block a check unseals: the 32-byte password field
// and the four after it, the length existing data files were checked with.
// Only the field is compared.
inline constexpr std::uint16_t HeaderCheckLength = 36;
static_assert(HeaderCheckLength >= MasterPasswordSize);

enum class PasswordCheckOutcome : std::uint8_t {
    Match,
    WrongPassword,
    Missing,      // there is no file at the path
    Damaged,      // the file is shorter than one block: there is no header to compare
    Unreadable,   // the file could not be opened or read: see Reason
    CipherFailed, // the cipher layer refused the header block: see Reason (no errno)
};

struct [[nodiscard]] PasswordCheckResult {
    PasswordCheckOutcome Outcome = PasswordCheckOutcome::WrongPassword;
    Status Reason; // errno and text for Missing, Unreadable and CipherFailed

    bool IsMatch() const { return Outcome == PasswordCheckOutcome::Match; }
};

// `password`: the typed text (at most 31 characters, NUL-terminated). It is
// padded in place by PadPassword first, so after a match it holds the master
// password exactly as the header block stores it. The header of `file` (the
// bytes of a data file read before, so that the entries that follow come from
// the very file whose header matched) is unsealed with its first seven bytes
// and the stored text must equal it in full, byte for byte. `path` names the
// file in reasons.
PasswordCheckResult CheckPasswordIn(std::span<const std::uint8_t> file, const std::string& path,
                                    std::span<char, MasterPasswordSize> password);

// The typed text as every check leaves it, whatever the outcome: never more
// than 31 characters, padded as the header block stores it.
void TerminateAndPad(std::span<char, MasterPasswordSize> password);
