#pragma once
// Shared pieces of the dialog tests: a fresh working directory per test, the
// data-file fixtures, bytes of files, and what a message box showed.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "user_driver.h"

// Runs the test inside a fresh temporary directory, so that the dialogs'
// default "pass.dat" lands there; the directory goes afterwards.
class ScratchDirTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string PathIn(const std::string& name) const { return Directory + "/" + name; }

    std::string Directory;

private:
    std::string Previous;
};

// tests/data/store/<name>: files sealed by the openssl tool (tests/store/make_fixtures.sh).
std::string FixturePath(const std::string& name);

std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool Exists(const std::string& path);

// The 368 plaintext bytes of a sealed 372-byte block, deciphered by the
// openssl tool under the key that `padded` gives (bytes 0 to 6, then zeros);
// empty when openssl refused.
std::vector<std::uint8_t> OpensslUnseal(const std::vector<std::uint8_t>& block,
                                        const std::string& padded);

// A byte string from a literal that may hold zero bytes.
template <std::size_t N> std::string Bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

// The 32 bytes of a password buffer, all zero once wiped.
bool IsWiped(const char (&buffer)[32]);

// Expects one plain validation box: this text, the default caption, OK alone.
void ExpectPlainBox(const TSeenMessageBox& box, const std::string& text,
                    const std::string& caption = "");
