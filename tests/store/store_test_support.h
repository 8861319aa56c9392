#pragma once
// Shared pieces of the data-file tests: a fresh directory per test, the
// fixture files, password buffers, and an unsealing done by the openssl tool.

#include "pass_list.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A fresh temporary directory for each test, removed afterwards.
class StoreFileTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string PathIn(const std::string& name) const { return Directory + "/" + name; }

    std::string Directory;
};

// tests/data/store/<name>
std::string FixturePath(const std::string& name);

// A 32-byte master password buffer holding `text` padded as the dialogs pad it.
std::array<char, 32> MasterPassword(const std::string& text);

std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// The 368 plaintext bytes of a sealed 372-byte block, deciphered by the
// openssl command-line tool under the key that `password` gives (its bytes
// 0 to 6, a zero byte, then eight zero bytes).
std::vector<std::uint8_t> OpensslUnseal(const std::uint8_t* block,
                                        const std::array<char, 32>& password);
