// Recognising the files a user may point a program at by mistake, and never
// one of ours: a data file has no signature, so only what no sealed block can
// start with is named before its password is tried.

#include "foreign_file.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Takes a std::string rather than a bare pointer so that a NUL inside the text survives: the
// length comes from the string, not from a terminator. A char such as '\xE9' becomes the byte 0xE9
// whether or not char is signed.
std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(ForeignFileTest, FirstBytesOfOtherFormats) {
    struct Case {
        const char* Name;
        std::string Start;
        ForeignKind Kind;
        // Expected false in the None rows too, so a row with no match checks both fields.
        bool Certain;
    };
    // A header block of zeros with only a name and the magic filled in. Each replace puts in as
    // many bytes as it takes out (5, then 6), so the size stays 512 and the magic stays at offset
    // 257. Its explicit length keeps the closing NUL.
    std::string tar(512, '\0');
    tar.replace(0, 5, "t.txt");
    tar.replace(257, 6, std::string("ustar\0", 6));
    // A plain literal ends at its first NUL, so the gzip row's Start holds 3 bytes; rows that need
    // a NUL inside pass their length, as xz does with 8. The xz literal is split because "\xFD7"
    // would read the 7 as another hex digit.
    const Case cases[] = {
        {"KeePass 2 (KDBX)", "\x03\xD9\xA2\x9A\x67\xFB\x4B\xB5\x01\x00\x04\x00",
         ForeignKind::KeePass, true},
        {"KeePass 1 (KDB)", "\x03\xD9\xA2\x9A\x65\xFB\x4B\xB5", ForeignKind::KeePass, true},
        {"7z", "7z\xBC\xAF\x27\x1C\x00\x04", ForeignKind::SevenZip, true},
        {"xz",
         std::string("\xFD"
                     "7zXZ\0\0\x04",
                     8),
         ForeignKind::Xz, true},
        {"bzip2", "BZh91AY&SY\x01", ForeignKind::Bzip2, true},
        {"tar", tar, ForeignKind::Tar, true},
        {"OpenPGP armour", "-----BEGIN PGP MESSAGE-----\n\njA0ECQMC", ForeignKind::OpenPgp, true},
        {"a CSV export", "\"Group\",\"Title\"\r\n\"caf\xC3\xA9\",\"x\"\r\n", ForeignKind::Text,
         true},
        {"Windows-1252 text", "caf\xE9 \x80 \x81\tx\f", ForeignKind::Text, true},
        {"zip", "PK\x03\x04\x14\x00", ForeignKind::Zip, false},
        {"an empty zip", std::string("PK\x05\x06\0\0", 6), ForeignKind::Zip, false},
        {"gzip", "\x1F\x8B\x08\x00", ForeignKind::Gzip, false},
        {"zstd", "\x28\xB5\x2F\xFD\x04", ForeignKind::Zstd, false},
        {"OpenPGP, a passphrase's session key", "\x8C\x0D\x04\x09\x03\x02", ForeignKind::OpenPgp,
         false},
        {"OpenPGP, a public key's session key", "\x85\x01\x0C\x03\xAB", ForeignKind::OpenPgp,
         false},
        {"OpenPGP, new format", "\xC1\xC0\x4C\x03\x12", ForeignKind::OpenPgp, false},
        {"OpenPGP, a public key", "\x99\x01\x0D\x04\x5E", ForeignKind::OpenPgp, false},
        {"a packet tag of no file", "\x8C\x0D\x09\x01", ForeignKind::None, false},
        {"text with a NUL", std::string("text\0more", 9), ForeignKind::None, false},
        {"text with ESC", "text\x1b[0m", ForeignKind::None, false},
        {"nothing", "", ForeignKind::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::uint8_t> start = Bytes(c.Start);
        const ForeignFile found = RecogniseForeignFile(start);
        EXPECT_EQ(found.Kind, c.Kind);
        EXPECT_EQ(found.Certain, c.Certain);
    }
}

// Every data file the fixture script seals is taken for none of them.
TEST(ForeignFileTest, NoDataFileIsTakenForAnother) {
    // Found through one known fixture; whatever else is put in that folder is tested as well.
    const std::filesystem::path folder =
        std::filesystem::path(FixturePath("header_only.dat")).parent_path();
    std::size_t files = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(item.path(), std::ios::binary);
        std::vector<std::uint8_t> start(ForeignFilePrefixSize);
        in.read(reinterpret_cast<char*>(start.data()), static_cast<std::streamsize>(start.size()));
        // A file shorter than the prefix fills only part of the buffer; without this cut the zeros
        // left behind it would be judged as file content.
        start.resize(static_cast<std::size_t>(in.gcount()));
        EXPECT_EQ(RecogniseForeignFile(start).Kind, ForeignKind::None) << item.path();
        ++files;
    }
    // Keeps the test from passing on a nearly empty folder, where the loop would check almost
    // nothing. As a lower bound it lets fixtures be added freely.
    EXPECT_GE(files, 10u);
}

} // namespace
