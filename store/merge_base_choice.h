#pragma once
// The base of a merge of two files that both changed since they parted: a
// sync tool's conflict copy and pass.dat, or a file that arrived under an open
// window and did not come from the window's own. Neither holds the file they
// both came from; the versions kept on this computer (file_versions.h) may.
//
// Erring towards an older base is safe: what one side removed or changed
// after the parting comes back or is kept twice, and nothing is lost. A base
// that is too new loses data: what one side added after the parting, if the
// base has it, looks like the other side's removal. So the rule moves to a
// newer base only on evidence.
//
// The rule:
// 1. A side X has a chain in the store when its bytes are kept: X, X's
//    parent, its parent..., as far as they are kept and open with one of the
//    passwords at hand (a version that does not open ends the chain there).
// 2. When both chains share a version, the base is the newest shared one (the
//    nearest common ancestor).
// 3. Otherwise, for each side K with a chain and the other side U, walk K's
//    chain up from its oldest version (its root). Each version on the way is
//    a candidate while it was recorded at or before U's modification time
//    and every step so far (parent to child) is reflected in U: U holds at
//    least as many copies as the child of every entry the step added, and at
//    most as many as the child of every entry it removed (entries compared by
//    their four texts). A step that changes no entry (a save of the same
//    list) is reflected; one that changes the master password only where U
//    has the new one. The root itself needs evidence
//    that U came from it:
//    - a root whose parent is known but not usable (left out by the bounds,
//      or not opening) may stand after the parting, so U must hold every
//      entry of it: then none of them can look removed by U;
//    - a root without a parent (a first file, or read from elsewhere) needs
//      to be empty, or to share an entry with U, or to be followed by a step
//      that added an entry U holds.
//    K's candidate is the last one reached; the base is the newer of the two
//    sides' candidates (by the time recorded).
// 4. Also, walking down each chain from its newest version: the first plain
//    save (not a merge or a restore) recorded at or before U's modification
//    time that gave the chain an account name none of its elders had, where U
//    holds that entry, or the same account with the same password (its user
//    name or notes edited since). The chain is one line of saves, so U has
//    seen every save up to that one, whatever U did later to older entries.
//    The base is the newest of the candidates of rules 3 and 4. What this can
//    get wrong: the same new account with the same password added on both
//    computers while they were apart makes that save look seen.
// 5. Otherwise there is no base: the merge then keeps every entry of both
//    sides (an empty base) and names what one side lacks.
// Where the two sides have different master passwords, the one the base
// opens with is the older: the other side changed it after they parted.
// The walks of a chain share one opening of it: each kept version is read
// and unsealed at most once a choice, so a merge costs up to one load per
// version kept (rule 4 opens every version of a chain that opens).

#include "entry_buffer.h"
#include "file_versions.h"
#include "master_password.h"
#include "pass_list_entry.h"

#include <cstdint>
#include <span>

// One side of the merge.
struct MergeSide {
    std::span<const std::uint8_t> File;                 // its bytes, sealed, as read
    std::span<const TPassListEntry> Entries;            // File's own entries, opened
    std::span<const char, MasterPasswordSize> Password; // as its header stores it (padded)
    std::int64_t ModifiedNs = 0; // its modification time, ns since the epoch; 0: not known
};

enum class MergeBaseFound : std::uint8_t {
    None,      // no base known: merge with an empty base
    Shared,    // the newest version both sides' chains hold (rule 2)
    Reflected, // the newest version of a chain the other side reflects or has seen (rules 3, 4)
};

// Which side's master password opens the base: where the two sides' differ,
// the side under the other one changed it since.
enum class BaseUnder : std::uint8_t {
    NotKnown,       // no base
    FirstPassword,  // `one`'s
    SecondPassword, // `other`'s
    BothPasswords,  // the two sides have one password
};

struct MergeBaseChoice {
    MergeBaseFound How = MergeBaseFound::None;
    EntryBuffer Entries; // the base's entries; empty for None
    KeptVersion Version; // which kept version it is, unless None
    BaseUnder Password = BaseUnder::NotKnown;

    bool Found() const { return How != MergeBaseFound::None; }
};

// Throws std::bad_alloc.
MergeBaseChoice ChooseMergeBase(const FileVersions& versions, const MergeSide& one,
                                const MergeSide& other);
