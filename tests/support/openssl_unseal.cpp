/*
 * Deciphers a sealed block in another process: the ciphertext goes through a temporary file, key
 * and IV go on the command line in hex, and the plaintext comes back over a pipe. The helpers
 * report failure as an empty string or vector. OpensslUnseal passes an empty file name on as an
 * empty result, but answers an empty first run with a second one that names the legacy provider.
 * The temporary file has to outlive both runs, so it is removed last.
 */
#include "openssl_unseal.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t BlockSize = 372;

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
    // Output counts only with exit status 0; clearing it otherwise keeps a partial plaintext from
    // looking like a result and lets the caller retry.
    if (::pclose(pipe) != 0) {
        out.clear();
    }
    return out;
}

// The ciphertext of the block in a file of its own, for openssl's -in.
std::string CiphertextFile(std::span<const std::uint8_t> block) {
    const char* base = std::getenv("TMPDIR");
    std::string name =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/wardlock-openssl-XXXXXX";
    // mkstemp creates the file and puts its real name into `name`, so calls running side by side
    // get different files.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        return "";
    }
    const std::size_t size = BlockSize - 4;
    const bool written = ::write(fd, block.data() + 4, size) == static_cast<ssize_t>(size);
    ::close(fd);
    // A short write is a failure too. The file is removed here because the caller gets an empty
    // name and could not do it.
    if (!written) {
        std::remove(name.c_str());
        return "";
    }
    return name;
}

} // namespace

std::vector<std::uint8_t> OpensslUnseal(std::span<const std::uint8_t> block,
                                        std::string_view password) {
    // The reads below reach byte 371, so a shorter block is turned away first; of a longer one,
    // the bytes past 371 are ignored.
    if (block.size() < BlockSize) {
        return {};
    }
    const std::string cipherFile = CiphertextFile(block);
    if (cipherFile.empty()) {
        return {};
    }
    std::uint8_t key[16] = {};
    // A password under seven bytes leaves more zeros in the key: "abc" gives 616263 and 13 zero
    // bytes.
    std::memcpy(key, password.data(), std::min<std::size_t>(password.size(), 7));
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
