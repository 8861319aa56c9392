#pragma once
// The check of a typed master password against the header block of
// pass.dat, shared by the enter-password dialog and wardlock-cli.

#include "data_file_update.h"
#include "master_password.h"
#include "status.h"

#include <cstdint>
#include <functional>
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

// The check as the programs make it for a typed password: the header block
// alone is read and checked first, so that a wrong password costs one block
// read, not a read of the whole file. After a match `readWhole` reads the file
// into `image` (ReadDataFileImage, or a lock and then the read), and the
// result stands for that read, so the entries loaded come from the very file
// whose header matched: when its first block is the header checked, the match
// holds; when a save came in between, the password is checked again against
// it. A failed read of either kind comes back as Missing (ENOENT) or
// Unreadable, with its Status; `image` is then empty.
PasswordCheckResult CheckPasswordThenRead(const std::string& path,
                                          std::span<char, MasterPasswordSize> password,
                                          DataFileImage& image,
                                          const std::function<Status(DataFileImage&)>& readWhole);
PasswordCheckResult CheckPasswordThenRead(const std::string& path,
                                          std::span<char, MasterPasswordSize> password,
                                          DataFileImage& image);
