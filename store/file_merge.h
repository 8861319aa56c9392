#pragma once
// Merging another data file, a sync tool's conflict copy (conflict_copies.h),
// into a list: the copy opened with a master password, then its entries merged
// three-way against the version both files came from when one is known; when
// none is, every entry of both is kept. The window and wardlock-cli use it;
// asking for passwords, saving the list and removing the copy once the list is
// saved are theirs.

#include "data_file.h"
#include "data_file_update.h"
#include "entry_buffer.h"
#include "entry_merge.h"
#include "master_password.h"
#include "merge_base_choice.h"
#include "pass_list.h"
#include "password_check.h"

#include <cstdint>
#include <span>
#include <string>

// A copy opened for a merge.
struct [[nodiscard]] CopyOpening {
    PasswordCheckResult Check;   // Match, or why the password did not open it
    DataFileResult Read;         // after a match: what the read found (damage too)
    DataFileImage Image;         // the copy as read, after a match
    EntryBuffer Entries;         // after a match: its entry blocks in file order
    std::int64_t ModifiedNs = 0; // its modification time, ns since the epoch; 0: not known

    bool IsOpen() const { return Check.IsMatch() && Read.IsOk(); }
};

// Opens the copy at `path` with `password` (padded in place), read as every
// data file is (ReadWithPassword): a wrong password costs one block read, and
// the entries come from the read whose header matched. A copy that is not
// a regular file is refused (Unreadable).
CopyOpening OpenConflictCopy(const std::string& path, std::span<char, MasterPasswordSize> password);

// The copy's master password beside the data file's.
enum class CopyPasswordAge : std::uint8_t {
    Same,     // the copy opens with the data file's
    Newer,    // the base opens with the data file's: the copy's side changed it since
    Older,    // the base opens with the copy's: the data file's side changed it since
    NotKnown, // another, and the versions kept do not tell which is newer
};

struct CopyMerge {
    // The list's entries with the copy's merged in, and what the copy did
    // ("there") relative to the base; without a base, the copy's entries the
    // list lacked count as added.
    EntryMerge Merge;
    bool BaseKnown = false;  // false: no common version was known; every entry of both stays
    bool NothingNew = false; // the merge leaves the list as it was: the copy is in it already
    CopyPasswordAge Password = CopyPasswordAge::NotKnown; // Same unless the copy has another
};

// Merges the entries of `copy` into `list` (all or nothing: std::bad_alloc
// passes out with the list as it was). `base`: the version the list and the
// copy both came from, or nullptr when none is known.
CopyMerge MergeConflictCopy(TPassList& list, std::span<const TPassListEntry> copy,
                            const MergeBase* base);

// The same with the base chosen among the versions kept of the data file
// (ChooseMergeBase): `dataFile` is the data file as read, its own entries
// (not the list's, which may hold changes made since, or copies merged
// before), its password and its modification time; `copy` the copy opened
// with `copyPassword` (as its header stores it). Throws std::bad_alloc, the
// list then as it was.
CopyMerge MergeConflictCopy(TPassList& list, const MergeSide& dataFile, const CopyOpening& copy,
                            std::span<const char, MasterPasswordSize> copyPassword,
                            const FileVersions& versions);

// The modification time of the file at `path` (through links), ns since the
// epoch; 0 when it cannot be looked up.
std::int64_t ModifiedNsOf(const std::string& path);

// True when `a` and `b` hold the same entries, as many copies of each, in any order.
bool SameEntries(std::span<const TPassListEntry> a, std::span<const TPassListEntry> b);
