// The three-way merge of a save that finds pass.dat changed: every change of
// both sides kept, nothing lost, an account both changed kept twice, and a
// report of what the other program did and where the two sides met.

#include "entry_merge.h"
#include "make_entry.h"
#include "merge_sides.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// {kind, account, here, there}, for the failures below.
void PrintTo(const MergeConflict& conflict, std::ostream* out) {
    *out << "{kind " << static_cast<int>(conflict.Kind) << ", "
         << ::testing::PrintToString(conflict.Account) << ", "
         << ::testing::PrintToString(conflict.Here) << ", "
         << ::testing::PrintToString(conflict.There) << "}";
}

namespace {

using Entries = MergeNames;
using Kind = MergeConflictKind;

struct Theirs {
    std::size_t Added = 0, Changed = 0, Removed = 0;
};

struct MergeCase {
    const char* What;
    Entries Base, Mine, Theirs;
    Entries Result;
    std::vector<std::string> Doubled;
    ::Theirs Did;
    std::vector<MergeConflict> Conflicts;
};

// clang-format off
const MergeCase Cases[] = {
    {"nothing changed here: the other side's file as it is (b renamed c there)",
     {"a/1", "b/1"}, {"a/1", "b/1"}, {"a/1", "c/1"},
     {"a/1", "c/1"}, {}, {0, 1, 0}, {}},
    {"both added: both kept",
     {"a/1"}, {"a/1", "mine/1"}, {"a/1", "theirs/1", "theirs2/1"},
     {"a/1", "mine/1", "theirs/1", "theirs2/1"}, {}, {2, 0, 0}, {}},
    {"removed here, unchanged there: gone",
     {"a/1", "b/1"}, {"a/1"}, {"a/1", "b/1", "c/1"},
     {"a/1", "c/1"}, {}, {1, 0, 0}, {}},
    {"removed here, changed there: their version stays, named",
     {"a/1", "b/1"}, {"a/1"}, {"a/1", "b/2"},
     {"a/1", "b/2"}, {}, {0, 1, 0}, {{Kind::RemovedHereChangedThere, "b", "", "b"}}},
    {"removed here, renamed there: their version stays, named",
     {"Alpha/1"}, {}, {"Alpha9/1"},
     {"Alpha9/1"}, {}, {0, 1, 0}, {{Kind::RemovedHereChangedThere, "Alpha", "", "Alpha9"}}},
    {"removed here and there: gone once",
     {"a/1", "b/1"}, {"a/1"}, {"a/1"},
     {"a/1"}, {}, {0, 0, 1}, {}},
    {"removals of different entries: both gone",
     {"a/1", "b/2", "c/3"}, {"b/2", "c/3"}, {"a/1", "c/3"},
     {"c/3"}, {}, {0, 0, 1}, {}},
    {"changed here, removed there: my version comes back, named",
     {"a/1", "b/1"}, {"a/1", "b/2"}, {"a/1"},
     {"a/1", "b/2"}, {}, {0, 0, 1}, {{Kind::ChangedHereRemovedThere, "b", "b", ""}}},
    {"changed on both sides: both versions, the name told",
     {"a/1", "b/1"}, {"a/1", "b/2"}, {"a/1", "b/3"},
     {"a/1", "b/2", "b/3"}, {"b"}, {0, 1, 0}, {{Kind::ChangedOnBoth, "b", "b", "b"}}},
    {"renamed here, changed there: both kept, named",
     {"Alpha/1", "b/9"}, {"Alpha2/1", "b/9"}, {"Alpha/2", "b/9"},
     {"Alpha/2", "Alpha2/1", "b/9"}, {}, {0, 1, 0},
     {{Kind::RenamedHereChangedThere, "Alpha", "Alpha2", "Alpha"}}},
    {"changed here, renamed there: both kept, named",
     {"Alpha/1"}, {"Alpha/2"}, {"Alpha3/1"},
     {"Alpha/2", "Alpha3/1"}, {}, {0, 1, 0},
     {{Kind::ChangedHereRenamedThere, "Alpha", "Alpha", "Alpha3"}}},
    {"renamed on both sides: both names kept, named",
     {"Alpha/1"}, {"Yankee/1"}, {"Zulu/1"},
     {"Yankee/1", "Zulu/1"}, {}, {0, 1, 0}, {{Kind::RenamedOnBoth, "Alpha", "Yankee", "Zulu"}}},
    {"the same rename on both sides: once",
     {"Alpha/1"}, {"Yankee/1"}, {"Yankee/1"},
     {"Yankee/1"}, {}, {0, 1, 0}, {}},
    {"the same change on both sides: once",
     {"a/1"}, {"a/2"}, {"a/2"},
     {"a/2"}, {}, {0, 1, 0}, {}},
    {"the same new entry on both sides: once",
     {}, {"n/1"}, {"n/1"},
     {"n/1"}, {}, {1, 0, 0}, {}},
    {"a name both sides added with different contents: both, told",
     {}, {"n/1"}, {"n/2"},
     {"n/1", "n/2"}, {"n"}, {1, 0, 0}, {}},
    {"equal entries count one by one",
     {"d/1", "d/1"}, {"d/1"}, {"d/1", "d/1"},
     {"d/1"}, {}, {0, 0, 0}, {}},
    {"identical copies, each side removes one: one is left",
     {"Alpha/1", "Alpha/1"}, {"Alpha/1"}, {"Alpha/1"},
     {"Alpha/1"}, {}, {0, 0, 1}, {}},
    {"identical copies, one side removes both, the other one: none is left",
     {"Alpha/1", "Alpha/1"}, {}, {"Alpha/1"},
     {}, {}, {0, 0, 1}, {}},
    {"identical copies, one removed here, one changed there: one copy and the change",
     {"Alpha/1", "Alpha/1"}, {"Alpha/1"}, {"Alpha/1", "Alpha/2"},
     {"Alpha/1", "Alpha/2"}, {}, {0, 1, 0},
     {{Kind::RemovedHereChangedThere, "Alpha", "", "Alpha"}}},
    {"identical copies, one removed here, one more added there: one left",
     {"Alpha/1"}, {}, {"Alpha/1", "Alpha/1"},
     {"Alpha/1"}, {}, {1, 0, 0}, {}},
    {"a doubled name, the copy removed here edited there: the edit stays, named",
     {"Alpha/1", "Alpha/2"}, {"Alpha/2"}, {"Alpha/3", "Alpha/2"},
     {"Alpha/2", "Alpha/3"}, {}, {0, 1, 0},
     {{Kind::RemovedHereChangedThere, "Alpha", "", "Alpha"}}},
    {"a doubled name, each side touched a different copy: both changes",
     {"Alpha/1", "Alpha/2"}, {"Alpha/2"}, {"Alpha/1", "Alpha/3"},
     {"Alpha/3"}, {}, {0, 1, 0}, {}},
    {"a duplicate name already in the file is no news",
     {"m/1", "m/2"}, {"m/1", "m/2", "x/1"}, {"m/1", "m/2"},
     {"m/1", "m/2", "x/1"}, {}, {0, 0, 0}, {}},
};
// clang-format on

// What of `merge` differs from `expected`, as " what: got ..., expected ...".
template <typename T>
void Compare(std::string& differs, const char* what, const T& got, const T& expected) {
    if (!(got == expected)) {
        differs += std::string("\n  ") + what + ": got " + ::testing::PrintToString(got) +
                   ", expected " + ::testing::PrintToString(expected);
    }
}

// The merged entries, the doubled names and the whole report of one case.
::testing::AssertionResult MergedAs(const MergeCase& c, const EntryMerge& merge) {
    Entries expected = c.Result;
    std::sort(expected.begin(), expected.end());
    std::string differs;
    Compare(differs, "entries", Sorted(merge.Entries.View()), expected);
    Compare(differs, "doubled", merge.Doubled, c.Doubled);
    Compare(differs, "theirs added", merge.Report.TheirsAdded, c.Did.Added);
    Compare(differs, "theirs changed", merge.Report.TheirsChanged, c.Did.Changed);
    Compare(differs, "theirs removed", merge.Report.TheirsRemoved, c.Did.Removed);
    Compare(differs, "conflicts", merge.Report.Conflicts, c.Conflicts);
    if (!differs.empty()) {
        return ::testing::AssertionFailure() << "the merge differs:" << differs;
    }
    return ::testing::AssertionSuccess();
}

TEST(EntryMerge, KeepsEveryChangeOfBothSides) {
    for (const MergeCase& c : Cases) {
        SCOPED_TRACE(c.What);
        const std::vector<TPassListEntry> base = Make(c.Base);
        const std::vector<TPassListEntry> mine = Make(c.Mine);
        const std::vector<TPassListEntry> theirs = Make(c.Theirs);
        EXPECT_TRUE(MergedAs(c, MergeEntries(base, mine, theirs)));
    }
}

// The base kept as digests merges as the base in the clear does.
TEST(EntryMerge, ABaseOfDigestsMergesAsTheEntries) {
    for (const MergeCase& c : Cases) {
        SCOPED_TRACE(c.What);
        const std::vector<TPassListEntry> entries = Make(c.Base);
        const MergeBase base(entries);
        ASSERT_EQ(base.Size(), entries.size());
        const std::vector<TPassListEntry> mine = Make(c.Mine);
        const std::vector<TPassListEntry> theirs = Make(c.Theirs);
        EXPECT_TRUE(MergedAs(c, MergeEntries(base, mine, theirs)));
        EXPECT_TRUE(MergedAs(c, MergeEntries(base, mine, theirs))); // the base is not used up
    }
}

// Theirs' entries first, in their order, then this side's additions in its order.
TEST(EntryMerge, KeepsTheirOrderThenMine) {
    const std::vector<TPassListEntry> base = Make({"a/1", "b/1", "c/1"});
    const std::vector<TPassListEntry> mine = Make({"z/9", "a/1", "b/2", "c/1", "m/9"});
    const std::vector<TPassListEntry> theirs = Make({"c/1", "t/8", "a/1", "b/1"});
    const EntryMerge merge = MergeEntries(base, mine, theirs);
    Entries order;
    for (const TPassListEntry& e : merge.Entries.View()) {
        order.push_back(std::string(FieldText(e.account)) + "/" +
                        std::string(FieldText(e.password)));
    }
    EXPECT_EQ(order, (Entries{"c/1", "t/8", "a/1", "z/9", "b/2", "m/9"}));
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
    EXPECT_TRUE(merge.Report.Conflicts.empty());
}

// A change in any one text is a change, a rename keeps the other three.
TEST(EntryMerge, EveryTextCountsAndARenameKeepsTheOtherThree) {
    const TPassListEntry was = MakeEntry("Bank", "me", "secret", "pin 1234");
    const TPassListEntry changed[] = {MakeEntry("Bank", "you", "secret", "pin 1234"),
                                      MakeEntry("Bank", "me", "secreT", "pin 1234"),
                                      MakeEntry("Bank", "me", "secret", "pin 1235")};
    for (const TPassListEntry& now : changed) {
        const EntryMerge merge = MergeEntries(std::vector{was}, std::vector{was}, std::vector{now});
        EXPECT_EQ(merge.Report.TheirsChanged, 1u);
        EXPECT_EQ(merge.Report.TheirsAdded + merge.Report.TheirsRemoved, 0u);
    }
    // Renamed and with a new password: a removal and an addition, not a rename.
    const TPassListEntry moved = MakeEntry("Bank2", "me", "new", "pin 1234");
    const EntryMerge merge = MergeEntries(std::vector{was}, std::vector{was}, std::vector{moved});
    EXPECT_EQ(merge.Report.TheirsAdded, 1u);
    EXPECT_EQ(merge.Report.TheirsRemoved, 1u);
    EXPECT_EQ(merge.Report.TheirsChanged, 0u);
}

// The other side rewrote every entry and so did this one: every account kept
// twice and named once, in the base's order.
TEST(EntryMerge, EveryEntryChangedOnBothSidesIsNamedOnce) {
    Entries base, mine, theirs;
    for (int i = 0; i < 500; ++i) {
        const std::string name = "n" + std::to_string(i);
        base.push_back(name + "/1");
        mine.push_back(name + "/2");
        theirs.push_back(name + "/3");
    }
    const EntryMerge merge = MergeEntries(Make(base), Make(mine), Make(theirs));
    EXPECT_EQ(merge.Entries.Size(), 1000u);
    ASSERT_EQ(merge.Report.Conflicts.size(), 500u);
    for (int i = 0; i < 500; ++i) {
        const std::string name = "n" + std::to_string(i);
        EXPECT_EQ(merge.Report.Conflicts[i],
                  (MergeConflict{Kind::ChangedOnBoth, name, name, name}));
    }
    EXPECT_EQ(merge.Report.TheirsChanged, 500u);
    EXPECT_EQ(merge.Doubled.size(), 500u);
}

// Properties every merge holds, over many small random sides drawn from a
// few entries (doubled names, renames and identical copies among them): a
// side that changed nothing gets the other side's list exactly; neither side
// loses more copies than either removed, nor gains more than either added;
// the two sides swap without changing the result.
TEST(EntryMerge, HoldsItsRulesOverRandomSides) {
    const Entries alphabet = {"a/1", "a/2", "b/1", "c/1"};
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % 3; // 0, 1 or 2 copies
    };
    const auto draw = [&] {
        Entries side;
        for (const std::string& entry : alphabet) {
            side.insert(side.end(), next(), entry);
        }
        return side;
    };
    const auto count = [](const Entries& side, const std::string& entry) {
        return static_cast<std::size_t>(std::count(side.begin(), side.end(), entry));
    };
    for (int round = 0; round < 3000; ++round) {
        const Entries base = draw();
        const Entries mine = round % 5 == 0 ? base : draw();
        const Entries theirs = round % 7 == 0 ? base : draw();
        SCOPED_TRACE(::testing::PrintToString(base) + " " + ::testing::PrintToString(mine) + " " +
                     ::testing::PrintToString(theirs));
        const Entries result =
            Sorted(MergeEntries(Make(base), Make(mine), Make(theirs)).Entries.View());
        EXPECT_EQ(result,
                  Sorted(MergeEntries(Make(base), Make(theirs), Make(mine)).Entries.View()));
        if (mine == base) {
            EXPECT_EQ(result, Sorted(Make(theirs)));
        }
        if (theirs == base) {
            EXPECT_EQ(result, Sorted(Make(mine)));
        }
        for (const std::string& entry : alphabet) {
            const std::size_t b = count(base, entry), m = count(mine, entry);
            const std::size_t t = count(theirs, entry), r = count(result, entry);
            const std::size_t removed = std::max(b > m ? b - m : 0, b > t ? b - t : 0);
            const std::size_t added = std::max(m > b ? m - b : 0, t > b ? t - b : 0);
            EXPECT_GE(r + removed, b) << entry;
            EXPECT_LE(r, b + added) << entry;
            EXPECT_GE(r, std::min(m, t)) << entry;
            EXPECT_LE(r, std::max(m, t)) << entry;
        }
    }
}

// SipHash-2-4 with 128-bit output: the answers of the openssl tool
// (`openssl mac -macopt hexkey:000102…0f -macopt size:16 SIPHASH`) for the
// bytes 0, 1, … n-1.
TEST(EntryDigestTest, KnownAnswers) {
    char key[EntryDigestKeySize];
    for (std::size_t i = 0; i < sizeof key; ++i) {
        key[i] = static_cast<char>(i);
    }
    const std::pair<std::size_t, const char*> answers[] = {
        {0, "A3817F04BA25A8E66DF67214C7550293"},  {1, "DA87C1D86B99AF44347659119B22FC45"},
        {7, "A1F1EBBED8DBC153C0B84AA61FF08239"},  {8, "3B62A9BA6258F5610F83E264F31497B4"},
        {9, "264499060AD9BAABC47F8B02BB6D71ED"},  {15, "5493E99933B0A8117E08EC0F97CFC3D9"},
        {16, "6EE2A4CA67B054BBFD3315BF85230577"}, {63, "5150D1772F50834A503E069A973FBD7C"},
    };
    for (const auto& [length, hex] : answers) {
        std::vector<std::uint8_t> message(length);
        for (std::size_t i = 0; i < length; ++i) {
            message[i] = static_cast<std::uint8_t>(i);
        }
        const EntryDigest digest = KeyedDigest(key, message);
        char text[33];
        std::uint8_t bytes[16];
        for (int i = 0; i < 8; ++i) {
            bytes[i] = static_cast<std::uint8_t>(digest.Low >> (8 * i));
            bytes[8 + i] = static_cast<std::uint8_t>(digest.High >> (8 * i));
        }
        for (int i = 0; i < 16; ++i) {
            std::snprintf(text + 2 * i, 3, "%02X", bytes[i]);
        }
        EXPECT_STREQ(text, hex) << length << " bytes";
    }
}

// Texts that run together the same way still digest apart; the key matters.
TEST(EntryDigestTest, TextBoundariesAndKeysCount) {
    char key[EntryDigestKeySize] = {};
    const EntryDigest one = RestDigest(key, MakeEntry("x", "ab", "c", ""));
    EXPECT_NE(one, RestDigest(key, MakeEntry("x", "a", "bc", "")));
    EXPECT_NE(one, RestDigest(key, MakeEntry("x", "ab", "", "c")));
    EXPECT_EQ(one, RestDigest(key, MakeEntry("other name", "ab", "c", "")));
    key[0] = 1;
    EXPECT_NE(one, RestDigest(key, MakeEntry("x", "ab", "c", "")));
    // Two bases draw two keys.
    const std::vector<TPassListEntry> entries = Make({"a/1"});
    EXPECT_NE(MergeBase(entries).Rest(0), MergeBase(entries).Rest(0));
}

} // namespace
