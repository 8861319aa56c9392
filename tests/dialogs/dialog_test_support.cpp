#include "dialog_test_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "message_box.h"

void ScratchDirTest::SetUp() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "wardlock-dialogs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    Directory = pattern;
    Previous = std::filesystem::current_path().string();
    std::filesystem::current_path(Directory);
}

void ScratchDirTest::TearDown() {
    std::error_code ignored;
    std::filesystem::current_path(Previous, ignored);
    std::filesystem::remove_all(Directory, ignored);
}

std::string FixturePath(const std::string& name) {
    const char* root = std::getenv("WARDLOCK_TEST_DATA");
    return std::string(root != nullptr ? root : "tests/data") + "/store/" + name;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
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
        ::popen(("openssl enc -d -des-ede-cbc -nopad " + arguments + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    std::uint8_t buffer[512];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.insert(out.end(), buffer, buffer + got);
    }
    if (::pclose(pipe) != 0) {
        out.clear();
    }
    return out;
}

} // namespace

std::vector<std::uint8_t> OpensslUnseal(const std::vector<std::uint8_t>& block,
                                        const std::string& padded) {
    if (block.size() < 372) {
        return {};
    }
    const std::string cipherFile = "openssl-input.bin";
    WriteBytes(cipherFile, std::vector<std::uint8_t>(block.begin() + 4, block.begin() + 372));
    // Block layout: four IV bytes, then the ciphertext. Key: the password's
    // first seven bytes, a zero, then eight zeros (two-key EDE).
    std::uint8_t key[16] = {};
    std::memcpy(key, padded.data(), std::min<std::size_t>(padded.size(), 7));
    std::uint8_t iv[8] = {};
    std::memcpy(iv, block.data(), 4);
    const std::string arguments =
        "-K " + Hex(key, sizeof key) + " -iv " + Hex(iv, sizeof iv) + " -in " + cipherFile;
    std::vector<std::uint8_t> plain = RunOpenssl(arguments);
    if (plain.empty()) { // two-key triple DES may sit in the legacy provider
        plain = RunOpenssl("-provider legacy -provider default " + arguments);
    }
    std::remove(cipherFile.c_str());
    return plain;
}

bool IsWiped(const char (&buffer)[32]) {
    for (char c : buffer) {
        if (c != '\0') {
            return false;
        }
    }
    return true;
}

void ExpectPlainBox(const TSeenMessageBox& box, const std::string& text,
                    const std::string& caption) {
    EXPECT_EQ(box.Text, text);
    EXPECT_EQ(box.Caption, caption.empty() ? DefaultMessageBoxCaption : caption);
    EXPECT_EQ(box.Buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(box.IconType, 0u);
}
