// Loads and saves whose blocks are sealed and unsealed on several threads: the
// same entries, the same damage and the same file as on one thread. Run under
// ThreadSanitizer by scripts/test.

#include "block_threads.h"
#include "cipher_random_testing.h"
#include "data_file.h"
#include "scratch_dir.h"
#include "test_entries.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Enough blocks for ten runs, so that every thread count below but one splits the file.
constexpr std::size_t Entries = 10 * BlocksPerThreadMinimum;
// One thread, four, and one per core.
constexpr std::size_t ThreadCounts[] = {1, 4, 0};

// The thread limit and the random source outlive a single test, so this fixture puts both back
// after each one.
class StoreDataFileThreads : public ScratchDirTest {
protected:
    // Also runs when an ASSERT has left the test body early, so a fixed random source or a thread
    // limit never leaks into the next test.
    void TearDown() override {
        SetBlockThreadLimit(0);
        CipherRestoreRandomSourceForTesting();
    }

    // The number is part of all four texts, so a block decoded into the wrong place or mixed with
    // another shows up in a comparison.
    static std::vector<TPassListEntry> ManyEntries(std::size_t count) {
        std::vector<TPassListEntry> entries;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            entries.push_back(MakeEntry("Account " + n, "user" + n, "pw-" + n, "notes\r\n" + n));
        }
        return entries;
    }
};

// All that a decode reports, in a form that one == compares, so a difference in any count or byte
// between two thread counts is caught.
struct Decoded {
    DataFileOutcome Outcome;
    std::size_t Entries, IgnoredBytes, CutEntries;
    std::vector<char> Bytes; // every entry, as decoded
    bool operator==(const Decoded&) const = default;
};

Decoded Decode(const std::vector<std::uint8_t>& file, const std::string& password) {
    EntryBuffer entries;
    const DataFileResult result =
        DecodeDataFile(file, "pass.dat", MasterPassword(password), entries);
    // Whole entries are compared as raw memory, including the bytes behind the terminators, which
    // a comparison by text would pass over. The copy is made before the buffer goes out of scope.
    const auto* bytes = reinterpret_cast<const char*>(entries.Data());
    return {result.Outcome, result.Entries, result.IgnoredBytes, result.CutEntries,
            std::vector<char>(bytes, bytes + entries.Size() * sizeof(TPassListEntry))};
}

TEST_F(StoreDataFileThreads, ALoadGivesWhatOneThreadGives) {
    const std::string path = PathIn("pass.dat");
    SaveEntries(path, "Sesame", ManyEntries(Entries));
    const std::vector<std::uint8_t> intact = ReadBytes(path);

    struct Case {
        const char* Name;
        std::vector<std::uint8_t> File;
        const char* Password;
        std::size_t CutEntries; // at least
    };
    // Block Entries / 2, with the header as block 0, is the one garbled. Its first four bytes, the
    // IV prefix, are left as they are.
    std::vector<std::uint8_t> damaged = intact;
    // A block in the middle whose ciphertext is garbled: its texts lose their terminators.
    std::fill_n(damaged.begin() + static_cast<std::ptrdiff_t>(Entries / 2 * DataBlockSize + 4),
                DataBlockSize - 4, 0x5A);
    std::vector<std::uint8_t> partial = intact;
    // The last block keeps 272 of its 372 bytes, so it no longer counts as an entry and those
    // bytes are ignored.
    partial.resize(partial.size() - 100);
    const Case cases[] = {
        {"intact", intact, "Sesame", 0},
        {"a damaged block in the middle", damaged, "Sesame", 1},
        {"the wrong password", intact, "Open up", 1},
        {"a partial block at the end", partial, "Sesame", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetBlockThreadLimit(1);
        const Decoded one = Decode(c.File, c.Password);
        // Even the wrong password decodes with Ok: decoding does not judge the password, and
        // garbage shows only in the texts that had to be cut.
        EXPECT_EQ(DataFileOutcome::Ok, one.Outcome);
        EXPECT_GE(one.CutEntries, c.CutEntries);
        for (const std::size_t threads : ThreadCounts) {
            SCOPED_TRACE(threads);
            // The first count is one thread again, which checks that repeating a decode changes
            // nothing before the split ones are compared.
            SetBlockThreadLimit(threads);
            EXPECT_EQ(one, Decode(c.File, c.Password));
        }
    }
}

// With every IV prefix fixed, a save is a function of the list alone.
TEST_F(StoreDataFileThreads, ASaveWritesWhatOneThreadWrites) {
    const std::uint8_t prefix[4] = {1, 2, 3, 4};
    CipherFixRandomBytesForTesting(prefix, sizeof prefix);
    TPassList list;
    ASSERT_TRUE(list.InsertMany(ManyEntries(Entries)));
    SetBlockThreadLimit(1);
    std::vector<std::uint8_t> one;
    // The last argument receives the bytes that were written, which serve as the reference for
    // each thread count below.
    ASSERT_TRUE(ReplaceDataFile(PathIn("one.dat"), MasterPassword("Sesame"), list, &one));
    for (const std::size_t threads : ThreadCounts) {
        SCOPED_TRACE(threads);
        SetBlockThreadLimit(threads);
        std::vector<std::uint8_t> written;
        const DataFileResult saved =
            ReplaceDataFile(PathIn("pass.dat"), MasterPassword("Sesame"), list, &written);
        ASSERT_TRUE(saved);
        EXPECT_EQ(Entries, saved.Entries);
        // A plain == inside EXPECT_TRUE keeps a failure from printing two whole files.
        EXPECT_TRUE(one == written);
        EXPECT_TRUE(one == ReadBytes(PathIn("pass.dat")));
    }
    CipherRestoreRandomSourceForTesting();
    EXPECT_EQ(EntriesOf(list), ReadBack(PathIn("pass.dat"), "Sesame"));
}

TEST_F(StoreDataFileThreads, TheIVsOfALargeSaveAreAllDistinct) {
    // If each of the 100001 four-byte prefixes were drawn independently, about 5.0e9 pairs over
    // 4.3e9 values would give a repeat in roughly two runs of three. The test therefore passes
    // reliably only if a save keeps its prefixes apart by construction.
    constexpr std::size_t count = 100000;
    TPassList list;
    ASSERT_TRUE(list.InsertMany(ManyEntries(count)));
    std::vector<std::uint8_t> written;
    ASSERT_TRUE(ReplaceDataFile(PathIn("pass.dat"), MasterPassword("Sesame"), list, &written));
    std::vector<std::uint32_t> prefixes;
    for (std::size_t at = 0; at < written.size(); at += DataBlockSize) {
        std::uint32_t prefix = 0;
        // Copied with memcpy because the buffer promises no alignment for a 32-bit read; byte
        // order does not matter, as the values are only compared with each other.
        std::memcpy(&prefix, written.data() + at, sizeof prefix);
        prefixes.push_back(prefix);
    }
    // The header block has a prefix too, hence one more than the entries.
    ASSERT_EQ(count + 1, prefixes.size());
    std::sort(prefixes.begin(), prefixes.end());
    // Once sorted, equal prefixes would be neighbours, so finding no equal pair side by side means
    // that all differ.
    EXPECT_EQ(prefixes.end(), std::adjacent_find(prefixes.begin(), prefixes.end()));
}

} // namespace
