#pragma once
// What a file that is not a data file plainly is, from its first bytes: the
// formats a user may point a program at by mistake. A data file has no
// signature (its first bytes are a random IV prefix and ciphertext), so a
// short signature can turn up in one by chance; such a kind is only a guess,
// to be named once the master password has failed to open the file. A long
// signature and text cannot: no sealed block is all text.

#include <cstddef>
#include <cstdint>
#include <span>

enum class ForeignKind : std::uint8_t {
    None,
    KeePass, // a KeePass database, KDBX or the older KDB
    Zip,
    SevenZip,
    Tar,
    Gzip,
    Xz,
    Bzip2,
    Zstd,
    OpenPgp, // binary packets or ASCII armour
    Text,
};

struct ForeignFile {
    ForeignKind Kind = ForeignKind::None;
    // Whether no data file could start so: named before the password is asked for.
    bool Certain = false;
};

// How many first bytes the recognition looks at: a tar header's magic stands at 257.
inline constexpr std::size_t ForeignFilePrefixSize = 512;

// `start`: the file's first bytes (up to ForeignFilePrefixSize, fewer when
// the file is shorter).
ForeignFile RecogniseForeignFile(std::span<const std::uint8_t> start);
