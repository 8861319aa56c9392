// The three-way merge of a save that finds pass.dat changed: every change of
// both sides kept, nothing lost, an account both changed kept twice.

#include "entry_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// "account/password" per entry; the merge's order is not what is judged.
using Entries = std::vector<std::string>;

std::vector<TPassListEntry> Make(const Entries& names) {
    std::vector<TPassListEntry> out;
    for (const std::string& name : names) {
        const auto slash = name.find('/');
        out.push_back(MakeEntry(name.substr(0, slash), "user", name.substr(slash + 1)));
    }
    return out;
}

Entries Sorted(std::span<const TPassListEntry> entries) {
    Entries out;
    for (const TPassListEntry& e : entries) {
        out.push_back(std::string(FieldText(e.account)) + "/" + std::string(FieldText(e.password)));
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct MergeCase {
    const char* What;
    Entries Base, Mine, Theirs;
    Entries Result;
    std::vector<std::string> Doubled;
};

const MergeCase Cases[] = {
    {"nothing changed here: the other side's file as it is",
     {"a/1", "b/1"},
     {"a/1", "b/1"},
     {"a/1", "c/1"},
     {"a/1", "c/1"},
     {}},
    {"both added: both kept",
     {"a/1"},
     {"a/1", "mine/1"},
     {"a/1", "theirs/1", "theirs2/1"},
     {"a/1", "mine/1", "theirs/1", "theirs2/1"},
     {}},
    {"removed here, unchanged there: gone",
     {"a/1", "b/1"},
     {"a/1"},
     {"a/1", "b/1", "c/1"},
     {"a/1", "c/1"},
     {}},
    {"removed here, changed there: their version stays",
     {"a/1", "b/1"},
     {"a/1"},
     {"a/1", "b/2"},
     {"a/1", "b/2"},
     {}},
    {"removed here and there: gone once", {"a/1", "b/1"}, {"a/1"}, {"a/1"}, {"a/1"}, {}},
    {"changed here, removed there: my version comes back",
     {"a/1", "b/1"},
     {"a/1", "b/2"},
     {"a/1"},
     {"a/1", "b/2"},
     {}},
    {"changed on both sides: both versions, the name told",
     {"a/1", "b/1"},
     {"a/1", "b/2"},
     {"a/1", "b/3"},
     {"a/1", "b/2", "b/3"},
     {"b"}},
    {"the same change on both sides: once", {"a/1"}, {"a/2"}, {"a/2"}, {"a/2"}, {}},
    {"the same new entry on both sides: once", {}, {"n/1"}, {"n/1"}, {"n/1"}, {}},
    {"a name both sides added with different contents: both, told",
     {},
     {"n/1"},
     {"n/2"},
     {"n/1", "n/2"},
     {"n"}},
    {"equal entries count one by one", {"d/1", "d/1"}, {"d/1"}, {"d/1", "d/1"}, {"d/1"}, {}},
    {"a duplicate name already in the file is no news",
     {"m/1", "m/2"},
     {"m/1", "m/2", "x/1"},
     {"m/1", "m/2"},
     {"m/1", "m/2", "x/1"},
     {}},
};

TEST(EntryMerge, KeepsEveryChangeOfBothSides) {
    for (const MergeCase& c : Cases) {
        SCOPED_TRACE(c.What);
        const std::vector<TPassListEntry> base = Make(c.Base);
        const std::vector<TPassListEntry> mine = Make(c.Mine);
        const std::vector<TPassListEntry> theirs = Make(c.Theirs);
        const EntryMerge merge = MergeEntries(base, mine, theirs);
        Entries expected = c.Result;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Sorted(merge.Entries.View()), expected);
        EXPECT_EQ(merge.Doubled, c.Doubled);
    }
}

// Fields compare by their texts: bytes behind a terminator do not make a change.
TEST(EntryMerge, BytesBehindTheTerminatorAreNoChange) {
    TPassListEntry loaded = MakeEntry("a", "u", "p");
    TPassListEntry shown = loaded;
    shown.notes[5] = 'x'; // behind the empty text's terminator
    const std::vector<TPassListEntry> base{loaded}, mine{shown}, theirs{loaded};
    const EntryMerge merge = MergeEntries(base, mine, theirs);
    EXPECT_EQ(merge.Entries.Size(), 1u);
    EXPECT_TRUE(merge.Doubled.empty());
}

} // namespace
