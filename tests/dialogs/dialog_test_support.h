#pragma once
// Shared pieces of the dialog tests: a fresh working directory per test and
// whole files (from tests/support), byte strings, wiped buffers, and what a
// message box showed.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "master_password.h"
#include "scratch_dir.h"
#include "secret_buffer.h"
#include "test_files.h"
#include "user_driver.h"

// A byte string from a literal that may hold zero bytes.
template <std::size_t N> std::string Bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

// The 32 bytes of a password buffer, all zero once wiped.
bool IsWiped(const SecretBuffer<MasterPasswordSize>& buffer);

// A plain validation box: this text, the default caption, OK alone, no icon.
//   EXPECT_TRUE(ShowedMessageBox(user.MessageBoxes(), PlainBox("...")));
TExpectedMessageBox PlainBox(const std::string& text, const std::string& caption = "");
