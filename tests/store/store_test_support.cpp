/*
 * Makes a temporary directory for each test in SetUp, deletes it in TearDown, and supplies the
 * byte-level helpers the tests compare with. OpensslUnseal saves a block's ciphertext with
 * WriteBytes, spells key and IV in hex and hands them to RunOpenssl, whose output it returns. An
 * empty vector means failure along that path, and it is what makes OpensslUnseal try a second time
 * with the legacy provider named.
 */
#include "store_test_support.h"

#include "pad_password.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

void StoreFileTest::SetUp() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "wardlock-store-XXXXXX").string();
    // mkdtemp writes the real name over the X's, so Directory is taken from `pattern` after this
    // succeeds; a failed assertion leaves SetUp with Directory still empty.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Directory = pattern;
}

void StoreFileTest::TearDown() {
    std::error_code ignored;
    std::filesystem::remove_all(Directory, ignored);
}

std::string FixturePath(const std::string& name) {
    const char* root = std::getenv("WARDLOCK_TEST_DATA");
    return std::string(root != nullptr ? root : "tests/data") + "/store/" + name;
}

std::array<char, 32> MasterPassword(const std::string& text) {
    std::array<char, 32> buffer{};
    // Copies at most 31 characters, so the last byte is still zero when PadPassword gets the
    // buffer; a text of 40 characters loses its last 9.
    text.copy(buffer.data(), buffer.size() - 1);
    PadPassword(buffer.data());
    return buffer;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

namespace {

std::string Hex(const std::uint8_t* bytes, std::size_t size) {
    std::string out;
    char two[3];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        out += two;
    }
    return out;
}

std::vector<std::uint8_t> RunOpenssl(const std::string& arguments) {
    std::vector<std::uint8_t> out;
    FILE* pipe =
        popen(("openssl enc -d -des-ede-cbc -nopad " + arguments + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    std::uint8_t buffer[512];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.insert(out.end(), buffer, buffer + got);
    }
    // A failing openssl may already have written some output; it is dropped so that callers can
    // take "empty" to mean "failed".
    if (pclose(pipe) != 0) {
        out.clear();
    }
    return out;
}

} // namespace

std::vector<std::uint8_t> OpensslUnseal(const std::uint8_t* block,
                                        const std::array<char, 32>& password) {
    const std::string cipherFile =
        (std::filesystem::temp_directory_path() / ("wardlock-openssl-" + std::to_string(getpid())))
            .string();
    // Bytes 4 to 371 are the ciphertext: 368 bytes, or 46 whole DES blocks, as -nopad demands.
    WriteBytes(cipherFile, std::vector<std::uint8_t>(block + 4, block + 372));
    std::uint8_t key[16] = {};
    // Seven bytes are copied and nine stay zero, so "abcdefg" becomes 61626364656667 followed by
    // 18 zero digits.
    std::memcpy(key, password.data(), 7);
    std::uint8_t iv[8] = {};
    std::memcpy(iv, block, 4);
    const std::string arguments =
        "-K " + Hex(key, sizeof key) + " -iv " + Hex(iv, sizeof iv) + " -in " + cipherFile;
    std::vector<std::uint8_t> plain = RunOpenssl(arguments);
    if (plain.empty()) { // two-key triple DES may sit in the legacy provider
        plain = RunOpenssl("-provider legacy -provider default " + arguments);
    }
    std::remove(cipherFile.c_str());
    return plain;
}
