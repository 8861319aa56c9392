#pragma once
// The three-way merge of a save that finds the file changed since it was
// loaded: the base is what was loaded (or last saved), `mine` the list to
// save, `theirs` the file as another program left it. Entries have no identity
// but their four texts, and identical copies count one by one.
//
// What a side did, relative to the base, is read from the copies it lacks
// (removed) and the copies it has more of (added), then paired:
//  - changed: a removed entry and an added entry of the same account name;
//  - renamed: a removed entry and an added entry of another account name
//    whose user name, password and notes are those of the removed one
//    (looked for only among what the same-name pairing left);
//  - what pairs with nothing is a plain removal or addition.
// The result takes, per distinct entry, the copies the base had, less as many
// as the side that removed more removed (never more than either side removed),
// plus as many as the side that added more added (the same addition on both
// sides counts once). Every addition of either side stays, so an account both
// changed differently is kept twice. Where both sides' changes met on one
// base entry and were not the same change, the report names it.

#include "entry_buffer.h"
#include "entry_digest.h"
#include "pass_list_entry.h"
#include "secret_buffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The base of later merges, kept without its secrets: per entry its account
// name and the keyed digest of its other three texts (RestDigest), under a key
// of its own. Made when a file is loaded or saved, from the entries the
// window then holds, so a merge never has to unseal the loaded file again.
class MergeBase {
public:
    // Both draw a key of their own and throw std::bad_alloc. A moved-from
    // base is not used again.
    MergeBase(); // no entries
    explicit MergeBase(std::span<const TPassListEntry> entries);
    MergeBase(MergeBase&&) noexcept;
    MergeBase& operator=(MergeBase&&) noexcept;
    MergeBase(const MergeBase&) = delete;
    MergeBase& operator=(const MergeBase&) = delete;
    ~MergeBase();

    std::size_t Size() const { return Accounts.size(); }
    std::string_view Account(std::size_t i) const { return Accounts[i]; }
    const EntryDigest& Rest(std::size_t i) const { return Rests[i]; }
    // The digest of `entry` under this base's key, comparable with Rest(i).
    EntryDigest RestOf(const TPassListEntry& entry) const;

private:
    std::unique_ptr<SecretBuffer<EntryDigestKeySize, SecretMemory::Locked>> Key;
    std::vector<std::string> Accounts;
    std::vector<EntryDigest> Rests;
};

// Where both sides changed one base entry differently. "Here" is the side
// whose list is being saved, "there" the other program's file.
enum class MergeConflictKind : std::uint8_t {
    RemovedHereChangedThere, // kept as the other program left it
    ChangedHereRemovedThere, // kept as this side has it
    RenamedHereChangedThere, // both kept
    ChangedHereRenamedThere, // both kept
    RenamedOnBoth,           // both new names kept
    ChangedOnBoth,           // both versions kept
};

struct MergeConflict {
    MergeConflictKind Kind;
    std::string Account; // the base entry's name
    std::string Here;    // the name of this side's version; empty when removed here
    std::string There;   // the name of the other side's version; empty when removed there
    bool operator==(const MergeConflict&) const = default;
};

struct MergeReport {
    // What the other program did relative to the base (a rename counts as a change).
    std::size_t TheirsAdded = 0;
    std::size_t TheirsChanged = 0;
    std::size_t TheirsRemoved = 0;
    std::vector<MergeConflict> Conflicts; // in the base's order
};

struct EntryMerge {
    EntryBuffer Entries;              // theirs with this side's changes, theirs' order first
    std::vector<std::string> Doubled; // account names that the merge made appear more than once
    MergeReport Report;
};

// Linear in the sizes of the three sides. Throws std::bad_alloc.
EntryMerge MergeEntries(const MergeBase& base, std::span<const TPassListEntry> mine,
                        std::span<const TPassListEntry> theirs);

// The same with the base in the clear (it is summed up first).
EntryMerge MergeEntries(std::span<const TPassListEntry> base, std::span<const TPassListEntry> mine,
                        std::span<const TPassListEntry> theirs);
