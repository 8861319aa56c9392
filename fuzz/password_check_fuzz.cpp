// The header check on arbitrary bytes and typed passwords: a file shorter than
// one block is damaged, any other file gives a match or not, the typed buffer
// stays a text of at most 31 characters, and nothing is written.

#include "data_file.h"
#include "data_file_at_path.h"
#include "fuzz_passwords.h"
#include "fuzz_support.h"
#include "password_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace {

PasswordCheckOutcome Check(const std::string& path, std::array<char, MasterPasswordSize>& typed) {
    const PasswordCheckResult result = CheckPassword(path, typed);
    FUZZ_CHECK(std::memchr(typed.data(), '\0', typed.size()) != nullptr);
    FUZZ_CHECK(result.Outcome == PasswordCheckOutcome::Match ||
               result.Outcome == PasswordCheckOutcome::WrongPassword ||
               result.Outcome == PasswordCheckOutcome::Damaged);
    return result.Outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    const std::string path = FuzzScratchPath("pass.dat");
    FuzzWriteFile(path, input);

    // The typed password: whatever follows the header block, 32 bytes at most and
    // not necessarily ended, as a dialog buffer filled to the brim would be.
    std::array<char, MasterPasswordSize> fromInput{};
    if (size > DataBlockSize) {
        std::memcpy(fromInput.data(), data + DataBlockSize,
                    std::min(fromInput.size(), size - DataBlockSize));
    }
    std::array<char, MasterPasswordSize> right = FuzzMasterPassword(FuzzRightPassword);
    std::array<char, MasterPasswordSize> wrong = FuzzMasterPassword(FuzzWrongPassword);

    const PasswordCheckOutcome withRight = Check(path, right);
    const PasswordCheckOutcome withWrong = Check(path, wrong);
    const PasswordCheckOutcome withInput = Check(path, fromInput);
    if (size < DataBlockSize) {
        FUZZ_CHECK(withRight == PasswordCheckOutcome::Damaged);
        FUZZ_CHECK(withWrong == PasswordCheckOutcome::Damaged);
        FUZZ_CHECK(withInput == PasswordCheckOutcome::Damaged);
    } else {
        // One stored text cannot equal two different passwords.
        FUZZ_CHECK(withRight != PasswordCheckOutcome::Match ||
                   withWrong != PasswordCheckOutcome::Match);
    }

    // Only the header block counts: bytes behind it change nothing.
    if (size > DataBlockSize) {
        FuzzWriteFile(path, input.first(DataBlockSize));
        std::array<char, MasterPasswordSize> again = FuzzMasterPassword(FuzzRightPassword);
        FUZZ_CHECK(Check(path, again) == withRight);
        FuzzWriteFile(path, input);
    }

    FUZZ_CHECK(FuzzScratchListing() == std::vector<std::string>{"pass.dat"});
    FUZZ_CHECK(FuzzReadFile(path) == std::vector<std::uint8_t>(input.begin(), input.end()));
    FuzzClearScratch();
    return 0;
}
