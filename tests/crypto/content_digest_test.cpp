// The digest that names a kept version, held against FIPS 180-2's example
// and against sha256sum over the file's 1 MiB chunks (split, xxd).

#include "content_digest.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Returns the command's standard output with its final newline, or an empty string if the pipe
// can't be opened.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            out += buffer;
        }
        ::pclose(pipe);
    }
    return out;
}

TEST(ContentDigest, ASmallFileIsItsSha256) {
    const std::string abc = "abc";
    EXPECT_EQ(DigestText(
                  DigestOfContent({reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()})),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Exactly one chunk, one byte more, and several with a short last one.
TEST(ContentDigest, ALargeFileIsTheSha256OfItsChunksSha256s) {
    std::string pattern = std::filesystem::temp_directory_path() / "wardlock-digest-XXXXXX";
    // mkdtemp replaces the X's in place, so the name is usable only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern;
    for (const std::size_t size :
         {ContentDigestChunk, ContentDigestChunk + 1, 3 * ContentDigestChunk + 12345}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i) {
            // Without the second term the bytes would repeat every 256, making all full chunks
            // equal and hiding a mix-up in their order.
            bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 4099);
        }
        // The temporary stream closes at the end of this statement, so the data is on file before
        // the shell reads it.
        std::ofstream(dir + "/file", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        const std::string whole = "sha256sum < " + dir + "/file | cut -c1-64";
        // Old chunks are removed because a larger size follows a smaller one in the same
        // directory. The names from split sort in file order, and xxd turns the hex digests back
        // into raw bytes for the outer hash.
        const std::string chunked = "cd " + dir +
                                    " && rm -f chunk.* && split -b 1M file chunk. && " +
                                    "for c in chunk.*; do sha256sum < $c | cut -c1-64; done | " +
                                    "xxd -r -p | sha256sum | cut -c1-64";
        // A file of exactly one chunk keeps its plain SHA-256; one byte more already gives a
        // digest of two digests.
        const std::string expected = Shell(size <= ContentDigestChunk ? whole : chunked);
        // 64 hex digits and the newline from cut.
        ASSERT_EQ(expected.size(), 65u) << "sha256sum, split or xxd is missing";
        EXPECT_EQ(DigestText(DigestOfContent(bytes)) + "\n", expected);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
