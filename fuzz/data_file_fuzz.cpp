// The data-file load on arbitrary bytes: every whole block after the header
// becomes an entry with each field ended within its width, the list comes out
// in account order with equal keys in file order, nothing is written, and what
// was loaded saves and loads back the same.

#include "account_order.h"
#include "data_file.h"
#include "data_file_at_path.h"
#include "entry_buffer.h"
#include "fuzz_passwords.h"
#include "fuzz_support.h"
#include "pass_list.h"
#include "password_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <span>
#include <vector>

namespace {

template <std::size_t Width> bool Ended(const char (&field)[Width]) {
    return std::memchr(field, '\0', Width) != nullptr;
}

bool FieldsEnded(const TPassListEntry& entry) {
    return Ended(entry.account) && Ended(entry.username) && Ended(entry.password) &&
           Ended(entry.notes);
}

// Loads `path` into a fresh list and checks it against the entries read.
void CheckLoad(const std::string& path, std::span<const char, MasterPasswordSize> password,
               const EntryBuffer& entries) {
    TPassList list;
    const DataFileResult loaded = LoadFileIntoList(path, password, list);
    FUZZ_CHECK(loaded.IsOk());
    FUZZ_CHECK(list.Count() == entries.Size());

    // Account order, equal keys in file order: a stable sort of the file's entries.
    std::vector<std::size_t> order(entries.Size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return SortsBefore(entries[a], entries[b]);
    });
    for (std::size_t i = 0; i < order.size(); ++i) {
        FUZZ_CHECK(SameEntry(list.EntryAt(i), entries[order[i]]));
    }

    // What was loaded saves, and loads back the same; the header holds the password.
    const std::string saved = FuzzScratchPath("saved.dat");
    const DataFileResult written = ReplaceDataFile(saved, password, list);
    FUZZ_CHECK(written.IsOk());
    FUZZ_CHECK(FuzzReadFile(saved).size() == DataBlockSize * (list.Count() + 1));
    EntryBuffer again;
    const DataFileResult reread = ReadDataFile(saved, password, again);
    FUZZ_CHECK(reread.IsOk() && reread.CutEntries == 0 && again.Size() == list.Count());
    for (std::size_t i = 0; i < again.Size(); ++i) {
        FUZZ_CHECK(SameEntry(again[i], list.EntryAt(i)));
    }
    std::array<char, MasterPasswordSize> typed{};
    std::memcpy(typed.data(), password.data(), typed.size());
    FUZZ_CHECK(CheckPassword(saved, typed).IsMatch());
    std::remove(saved.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    const std::string path = FuzzScratchPath("pass.dat");
    FuzzWriteFile(path, input);

    const std::size_t blocks = size / DataBlockSize;
    const std::size_t expected = blocks > 0 ? blocks - 1 : 0;
    for (const char* text : {FuzzRightPassword, FuzzWrongPassword}) {
        const std::array<char, MasterPasswordSize> password = FuzzMasterPassword(text);
        EntryBuffer entries;
        const DataFileResult read = ReadDataFile(path, password, entries);
        FUZZ_CHECK(read.IsOk());
        FUZZ_CHECK(read.Entries == expected && entries.Size() == expected);
        FUZZ_CHECK(read.IgnoredBytes == size % DataBlockSize);
        FUZZ_CHECK(read.CutEntries <= read.Entries);
        for (std::size_t i = 0; i < entries.Size(); ++i) {
            FUZZ_CHECK(FieldsEnded(entries[i]));
        }

        // A load reads and never writes.
        FUZZ_CHECK(FuzzScratchListing() == std::vector<std::string>{"pass.dat"});
        FUZZ_CHECK(FuzzReadFile(path) == std::vector<std::uint8_t>(input.begin(), input.end()));

        CheckLoad(path, password, entries);
    }
    FuzzClearScratch();
    return 0;
}
