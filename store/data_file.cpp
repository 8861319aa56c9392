#include "data_file.h"

#include "block_format.h"
#include "file_reading.h"
#include "safe_replace.h"
#include "tcrypt.h"
#include "wipe_guard.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

static_assert(DataBlockSize == static_cast<std::size_t>(TCrypt::BlockSize));
static_assert(sizeof(TPassListEntry) <= DataBlockSize - IvPrefixSize);

namespace {

// Copies a field's text, cut at its width when it has no terminator there.
// `to` must be zeroed already. True when the text had to be cut.
bool CopyField(const char* from, char* to, std::size_t width) {
    std::size_t length = strnlen(from, width);
    const bool cut = length == width;
    if (cut) {
        length = width - 1;
    }
    std::memcpy(to, from, length);
    to[length] = '\0';
    return cut;
}

// The four texts of `from`, each cut at its width, into a zeroed `to`.
bool CopyEntry(const char* from, TPassListEntry& to) {
    std::memset(to.account, 0, sizeof to.account);
    std::memset(to.username, 0, sizeof to.username);
    std::memset(to.password, 0, sizeof to.password);
    std::memset(to.notes, 0, sizeof to.notes);
    bool cut = CopyField(from + offsetof(TPassListEntry, account), to.account, sizeof to.account);
    cut |= CopyField(from + offsetof(TPassListEntry, username), to.username, sizeof to.username);
    cut |= CopyField(from + offsetof(TPassListEntry, password), to.password, sizeof to.password);
    cut |= CopyField(from + offsetof(TPassListEntry, notes), to.notes, sizeof to.notes);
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

enum class WriteMode : std::uint8_t { Replace, Create, ReplaceIfUnchanged };

// Header block, then one block per entry of `list` (none when null), into `file`.
DataFileResult SealDataFile(const std::string& path,
                            std::span<const char, MasterPasswordSize> masterPassword,
                            const TPassList* list, std::vector<std::uint8_t>& file) {
    const std::size_t count = list != nullptr ? list->Count() : 0;
    file.assign((count + 1) * DataBlockSize, 0);

    std::uint8_t block[DataBlockSize];
    TPassListEntry record;
    WipeGuard blockGuard(block);
    WipeGuard recordGuard(record);

    // The header: the password text, zeros behind it.
    std::memset(block, 0, sizeof block);
    CopyField(masterPassword.data(), reinterpret_cast<char*>(block), masterPassword.size());
    TCrypt crypt;
    if (const std::int16_t code = crypt.Seal(block, DataBlockSize, masterPassword.data());
        code < 0) {
        return CipherFailure("sealing the header block of " + path, code);
    }
    std::memcpy(file.data(), block, DataBlockSize);

    for (std::size_t i = 0; i < count; ++i) {
        CopyEntry(reinterpret_cast<const char*>(&list->EntryAt(i)), record);
        std::memset(block, 0, sizeof block);
        std::memcpy(block, &record, sizeof record);
        if (const std::int16_t code = crypt.Seal(block, DataBlockSize, masterPassword.data());
            code < 0) {
            return CipherFailure("sealing an entry block of " + path, code);
        }
        std::memcpy(file.data() + (i + 1) * DataBlockSize, block, DataBlockSize);
    }
    DataFileResult result;
    result.Entries = count;
    return result;
}

DataFileOutcome PutFailureOutcome(WriteMode mode, const Status& put) {
    if (mode == WriteMode::Create && put.Error == EEXIST) {
        return DataFileOutcome::Exists;
    }
    if (put.Error == Status::ChangedMeanwhile) {
        return DataFileOutcome::ChangedMeanwhile;
    }
    return DataFileOutcome::IoFailed;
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
        if (!result) {
            return result;
        }
        Status put;
        switch (mode) {
        case WriteMode::Create:
            put = CreateFileOnce(path, file, result.DirectoryFlush);
            break;
        case WriteMode::Replace:
            put = ReplaceFile(path, file, result.DirectoryFlush);
            break;
        case WriteMode::ReplaceIfUnchanged:
            put = ReplaceFileIfUnchanged(path, file, *expected, result.DirectoryFlush);
            break;
        }
        if (!put) {
            return Failure(PutFailureOutcome(mode, put), std::move(put));
        }
        if (written != nullptr) {
            *written = std::move(file);
        }
        return result;
    } catch (const std::bad_alloc&) {
        return OutOfMemory(path);
    }
}

} // namespace

DataFileResult ReadDataFile(const std::string& path,
                            std::span<const char, MasterPasswordSize> masterPassword,
                            EntryBuffer& entries) {
    entries.Release();
    try {
        std::vector<std::uint8_t> file;
        if (Status read = ReadWholeFile(path, file, FileKind::RegularOnly); !read) {
            const auto outcome =
                read.Error == ENOENT ? DataFileOutcome::Missing : DataFileOutcome::IoFailed;
            return Failure(outcome, std::move(read));
        }
        return DecodeDataFile(file, path, masterPassword, entries);
    } catch (const std::bad_alloc&) {
        return OutOfMemory(path);
    }
}

DataFileResult DecodeDataFile(std::span<const std::uint8_t> file, const std::string& path,
                              std::span<const char, MasterPasswordSize> masterPassword,
                              EntryBuffer& entries) {
    entries.Release();
    try {
        DataFileResult result;
        const std::size_t blocks = file.size() / DataBlockSize;
        result.IgnoredBytes = file.size() % DataBlockSize;
        result.Entries = blocks > 0 ? blocks - 1 : 0;

        EntryBuffer staged(result.Entries);
        std::uint8_t block[DataBlockSize];
        WipeGuard blockGuard(block);
        TCrypt crypt;
        for (std::size_t i = 0; i < result.Entries; ++i) {
            std::memcpy(block, file.data() + (i + 1) * DataBlockSize, DataBlockSize);
            if (const std::int16_t code = crypt.Unseal(block, DataBlockSize, masterPassword.data());
                code < 0) {
                return CipherFailure("unsealing an entry block of " + path, code);
            }
            if (CopyEntry(reinterpret_cast<const char*>(block), staged[i])) {
                ++result.CutEntries;
            }
        }
        entries = std::move(staged);
        return result;
    } catch (const std::bad_alloc&) {
        return OutOfMemory(path);
    }
}

DataFileResult LoadData(const std::string& path,
                        std::span<const char, MasterPasswordSize> masterPassword, TPassList& list) {
    EntryBuffer entries;
    DataFileResult result = ReadDataFile(path, masterPassword, entries);
    if (!result) {
        return result;
    }
    try {
        if (!list.InsertMany(entries.View())) {
            return Failure(DataFileOutcome::ListFull, Status::Failure("the account list is full"));
        }
    } catch (const std::bad_alloc&) {
        return OutOfMemory(path);
    }
    return result;
}

DataFileResult SaveData(const std::string& path,
                        std::span<const char, MasterPasswordSize> masterPassword,
                        const TPassList& list, std::vector<std::uint8_t>* written) {
    return WriteDataFile(path, masterPassword, &list, WriteMode::Replace, written);
}

DataFileResult SaveDataIfUnchanged(const std::string& path,
                                   std::span<const char, MasterPasswordSize> masterPassword,
                                   const TPassList& list, const ExpectedFile& expected,
                                   std::vector<std::uint8_t>* written) {
    return WriteDataFile(path, masterPassword, &list, WriteMode::ReplaceIfUnchanged, written,
                         &expected);
}

DataFileResult SaveDataAsNew(const std::string& path,
                             std::span<const char, MasterPasswordSize> masterPassword,
                             const TPassList& list, std::vector<std::uint8_t>* written) {
    return WriteDataFile(path, masterPassword, &list, WriteMode::Create, written);
}

DataFileResult CreateDataFile(const std::string& path,
                              std::span<const char, MasterPasswordSize> masterPassword,
                              std::vector<std::uint8_t>* written) {
    return WriteDataFile(path, masterPassword, nullptr, WriteMode::Create, written);
}

PartialBlock ReadPartialBlock(std::span<const std::uint8_t> file,
                              std::span<const char, MasterPasswordSize> masterPassword) {
    PartialBlock partial;
    const std::size_t rest = file.size() % DataBlockSize;
    if (file.size() < DataBlockSize || rest == 0) {
        return partial;
    }
    partial.Present = true;
    partial.Offset = file.size() - rest;
    partial.Size = rest;
    constexpr std::size_t prefix = IvPrefixSize;
    constexpr std::size_t step = 8; // one cipher block
    if (rest < prefix + step) {
        return partial;
    }
    const std::size_t readable = (rest - prefix) / step * step;
    std::uint8_t block[DataBlockSize] = {};
    WipeGuard blockGuard(block);
    std::memcpy(block, file.data() + partial.Offset, prefix + readable);
    TCrypt crypt;
    if (crypt.Unseal(block, DataBlockSize, masterPassword.data()) < 0) {
        return partial;
    }
    const auto field = [&](std::size_t offset, std::size_t width, bool& whole, std::string& text) {
        if (offset >= readable) {
            return;
        }
        const std::size_t room = std::min(width, readable - offset);
        const auto* from = reinterpret_cast<const char*>(block + offset);
        const std::size_t length = strnlen(from, room);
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
