#pragma once
// The three-way merge of a save that finds the file changed since it was
// loaded: `base` is what was loaded, `mine` the list to save, `theirs` the
// file as another program left it. What this side added is added, what it
// removed goes if the other side left it unchanged, an edit is a removal and
// an addition; every change of the other side stays. Nothing is lost: where
// both changed one account, both versions stay.

#include "entry_buffer.h"
#include "pass_list_entry.h"

#include <span>
#include <string>
#include <vector>

struct EntryMerge {
    EntryBuffer Entries;              // theirs with this side's changes, theirs' order first
    std::vector<std::string> Doubled; // account names that the merge made appear more than once
};

// Entries are equal when their four texts are. Throws std::bad_alloc.
EntryMerge MergeEntries(std::span<const TPassListEntry> base, std::span<const TPassListEntry> mine,
                        std::span<const TPassListEntry> theirs);

bool SameEntry(const TPassListEntry& a, const TPassListEntry& b);
