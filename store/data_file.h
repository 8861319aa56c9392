#pragma once
// pass.dat: a sequence of 372-byte blocks, each sealed on its own under the
// master password. Block 0, the header, holds the master password; every
// further block holds one entry. No count, no checksum: a partial block at
// the end is ignored.

#include "entry_buffer.h"
#include "kept_file_names.h"
#include "master_password.h"
#include "pass_list.h"
#include "safe_replace.h"
#include "status.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr std::size_t DataBlockSize = 372;

enum class DataFileOutcome : std::uint8_t {
    Ok,
    Missing,      // load: there is no file at the path; nothing was loaded
    OutOfMemory,  // no memory for the blocks or the list; nothing changed
    IoFailed,     // the file could not be read or replaced: see Reason
    CipherFailed, // the cipher layer refused a block (its code is in Reason; no errno)
    ListFull,     // load: the list cannot grow to hold the entries; nothing was inserted
    Exists,       // create: a file appeared at the path first; it was left as it is
    // save: another program put a file in place after the one the save was
    // based on had been read; that file was left as it is
    ChangedMeanwhile,
};

struct [[nodiscard]] DataFileResult {
    DataFileOutcome Outcome = DataFileOutcome::Ok;
    Status Reason;                // errno and text unless Ok
    std::size_t Entries = 0;      // entries read or written
    std::size_t IgnoredBytes = 0; // load: bytes of a partial block at the end
    std::size_t CutEntries = 0;   // load: entries with a field that had no terminator
    // Save and create: the new file is in place, but its directory could not be
    // flushed to disk (Ok when it was), so the rename may not survive a power cut.
    Status DirectoryFlush;

    bool IsOk() const { return Outcome == DataFileOutcome::Ok; }
    explicit operator bool() const { return IsOk(); }
};

// A partial block or cut fields: what a save would not carry over as it is.
inline bool IsDamaged(const DataFileResult& read) {
    return read.IgnoredBytes > 0 || read.CutEntries > 0;
}

// Every whole entry block of `file` (the bytes of a data file read before),
// in file order, each field cut at its width. The header block is not read.
// `path` names the file in reasons. On failure `entries` is left empty.
DataFileResult DecodeDataFile(std::span<const std::uint8_t> file, const std::string& path,
                              std::span<const char, MasterPasswordSize> masterPassword,
                              EntryBuffer& entries);

// The readable fields of a partial block at the end of `file`: the cipher
// runs in 8-byte steps, so its first bytes unseal alone. A field counts only
// when its terminator came through; `Account`/`Username` are empty otherwise.
struct PartialBlock {
    bool Present = false;
    std::size_t Offset = 0; // where it starts in the file
    std::size_t Size = 0;
    bool AccountWhole = false;
    bool UsernameWhole = false;
    std::string Account;
    std::string Username;
};
PartialBlock ReadPartialBlock(std::span<const std::uint8_t> file,
                              std::span<const char, MasterPasswordSize> masterPassword);

// The one way from a data file's bytes to a list: every entry block of
// `file` (read and checked before), decoded under `masterPassword` and
// inserted into `list` as Insert one by one would. Nothing is inserted unless
// all of it fits (ListFull, OutOfMemory). `path` names the file in reasons.
DataFileResult OpenImageIntoList(std::span<const std::uint8_t> file, const std::string& path,
                                 std::span<const char, MasterPasswordSize> masterPassword,
                                 TPassList& list);

// Writes the header block and one block per entry of `list`, in list order,
// replacing the file only once all of it is built; on failure the old file
// is left as it was. A failed flush of the directory after the new file is in
// place leaves the outcome Ok and is told in DirectoryFlush.
// `written`, when given, receives the bytes of the new file.
DataFileResult ReplaceDataFile(const std::string& path,
                               std::span<const char, MasterPasswordSize> masterPassword,
                               const TPassList& list, std::vector<std::uint8_t>* written = nullptr);

// The bytes ReplaceDataFile would write for `list`, every block sealed anew,
// kept in memory: a locked window holds its list so, and needs the password
// again to open it (OpenImageIntoList). `path` names the file in reasons.
DataFileResult SealDataFileImage(const std::string& path,
                                 std::span<const char, MasterPasswordSize> masterPassword,
                                 const TPassList& list, std::vector<std::uint8_t>& file);

// ReplaceDataFile over a file that others may replace at any moment: the new file is
// put in place only if the one it displaces is still `expected` (the read the
// save was based on); otherwise nothing is replaced and the outcome is
// ChangedMeanwhile.
DataFileResult ReplaceDataFileIfUnchanged(const std::string& path,
                                          std::span<const char, MasterPasswordSize> masterPassword,
                                          const TPassList& list, const ExpectedFile& expected,
                                          std::vector<std::uint8_t>* written = nullptr);

// ReplaceDataFileIfUnchanged of a file sealed before (SealDataFileImage), as it is.
DataFileResult ReplaceWithSealedIfUnchanged(const std::string& path,
                                            std::span<const std::uint8_t> sealed,
                                            const ExpectedFile& expected,
                                            std::vector<std::uint8_t>* written = nullptr);

// A new file where there is none: the header block and one block per entry
// of `list`, written the same way as ReplaceDataFile, but never over a file:
// when one appeared at the path first, it is left byte for byte and the
// outcome is Exists.
DataFileResult CreateDataFile(const std::string& path,
                              std::span<const char, MasterPasswordSize> masterPassword,
                              const TPassList& list, std::vector<std::uint8_t>* written = nullptr);
// The first file of a run without one: the header block alone, created so.
DataFileResult CreateDataFile(const std::string& path,
                              std::span<const char, MasterPasswordSize> masterPassword,
                              std::vector<std::uint8_t>* written = nullptr);
