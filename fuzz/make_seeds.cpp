// Writes the seed corpora of the data-file and header-check targets, sealed
// under the fuzz master password by the store's own save and by TCrypt for the
// damaged blocks no save would write. The IVs come from a counter, so the
// seeds come out the same on every run.
//
//     fuzz_make_seeds fuzz/corpus

#include "cipher_random_testing.h"
#include "data_file.h"
#include "fuzz_passwords.h"
#include "make_entry.h"
#include "pass_list.h"
#include "tcrypt.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The counter lives across calls, so the order of seals decides each IV: a new seal placed before
// others changes the bytes of the seeds after it. The product wraps at 32 bits and its top byte is
// kept, which makes the first two bytes 0xa6 and 0x45.
void CountingRandom(std::uint8_t* destination, std::int16_t count) {
    static std::uint32_t next = 0x5eed0000;
    for (std::int16_t i = 0; i < count; ++i) {
        destination[i] = static_cast<std::uint8_t>((next++ * 2654435761u) >> 24);
    }
}

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // One test covers a failed open too, since a stream that did not open stays failed through the
    // write.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// A file as the store saves it: the header, then the entries in account order.
Bytes Saved(const std::string& scratch, const char* password,
            const std::vector<TPassListEntry>& entries) {
    // Callers share one scratch path, so the saved bytes are read into memory before the next call
    // overwrites them.
    TPassList list;
    for (const TPassListEntry& entry : entries) {
        list.Insert(entry);
    }
    const std::array<char, MasterPasswordSize> master = FuzzMasterPassword(password);
    const DataFileResult result =
        entries.empty() ? CreateDataFile(scratch, master) : ReplaceDataFile(scratch, master, list);
    if (!result) {
        std::fprintf(stderr, "saving %s failed: %s\n", scratch.c_str(),
                     result.Reason.Reason.c_str());
        std::exit(1);
    }
    return ReadAll(scratch);
}

// One block sealed from any 368 plaintext bytes, as no save would write them.
Bytes SealedBlock(const Bytes& plaintext, const char* password) {
    // Zeros fill what a short plaintext leaves and a longer one is cut to the block. Seal works in
    // place, so this same buffer is returned as the sealed block.
    std::uint8_t block[DataBlockSize] = {};
    std::copy_n(plaintext.begin(), std::min(plaintext.size(), sizeof block), block);
    const std::array<char, MasterPasswordSize> master = FuzzMasterPassword(password);
    TCrypt crypt;
    if (crypt.Seal(block, DataBlockSize, master.data()) != 0) {
        std::fprintf(stderr, "sealing failed\n");
        std::exit(1);
    }
    return Bytes(block, block + sizeof block);
}

Bytes SealedEntry(const TPassListEntry& entry, const char* password) {
    // The struct's bytes are sealed as they lie in memory, so its layout has to match the
    // plaintext layout of an entry in the file.
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&entry);
    return SealedBlock(Bytes(raw, raw + sizeof entry), password);
}

// The left side is taken by value, so headerOnly can start many seeds and stay unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The list is deliberately not in account order, so saving has to sort it. A hex escape runs on
// while hex digits follow; the letters r, l and v end the ones here, and a letter from a to f in
// their place would be swallowed.
std::vector<TPassListEntry> SomeEntries() {
    return {
        MakeEntry("Mail", "alice", "s3cret!", "webmail"),
        MakeEntry("mail", "bob", "hunter2", "equal key, second"),
        MakeEntry("Bank", "alice.b", "Pa55word", "line one\r\nline two"),
        MakeEntry("\xc4rger", "\xe9l\xe8ve", "\xff\xfe", "upper-half bytes"),
        MakeEntry("9 lives", "", "", ""),
    };
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_ROOT\n", argv[0]);
        return 2;
    }
    // This has to come before the first seal, or that seal would draw its IV from another source.
    CipherSetRandomSourceForTesting(CountingRandom);
    const std::string root = argv[1];
    const std::string dataDir = root + "/data_file";
    const std::string checkDir = root + "/password_check";
    std::filesystem::create_directories(dataDir);
    std::filesystem::create_directories(checkDir);
    // Kept beside the two corpus directories, not in them, so it can't be taken for a seed.
    const std::string scratch = root + "/.scratch.dat";
    const char* right = FuzzRightPassword;

    const Bytes headerOnly = Saved(scratch, right, {});
    const Bytes several = Saved(scratch, right, SomeEntries());
    const std::string w31(31, 'W');
    // 31 characters plus the terminator fill a 32-byte field, and 255 plus the terminator fill the
    // notes. The second notes text is 254 carriage returns and one line feed, again 255.
    const Bytes fullWidth = Saved(scratch, right,
                                  {MakeEntry(w31, w31, w31, std::string(255, 'n')),
                                   MakeEntry("Z" + std::string(30, 'z'), std::string(31, '\xe4'),
                                             "x", std::string(254, '\r') + "\n")});
    std::vector<TPassListEntry> many;
    for (int i = 0; i < 20; ++i) {
        // 7 and 20 share no factor, so the twenty account numbers are distinct but shuffled: 0, 7,
        // 14, 1 for the first four. Notes grow by 12 characters up to 228, within the field.
        many.push_back(MakeEntry("acct" + std::to_string(i * 7 % 20), "user" + std::to_string(i),
                                 "pw" + std::to_string(i),
                                 std::string(static_cast<std::size_t>(i * 12), 'q')));
    }
    const Bytes manyEntries = Saved(scratch, right, many);

    // Blocks no save writes: fields without their terminators, entries out of order,
    // a block sealed under another password, a block of noise.
    Bytes unterminated = Bytes(DataBlockSize - 4, 'A');
    // The A bytes cover every field, so none has a zero to end it. The good entry behind shows
    // whether loading carries on past such a block.
    const Bytes noTerminators = headerOnly + SealedBlock(unterminated, right) +
                                SealedEntry(MakeEntry("ok", "u", "p", "n"), right);
    Bytes notesOpen(sizeof(TPassListEntry), 0);
    std::memcpy(notesOpen.data(), "Notes", 5);
    // The three 32-byte fields before the notes take 96 bytes. They stay ended by zeros, and only
    // the notes run on without one.
    std::fill(notesOpen.begin() + 96, notesOpen.end(), '#');
    const Bytes openNotes = headerOnly + SealedBlock(notesOpen, right);
    // Loading has to give Alpha, mail, Mail, zeta: mail and Mail have equal keys, so they keep
    // their file order.
    const Bytes outOfOrder = headerOnly + SealedEntry(MakeEntry("zeta", "", "", ""), right) +
                             SealedEntry(MakeEntry("Alpha", "", "", ""), right) +
                             SealedEntry(MakeEntry("mail", "2", "", ""), right) +
                             SealedEntry(MakeEntry("Mail", "1", "", ""), right);
    // The last block unseals to noise under the right password but still counts, so two entries
    // are expected.
    const Bytes otherPassword = headerOnly + SealedEntry(MakeEntry("mine", "", "", ""), right) +
                                SealedEntry(MakeEntry("theirs", "", "", ""), "Someone-Else");
    Bytes noise(DataBlockSize);
    for (std::size_t i = 0; i < noise.size(); ++i) {
        // 131 is odd, so 256 successive bytes take each value once; the sequence starts 17, 148,
        // 23.
        noise[i] = static_cast<std::uint8_t>(i * 131 + 17);
    }
    // A copy, because the intact bytes are used again below. Block 0 is the header, so entry
    // blocks start at DataBlockSize.
    Bytes flipped = several;
    flipped[DataBlockSize + 40] ^= 0x01;    // inside the first entry's ciphertext
    flipped[2 * DataBlockSize + 2] ^= 0x80; // the second entry's IV prefix
    // The 200 extra bytes are less than a block, so a load should report them as ignored and find
    // the same entries.
    const Bytes partial = several + Bytes(several.begin(), several.begin() + 200);

    struct Seed {
        // Also the file name, so it must be unique within its list or a later seed would overwrite
        // an earlier one.
        const char* Name;
        Bytes Content;
    };
    // A block is 372 bytes, so the 371-byte seed lacks even a whole header and must load as zero
    // entries.
    const std::vector<Seed> dataSeeds = {
        {"empty", {}},
        {"shorter_than_a_block", Bytes(headerOnly.begin(), headerOnly.begin() + 371)},
        {"header_only", headerOnly},
        {"several_entries", several},
        {"fields_at_full_width", fullWidth},
        {"twenty_entries", manyEntries},
        {"partial_block_at_end", partial},
        {"fields_without_terminator", noTerminators},
        {"notes_without_terminator", openNotes},
        {"entries_out_of_order", outOfOrder},
        {"block_of_another_password", otherPassword},
        {"bit_flips", flipped},
        {"noise_after_header", headerOnly + noise},
    };
    for (const Seed& seed : dataSeeds) {
        WriteAll(dataDir + "/" + seed.Name, seed.Content);
    }

    // The header check reads the password to try from the 32 bytes behind the header.
    auto typedTail = [](const char* text) {
        Bytes tail(32, 0);
        // Copies no terminator; the zeros already there end the text. It must fit in 32 bytes, and
        // 31 characters leave exactly one zero.
        std::memcpy(tail.data(), text, std::strlen(text));
        return tail;
    };
    const std::string p31(31, 'P');
    // 31 characters is the longest text FuzzMasterPassword keeps, since it copies at most one less
    // than the buffer size.
    const Bytes header31 = Saved(scratch, p31.c_str(), {});
    const Bytes headerShort = Saved(scratch, "abc", {});
    Bytes headerOpen = SealedBlock(Bytes(DataBlockSize - 4, 'Q'), right); // no terminator at all
    // Whatever follows the header acts as the typed password, so several_entries tries the start
    // of a sealed entry. The short password is typed without padding while its header was sealed
    // with the padded form. The tail of 32 P bytes has no terminator, so the check has to end it
    // within the buffer.
    const std::vector<Seed> checkSeeds = {
        {"empty", {}},
        {"shorter_than_a_block", Bytes(headerOnly.begin(), headerOnly.begin() + 100)},
        {"right_password", headerOnly},
        {"right_password_typed", headerOnly + typedTail(right)},
        {"typed_31_characters", header31 + typedTail(p31.c_str())},
        {"padded_short_password", headerShort + typedTail("abc")},
        {"typed_without_terminator", header31 + Bytes(32, 'P')},
        {"stored_text_without_terminator", headerOpen},
        {"several_entries", several},
        {"noise", noise},
    };
    for (const Seed& seed : checkSeeds) {
        WriteAll(checkDir + "/" + seed.Name, seed.Content);
    }

    std::filesystem::remove(scratch);
    std::printf("%zu data-file seeds, %zu header seeds\n", dataSeeds.size(), checkSeeds.size());
    return 0;
}
