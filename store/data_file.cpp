/*
 * Turns an account list into the sealed blocks of a data file and back again. A save seals every
 * block into one buffer in memory, and that buffer reaches the file system only when no block
 * failed. A load unseals into a staging buffer, which is handed to the caller under the same
 * condition. Both directions split the blocks into runs on threads; the runs share the input,
 * separate output slots and one record per run for failures and cut counts. Running out of memory
 * while sealing or decoding is caught and returned as an outcome.
 */
#include "data_file.h"

#include "large_buffers.h"

#include "block_format.h"
#include "block_threads.h"
#include "large_buffers.h"
#include "safe_replace.h"
#include "secret_buffer.h"
#include "tcrypt.h"
#include "wipe_guard.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <utility>
#include <vector>

static_assert(DataBlockSize == static_cast<std::size_t>(TCrypt::SealedBlockSize));
// SealEntry copies a whole record to the front of a block without checking sizes again, so a
// record that grew into the room the IV needs must stop the build here.
static_assert(sizeof(TPassListEntry) <= DataBlockSize - IvPrefixSize);

namespace {

// The four texts of a block's entry bytes, each cut at its width when it has
// no terminator there, into `to`. True when a text had to be cut.
bool CopyEntry(const char* from, TPassListEntry& to) {
    // FieldText looks no further than `width`, so a field without a terminator does not run on
    // into the field behind it.
    const auto put = [from](char* field, std::size_t width, std::size_t offset) {
        return PutFieldText(field, width, FieldText(from + offset, width));
    };
    bool cut = put(to.account, sizeof to.account, offsetof(TPassListEntry, account));
    // `|=` and not `||`: with a short circuit, the fields after the first cut one would not be
    // copied at all.
    cut |= put(to.username, sizeof to.username, offsetof(TPassListEntry, username));
    cut |= put(to.password, sizeof to.password, offsetof(TPassListEntry, password));
    cut |= put(to.notes, sizeof to.notes, offsetof(TPassListEntry, notes));
    return cut;
}

DataFileResult Failure(DataFileOutcome outcome, Status reason) {
    DataFileResult result;
    result.Outcome = outcome;
    result.Reason = std::move(reason);
    return result;
}

DataFileResult OutOfMemory(const std::string& path) {
    return Failure(DataFileOutcome::OutOfMemory,
                   Status::FromErrno(ENOMEM, "no memory for the blocks of " + path));
}

DataFileResult CipherFailure(const std::string& what, std::int16_t code) {
    return Failure(
        DataFileOutcome::CipherFailed,
        Status::Failure(what + " failed (cipher layer code " + std::to_string(code) + ")"));
}

// ReplaceIfUnchanged is the one mode that needs `expected`; the other two work with a null pointer
// there.
enum class WriteMode : std::uint8_t { Replace, Create, ReplaceIfUnchanged };

// The header: the password text, zeros behind it, sealed with a new IV.
std::int16_t SealHeader(TCryptSession& crypt,
                        std::span<const char, MasterPasswordSize> masterPassword,
                        SecretBuffer<DataBlockSize>& block, std::uint8_t* to) {
    // The scratch block serves one block after another in a run and may still hold the sealed
    // bytes of the one before; the wipe supplies the zeros behind the new text.
    block.Wipe();
    PutFieldText(block.Data(), masterPassword.size(),
                 FieldText(masterPassword.data(), masterPassword.size()));
    const std::int16_t code = crypt.Seal(block.Bytes(), DataBlockSize);
    // Seal works in place on the scratch block, so the slot in the file buffer is written only
    // after it succeeded.
    if (code >= 0) {
        std::memcpy(to, block.Bytes(), DataBlockSize);
    }
    return code;
}

// One entry block: its four texts, zeros behind them, sealed with a new IV.
std::int16_t SealEntry(TCryptSession& crypt, const TPassListEntry& entry,
                       SecretBuffer<DataBlockSize>& block, std::uint8_t* to) {
    // The entry is rebuilt from its texts instead of being copied as it lies in the list, so bytes
    // left behind a terminator in memory stay out of the file. The guard is there because this
    // copy holds the password in plain text.
    TPassListEntry record;
    WipeGuard recordGuard(record);
    CopyEntry(reinterpret_cast<const char*>(&entry), record);
    block.Wipe();
    std::memcpy(block.Bytes(), &record, sizeof record);
    const std::int16_t code = crypt.Seal(block.Bytes(), DataBlockSize);
    if (code >= 0) {
        std::memcpy(to, block.Bytes(), DataBlockSize);
    }
    return code;
}

// Where the runs of blocks on their threads failed: the first failing block of
// the file is told, as when they are taken one after the other.
class FirstFailure {
public:
    explicit FirstFailure(std::size_t runs) : Runs(runs) {}
    void Failed(std::size_t run, std::size_t block, std::int16_t code) {
        // Each run writes its own element and the vector does not grow, so no lock is needed. Both
        // callers end the run after this call, so a slot is written at most once.
        Runs[run] = {block, code};
    }
    // The block and code of the failure nearest the file's start, if any.
    std::optional<std::pair<std::size_t, std::int16_t>> First() const {
        // The order of runs decides, not the order in time: if run 0 covers blocks 0 to 49 and
        // fails at 30, and run 1 fails at 70 before that, 30 is still the one returned.
        for (const Failure& run : Runs) {
            if (run.Block != NoBlock) {
                return std::pair{run.Block, run.Code};
            }
        }
        return std::nullopt;
    }

private:
    // Block 0 can fail too, so zero cannot stand for "no failure"; the largest size_t is no index
    // a run can reach.
    static constexpr std::size_t NoBlock = std::numeric_limits<std::size_t>::max();
    struct Failure {
        std::size_t Block = NoBlock;
        std::int16_t Code = 0;
    };
    std::vector<Failure> Runs; // in file order: each run fails at its first bad block
};

// Header block, then one block per entry of `list` (none when null), into
// `file`, every block sealed anew on the block threads: no two files share a block.
DataFileResult SealDataFile(const std::string& path,
                            std::span<const char, MasterPasswordSize> masterPassword,
                            const TPassList* list, std::vector<std::uint8_t>& file) {
    const std::size_t count = list != nullptr ? list->Count() : 0;
    ReserveOnLargePages(file, (count + 1) * DataBlockSize);
    // The buffer needs its full size before the runs start, since they write through file.data()
    // and a later resize could move the memory under them. Three entries make 4 * 372 = 1488
    // bytes.
    file.assign((count + 1) * DataBlockSize, 0);
    // Block 0 is the header, block i + 1 entry i.
    const std::size_t blocks = count + 1;
    const std::size_t runs = BlockRunsFor(blocks);
    FirstFailure failures(runs);
    ForEachBlockRun(blocks, runs, [&](std::size_t run, std::size_t begin, std::size_t end) {
        // A session and a scratch block per run keep cipher state and plain text from being shared
        // between threads.
        TCryptSession crypt(masterPassword.data());
        SecretBuffer<DataBlockSize> block;
        for (std::size_t i = begin; i < end; ++i) {
            // Block i owns bytes i * 372 to i * 372 + 371, so runs do not overlap: entry 0 is
            // block 1 and starts at byte 372.
            std::uint8_t* to = file.data() + i * DataBlockSize;
            std::int16_t code = 0;
            if (i == 0) {
                code = SealHeader(crypt, masterPassword, block, to);
            } else {
                code = SealEntry(crypt, list->EntryAt(i - 1), block, to);
            }
            if (code < 0) {
                failures.Failed(run, i, code);
                // Ends this run only. The other runs go on, and one of them may still record a
                // failure nearer the start of the file.
                return;
            }
        }
    });
    if (const auto failed = failures.First()) {
        return CipherFailure(failed->first == 0 ? "sealing the header block of " + path
                                                : "sealing an entry block of " + path,
                             failed->second);
    }
    DataFileResult result;
    result.Entries = count;
    return result;
}

// EEXIST means Exists only when creating; from a replace it is an ordinary I/O failure.
DataFileOutcome PutFailureOutcome(WriteMode mode, const Status& put) {
    if (mode == WriteMode::Create && put.IsErrno(EEXIST)) {
        return DataFileOutcome::Exists;
    }
    if (put.Is(StatusOutcome::ChangedMeanwhile)) {
        return DataFileOutcome::ChangedMeanwhile;
    }
    return DataFileOutcome::IoFailed;
}

// `file` (sealed before) replaced or created in one step; `result` says
// what it holds and receives the directory's flush.
DataFileResult PutDataFile(const std::string& path, std::vector<std::uint8_t>& file, WriteMode mode,
                           DataFileResult result, std::vector<std::uint8_t>* written,
                           const ExpectedFile* expected) {
    Status put;
    switch (mode) {
    case WriteMode::Create:
        put = CreateFileOnce(path, file, result.DirectoryFlush);
        break;
    case WriteMode::Replace:
        put = ReplaceFile(path, file, result.DirectoryFlush);
        break;
    case WriteMode::ReplaceIfUnchanged:
        // `expected` is dereferenced unchecked, so a caller using this mode must pass it.
        put = ReplaceFileIfUnchanged(path, file, *expected, result.DirectoryFlush);
        break;
    }
    if (!put) {
        return Failure(PutFailureOutcome(mode, put), std::move(put));
    }
    // The bytes are moved out, which leaves `file` to be discarded, and only after the file is in
    // place: on failure the caller's `written` keeps what it held.
    if (written != nullptr) {
        *written = std::move(file);
    }
    return result;
}

// The sealed file, then replaced (or created) in one step.
DataFileResult WriteDataFile(const std::string& path,
                             std::span<const char, MasterPasswordSize> masterPassword,
                             const TPassList* list, WriteMode mode,
                             std::vector<std::uint8_t>* written,
                             const ExpectedFile* expected = nullptr) {
    try {
        std::vector<std::uint8_t> file;
        DataFileResult result = SealDataFile(path, masterPassword, list, file);
        // A block that could not be sealed ends the save here, before the path has been touched.
        if (!result) {
            return result;
        }
        return PutDataFile(path, file, mode, std::move(result), written, expected);
    } catch (const std::bad_alloc&) {
        return OutOfMemory(path);
    }
}

} // namespace

// The blocks are unsealed on the block threads, each entry into its own slot.
DataFileResult DecodeDataFile(std::span<const std::uint8_t> file, const std::string& path,
                              std::span<const char, MasterPasswordSize> masterPassword,
                              EntryBuffer& entries) {
    // Emptied first, and filled only by the last step before success, so each failure return
    // leaves it empty.
    entries.Release();
    try {
        DataFileResult result;
        // The header counts as a block: 1000 bytes give 2 blocks, hence 1 entry, and 256 ignored
        // bytes. Below 372 bytes there is no block, and the test keeps the unsigned count at 0
        // instead of wrapping. The header is not looked at here, so the password must have been
        // checked before.
        const std::size_t blocks = file.size() / DataBlockSize;
        result.IgnoredBytes = file.size() % DataBlockSize;
        result.Entries = blocks > 0 ? blocks - 1 : 0;

        EntryBuffer staged = EntryBuffer::ForFilling(result.Entries);
        const std::size_t runs = BlockRunsFor(result.Entries);
        FirstFailure failures(runs);
        // One counter per run, added up after all runs have ended, so the threads need no shared
        // count.
        std::vector<std::size_t> cut(runs, 0);
        ForEachBlockRun(
            result.Entries, runs, [&](std::size_t run, std::size_t begin, std::size_t end) {
                TCryptSession crypt(masterPassword.data());
                SecretBuffer<DataBlockSize> block;
                for (std::size_t i = begin; i < end; ++i) {
                    // Here i counts entries, not blocks, hence the + 1 past the header. The copy
                    // is needed because Unseal overwrites its buffer and `file` is read-only.
                    std::memcpy(block.Bytes(), file.data() + (i + 1) * DataBlockSize,
                                DataBlockSize);
                    if (const std::int16_t code = crypt.Unseal(block.Bytes(), DataBlockSize);
                        code < 0) {
                        failures.Failed(run, i, code);
                        return;
                    }
                    if (CopyEntry(block.Data(), staged.Fill(i))) {
                        ++cut[run];
                    }
                }
            });
        if (const auto failed = failures.First()) {
            return CipherFailure("unsealing an entry block of " + path, failed->second);
        }
        for (const std::size_t n : cut) {
            result.CutEntries += n;
        }
        entries = std::move(staged);
        return result;
    } catch (const std::bad_alloc&) {
        return OutOfMemory(path);
    }
}

DataFileResult OpenImageIntoList(std::span<const std::uint8_t> file, const std::string& path,
                                 std::span<const char, MasterPasswordSize> masterPassword,
                                 TPassList& list) {
    EntryBuffer entries;
    DataFileResult result = DecodeDataFile(file, path, masterPassword, entries);
    if (!result) {
        return result;
    }
    try {
        // The entries go in with one call after the whole file was decoded, so a bad block late in
        // the file cannot leave the list half loaded.
        if (!list.InsertMany(std::move(entries))) {
            return Failure(DataFileOutcome::ListFull, Status::Failure("the account list is full"));
        }
    } catch (const std::bad_alloc&) {
        return OutOfMemory(path);
    }
    // Still carries the ignored bytes and cut entries of the decoding, which IsDamaged needs.
    return result;
}

DataFileResult ReplaceDataFile(const std::string& path,
                               std::span<const char, MasterPasswordSize> masterPassword,
                               const TPassList& list, std::vector<std::uint8_t>* written) {
    return WriteDataFile(path, masterPassword, &list, WriteMode::Replace, written);
}

DataFileResult SealDataFileImage(const std::string& path,
                                 std::span<const char, MasterPasswordSize> masterPassword,
                                 const TPassList& list, std::vector<std::uint8_t>& file) {
    try {
        return SealDataFile(path, masterPassword, &list, file);
    } catch (const std::bad_alloc&) {
        file.clear();
        return OutOfMemory(path);
    }
}

DataFileResult ReplaceDataFileIfUnchanged(const std::string& path,
                                          std::span<const char, MasterPasswordSize> masterPassword,
                                          const TPassList& list, const ExpectedFile& expected,
                                          std::vector<std::uint8_t>* written) {
    return WriteDataFile(path, masterPassword, &list, WriteMode::ReplaceIfUnchanged, written,
                         &expected);
}

DataFileResult ReplaceWithSealedIfUnchanged(const std::string& path,
                                            std::span<const std::uint8_t> sealed,
                                            const ExpectedFile& expected,
                                            std::vector<std::uint8_t>* written) {
    try {
        // PutDataFile may move its buffer into `written`, so it gets a copy and the caller's
        // sealed bytes stay as they are.
        std::vector<std::uint8_t> file(sealed.begin(), sealed.end());
        DataFileResult result;
        // The header is not an entry: 1488 bytes are 4 blocks and 3 entries. An empty image has no
        // header to subtract.
        result.Entries = file.size() / DataBlockSize - (file.empty() ? 0 : 1);
        return PutDataFile(path, file, WriteMode::ReplaceIfUnchanged, std::move(result), written,
                           &expected);
    } catch (const std::bad_alloc&) {
        return OutOfMemory(path);
    }
}

DataFileResult CreateDataFile(const std::string& path,
                              std::span<const char, MasterPasswordSize> masterPassword,
                              const TPassList& list, std::vector<std::uint8_t>* written) {
    return WriteDataFile(path, masterPassword, &list, WriteMode::Create, written);
}

DataFileResult CreateDataFile(const std::string& path,
                              std::span<const char, MasterPasswordSize> masterPassword,
                              std::vector<std::uint8_t>* written) {
    // A null list counts as no entries, so the file is the sealed header alone, 372 bytes.
    return WriteDataFile(path, masterPassword, nullptr, WriteMode::Create, written);
}

PartialBlock ReadPartialBlock(std::span<const std::uint8_t> file,
                              std::span<const char, MasterPasswordSize> masterPassword) {
    PartialBlock partial;
    const std::size_t rest = file.size() % DataBlockSize;
    // With less than one block in the file, the rest is a piece of the header and not of an entry,
    // so it is not reported as present.
    if (file.size() < DataBlockSize || rest == 0) {
        return partial;
    }
    partial.Present = true;
    partial.Offset = file.size() - rest;
    partial.Size = rest;
    constexpr std::size_t prefix = IvPrefixSize;
    // Without the IV and at least one full cipher block behind it, no text can be recovered; the
    // position and size are still reported.
    if (rest < prefix + DesBlockSize) {
        return partial;
    }
    // Rounded down to whole cipher blocks: 30 bytes behind the IV give 30 / 8 * 8 = 24 readable
    // ones.
    const std::size_t readable = (rest - prefix) / DesBlockSize * DesBlockSize;
    // Unseal takes a full block, so the missing part is filled with zeros. What those unseal to is
    // meaningless, and the fields below are read only up to `readable`.
    std::uint8_t block[DataBlockSize] = {};
    WipeGuard blockGuard(block);
    std::memcpy(block, file.data() + partial.Offset, prefix + readable);
    TCrypt crypt;
    if (crypt.Unseal(block, DataBlockSize, masterPassword.data()) < 0) {
        return partial;
    }
    const auto field = [&](std::size_t offset, std::size_t width, bool& whole, std::string& text) {
        // This test also keeps `readable - offset` below from wrapping under zero.
        if (offset >= readable) {
            return;
        }
        const std::size_t room = std::min(width, readable - offset);
        const auto* from = reinterpret_cast<const char*>(block + offset);
        const std::size_t length = strnlen(from, room);
        // The terminator must lie within the recovered bytes. With 24 readable bytes and a wider
        // field at offset 0, a 7-character text is whole, but 24 bytes without a terminator may be
        // only the start of a longer text and are not returned.
        whole = length < room;
        if (whole) {
            text.assign(from, length);
        }
    };
    field(offsetof(TPassListEntry, account), TPassListEntry::AccountWidth, partial.AccountWhole,
          partial.Account);
    field(offsetof(TPassListEntry, username), TPassListEntry::UsernameWidth, partial.UsernameWhole,
          partial.Username);
    return partial;
}
