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

// A read that failed, as the check's outcome.
PasswordCheckResult ReadFailed(Status read, std::span<char, MasterPasswordSize> password) {
    TerminateAndPad(password);
    return Outcome(read.Error == ENOENT ? PasswordCheckOutcome::Missing
                                        : PasswordCheckOutcome::Unreadable,
                   std::move(read));
}

} // namespace

PasswordCheckResult CheckPasswordThenRead(const std::string& path,
                                          std::span<char, MasterPasswordSize> password,
                                          DataFileImage& image,
                                          const std::function<Status(DataFileImage&)>& readWhole) {
    image = {};
    std::uint8_t header[DataBlockSize];
    WipeGuard headerGuard(header);
    std::size_t got = 0;
    if (Status read = ReadFilePrefix(path, header, sizeof header, got, FileKind::RegularOnly);
        !read) {
        return ReadFailed(std::move(read), password);
    }
    PasswordCheckResult checked =
        CheckPasswordIn(std::span<const std::uint8_t>(header, got), path, password);
    if (!checked.IsMatch()) {
        return checked;
    }
    if (Status read = readWhole(image); !read) {
        image = {};
        return ReadFailed(std::move(read), password);
    }
    if (image.Bytes.size() >= got && std::memcmp(image.Bytes.data(), header, got) == 0) {
        return checked;
    }
    // The file was replaced between the two reads: the read that is loaded decides.
    return CheckPasswordIn(image.View(), path, password);
}

PasswordCheckResult CheckPasswordThenRead(const std::string& path,
                                          std::span<char, MasterPasswordSize> password,
                                          DataFileImage& image) {
    return CheckPasswordThenRead(path, password, image, [&path](DataFileImage& whole) {
        return ReadDataFileImage(path, whole);
    });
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
