/*
 * Checks that TPassList stays ordered by account name without regard to letter case, with equal
 * names in order of arrival, however entries come in or go out. Contents writes a list as
 * "account/username" strings, so the tests put a number or a word in the user name to tell equal
 * accounts apart. One-by-one Insert is checked first, against written-out lists and against
 * CompareAccounts over 600 random entries. It then serves as the yardstick for both forms of
 * InsertMany in the parameterised tests. The remaining tests cover slots and growth, field texts
 * and exact name lookup.
 */
#include "pass_list.h"

#include "account_order.h"
#include "list_contents.h"
#include "test_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

TEST(StorePassList, StartsEmptyWith129Slots) {
    TPassList list;
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Capacity(), 129u);
    EXPECT_EQ(list.GrowthStep(), 10u);

    // Declared const and without braces, so the empty texts have to come from the type's own
    // default initialisation.
    const TPassListEntry fresh;
    EXPECT_EQ(fresh.account[0], '\0');
    EXPECT_EQ(fresh.username[0], '\0');
    EXPECT_EQ(fresh.password[0], '\0');
    EXPECT_EQ(fresh.notes[0], '\0');
}

// Keys that differ only in letter case are equal, and a new entry goes behind the ones already
// there. "ALPHA/4" therefore lands third among the alphas, although plain byte order would put it
// before "Alpha".
TEST(StorePassList, InsertKeepsAccountOrderAndPutsEqualKeysLast) {
    TPassList list;
    for (const char* name : {"beta", "Alpha", "alpha"}) {
        list.Insert(MakeEntry(name));
    }
    EXPECT_EQ(Contents(list), (Names{"Alpha/", "alpha/", "beta/"}));

    list.Insert(MakeEntry("Mail", "1"));
    list.Insert(MakeEntry("MAIL", "2"));
    list.Insert(MakeEntry("mail", "3"));
    list.Insert(MakeEntry("ALPHA", "4"));
    list.Insert(MakeEntry("", "empty")); // only a data file brings this
    EXPECT_EQ(Contents(list), (Names{"/empty", "Alpha/", "alpha/", "ALPHA/4", "beta/", "Mail/1",
                                     "MAIL/2", "mail/3"}));
}

// RemoveAt's result tells whether the position lies within the capacity, not whether an entry was
// removed. With two entries and 129 slots, positions 2 to 128 return true and change nothing, and
// 129 is the first to return false.
TEST(StorePassList, RemoveAtKeepsTheOthersInOrder) {
    TPassList list;
    for (const char* name : {"a", "b", "c", "d"}) {
        list.Insert(MakeEntry(name));
    }
    EXPECT_TRUE(list.RemoveAt(1));
    EXPECT_EQ(Contents(list), (Names{"a/", "c/", "d/"}));
    EXPECT_TRUE(list.RemoveAt(2)); // the last position
    EXPECT_EQ(Contents(list), (Names{"a/", "c/"}));
    EXPECT_TRUE(list.RemoveAt(2)); // equal to the count: nothing changes
    EXPECT_TRUE(list.RemoveAt(128));
    EXPECT_FALSE(list.RemoveAt(129)); // at the capacity
    EXPECT_EQ(Contents(list), (Names{"a/", "c/"}));
}

// Even an edit that leaves the account name alone can move an entry: "mail/first" starts ahead of
// "Mail/second" and ends behind it. A position remembered from before the edit may then name
// another entry.
TEST(StorePassList, EditMovesBehindEqualKeys) {
    TPassList list;
    list.Insert(MakeEntry("mail", "first"));
    list.Insert(MakeEntry("Mail", "second"));
    list.Insert(MakeEntry("zoo"));
    // An edit is a removal and an insertion of the changed entry.
    TPassListEntry edited = list.EntryAt(0);
    list.RemoveAt(0);
    list.Insert(edited);
    EXPECT_EQ(Contents(list), (Names{"Mail/second", "mail/first", "zoo/"}));
}

TEST(StorePassList, InsertAndReplaceReturnThePlaceTaken) {
    struct Case {
        const char* What;
        // A position in the list before the call, where Bank is 0, mail is 1 and zoo is 2.
        std::optional<std::size_t> Replaced; // else an insertion
        const char* Account;
        // Counted in the finished list. Bank at 0 renamed to "zz" ends at 2 and not 3, because its
        // old slot is gone by then.
        std::size_t Place;
        Names After;
    };
    // clang-format off
    const Case cases[] = {
        {"inserted behind its equal keys", {}, "MAIL",  2, {"Bank/", "mail/", "MAIL/new", "zoo/"}},
        {"inserted first",                 {}, "aaa",   0, {"aaa/new", "Bank/", "mail/", "zoo/"}},
        {"inserted last",                  {}, "zzz",   3, {"Bank/", "mail/", "zoo/", "zzz/new"}},
        {"kept name goes behind itself",   1,  "mail",  1, {"Bank/", "mail/new", "zoo/"}},
        {"renamed to the end",             0,  "zz",    2, {"mail/", "zoo/", "zz/new"}},
        {"renamed to the front",           2,  "Apple", 0, {"Apple/new", "Bank/", "mail/"}},
        {"renamed to an equal key",        0,  "MAIL",  1, {"mail/", "MAIL/new", "zoo/"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Three slots and a growth step of one: the three names fill the list, so each insertion
        // case also has to grow it by a slot, while the replacements stay at three.
        TPassList list(3, 1);
        for (const char* name : {"zoo", "mail", "Bank"}) {
            ASSERT_TRUE(list.Insert(MakeEntry(name)));
        }
        const TPassListEntry entry = MakeEntry(c.Account, "new");
        // Insert can refuse, so its place has to be unwrapped, and value() would throw on a
        // refusal. Replace hands back a plain position.
        const std::size_t place =
            c.Replaced ? list.Replace(*c.Replaced, entry) : list.Insert(entry).value();
        EXPECT_EQ(place, c.Place) << c.What;
        EXPECT_EQ(Contents(list), c.After) << c.What;
    }
}

// A replacement leaves the count as it was, so it has to work where Insert would be refused. Both
// entries share the account "a", and the replaced one goes behind the other, from position 0 to 1.
TEST(StorePassList, ReplaceNeedsNoRoomAndTakesItsOwnEntry) {
    TPassList list(2, 0); // full, and cannot grow
    ASSERT_TRUE(list.Insert(MakeEntry("a", "1")));
    ASSERT_TRUE(list.Insert(MakeEntry("a", "2")));
    // The reference points at the slot the replacement takes out.
    EXPECT_EQ(list.Replace(0, list.EntryAt(0)), 1u);
    EXPECT_EQ(Contents(list), (Names{"a/2", "a/1"}));
}

// Import's replace: the entries of some names taken out, the rows put in.
TEST(StorePassList, ReplaceManyPutsEachEntryBehindItsEqualKeys) {
    struct Case {
        const char* What;
        std::vector<const char*> Held; // "account/username"
        // All positions refer to the list before the call. In the case with {0, 1}, removing 0 and
        // then 1 from the shortened list would take out zoo instead of Mail/2. Held is written in
        // account order so that its indexes are the list's positions.
        std::vector<std::size_t> Positions;
        std::vector<const char*> Entries;
        Names After;
    };
    // The rows need not arrive sorted: zed, Mail, Ann come out as Ann, Mail, zed around the "a"
    // that stays. Rows with equal names keep the order they were given in, as "new" before "newer"
    // shows.
    const Case cases[] = {
        {"one entry, two rows of its name",
         {"Bank/b", "Mail/old"},
         {1},
         {"Mail/new", "Mail/newer"},
         {"Bank/b", "Mail/new", "Mail/newer"}},
        {"behind an equal key that stays",
         {"Mail/old", "MAIL/x", "zoo/"},
         {0},
         {"Mail/new"},
         {"MAIL/x", "Mail/new", "zoo/"}},
        {"two entries, one row",
         {"Mail/1", "Mail/2", "zoo/"},
         {0, 1},
         {"Mail/new"},
         {"Mail/new", "zoo/"}},
        {"new names beside, in account order",
         {"a/", "Mail/old"},
         {1},
         {"zed/", "Mail/new", "Ann/"},
         {"a/", "Ann/", "Mail/new", "zed/"}},
    };
    // Splits at the first slash, so "zoo/" gives an empty user name. Each text needs a slash:
    // without one, find returns npos, npos + 1 wraps to 0, and the whole text would become the
    // user name as well.
    const auto entry = [](const char* text) {
        const std::string both(text);
        const std::size_t slash = both.find('/');
        return MakeEntry(both.substr(0, slash), both.substr(slash + 1));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TPassList list;
        for (const char* held : c.Held) {
            ASSERT_TRUE(list.Insert(entry(held)));
        }
        std::vector<TPassListEntry> entries;
        for (const char* text : c.Entries) {
            entries.push_back(entry(text));
        }
        ASSERT_TRUE(list.ReplaceMany(c.Positions, entries));
        EXPECT_EQ(Contents(list), c.After);
    }
}

TEST(StorePassList, ReplaceManyUsesTheRoomItFreesOrChangesNothing) {
    TPassList list(2, 0); // full, and cannot grow
    ASSERT_TRUE(list.Insert(MakeEntry("a", "old")));
    ASSERT_TRUE(list.Insert(MakeEntry("b")));
    const std::size_t first[] = {0};
    const TPassListEntry two[] = {MakeEntry("a", "1"), MakeEntry("a", "2")};
    // Two held, one out and two in would make three entries for two slots. The refusal has to come
    // before anything is removed, so "a/old" must still be there afterwards.
    EXPECT_FALSE(list.ReplaceMany(first, two));
    EXPECT_EQ(Contents(list), (Names{"a/old", "b/"}));
    // One out and one in makes two again, which fits only because the freed slot counts as room.
    EXPECT_TRUE(list.ReplaceMany(first, std::span(two).first(1)));
    EXPECT_EQ(Contents(list), (Names{"a/1", "b/"}));
}

TEST(StorePassList, ViewShowsTheEntriesHeld) {
    TPassList list;
    EXPECT_TRUE(list.View().empty());
    list.Insert(MakeEntry("b"));
    list.Insert(MakeEntry("a"));
    ASSERT_EQ(list.View().size(), 2u);
    // Comparing addresses shows that the view looks at the list's own slots and is not a copy.
    EXPECT_EQ(&list.View()[1], &list.EntryAt(1));
    static_cast<void>(list.RemoveAt(0));
    // The view is asked for again after the removal, since a span obtained earlier would keep its
    // old length of two.
    EXPECT_EQ(list.View().size(), 1u);
}

// PutFieldText returns true when text was lost. A field of 8 holds at most 7 characters and a
// zero, so 7 fit whole and the eighth is the first to be cut.
TEST(StorePassList, PutFieldTextCutsToLeaveATerminatorAndZeroesTheRest) {
    struct Case {
        std::string Text;
        std::string Kept;
        bool Cut;
    };
    const Case cases[] = {
        {"", "", false},
        {"abc", "abc", false},
        {std::string(7, 'x'), std::string(7, 'x'), false},
        {std::string(8, 'x'), std::string(7, 'x'), true},
        {std::string(20, 'x'), std::string(7, 'x'), true},
    };
    for (const Case& c : cases) {
        char field[8];
        std::memset(field, 'o', sizeof field); // an older, longer content
        EXPECT_EQ(PutFieldText(field, sizeof field, c.Text), c.Cut) << c.Text;
        // All eight bytes are compared, not just the text up to the terminator, so any 'o' left
        // from the older content would fail the test.
        EXPECT_EQ(std::string(field, sizeof field), c.Kept + std::string(8 - c.Kept.size(), '\0'))
            << c.Text;
    }
    char field[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}; // no terminator
    // The source is the field itself, so reading and writing overlap. All eight bytes are text
    // here, and the last gives way to the terminator.
    EXPECT_TRUE(PutFieldText(field, sizeof field, FieldText(field)));
    EXPECT_EQ(std::string(field, sizeof field), std::string("abcdefg\0", 8));
}

// Stricter than the list's order: "Mail" and "mail" sort as equal keys but are different accounts
// here. A shorter name or a trailing space does not match either. E9 and C9 are the small and
// capital form of one letter in Latin-1, and they too stay apart.
TEST(StorePassList, AccountExistsComparesExactBytes) {
    TPassList list;
    EXPECT_FALSE(list.AccountExists("Mail"));
    EXPECT_FALSE(list.AccountExists(""));
    list.Insert(MakeEntry("mail"));
    EXPECT_FALSE(list.AccountExists("Mail"));
    EXPECT_FALSE(list.AccountExists("mai"));
    EXPECT_FALSE(list.AccountExists("mail "));
    EXPECT_TRUE(list.AccountExists("mail"));
    list.Insert(MakeEntry("Mail"));
    EXPECT_TRUE(list.AccountExists("Mail"));
    list.Insert(MakeEntry("\xE9t\xE9"));
    EXPECT_TRUE(list.AccountExists("\xE9t\xE9"));
    EXPECT_FALSE(list.AccountExists("\xC9t\xC9"));
}

TEST(StorePassList, GrowsInStepsOfTen) {
    struct Step {
        std::size_t Entries;
        std::size_t Capacity;
    };
    // Capacity is the smallest 129 + 10k that holds the entries. For 200 entries, k = 7 gives 199,
    // one too few, so k = 8 gives 209.
    const Step steps[] = {{129, 129}, {130, 139}, {139, 139}, {140, 149}, {150, 159},
                          {179, 179}, {180, 189}, {187, 189}, {200, 209}};
    TPassList list;
    std::size_t inserted = 0;
    for (const Step& s : steps) {
        // The count carries over from step to step, so the steps must be listed with rising
        // numbers of entries.
        while (inserted < s.Entries) {
            ASSERT_TRUE(list.Insert(MakeEntry("n" + std::to_string(inserted++))));
        }
        EXPECT_EQ(list.Capacity(), s.Capacity) << s.Entries << " entries";
    }
    EXPECT_EQ(list.Count(), 200u);
}

TEST(StorePassList, WithoutGrowthStepAFullListRefuses) {
    TPassList list(2, 0);
    EXPECT_TRUE(list.Insert(MakeEntry("b")));
    EXPECT_TRUE(list.Insert(MakeEntry("c")));
    // "a" would sort first, so a refusal that came after shifting the others would show in the
    // contents.
    EXPECT_FALSE(list.Insert(MakeEntry("a")));
    EXPECT_EQ(Contents(list), (Names{"b/", "c/"}));
    const TPassListEntry more[] = {MakeEntry("d")};
    EXPECT_FALSE(list.InsertMany(more));
    EXPECT_EQ(list.Count(), 2u);
}

TEST(StorePassList, InsertOfItsOwnEntryWhileGrowing) {
    TPassList list;
    for (int i = 0; i < 129; ++i) {
        // Starting at 1000 keeps every number at four digits, so text order matches number order
        // and k1000 is at position 0. The 129 entries fill the default capacity exactly, which
        // makes the next insertion grow.
        list.Insert(MakeEntry("k" + std::to_string(1000 + i)));
    }
    // The reference points into the slots that the growth replaces.
    list.Insert(list.EntryAt(0));
    ASSERT_EQ(list.Count(), 130u);
    EXPECT_EQ(std::string(FieldText(list.EntryAt(0).account)), "k1000");
    EXPECT_EQ(std::string(FieldText(list.EntryAt(1).account)), "k1000");
}

// Random names over few letters, so many keys are equal but for letter case.
std::vector<TPassListEntry> RandomEntries(std::size_t n, unsigned seed) {
    // The standard fixes the sequence mt19937 gives for a seed, so a failure comes back with the
    // same names.
    std::mt19937 random(seed);
    // Seven characters in names of one to three give 7 + 49 + 343 = 399 possible names, so 600
    // entries are certain to repeat some exactly.
    const std::string letters = "aAbB_1\xE9";
    std::vector<TPassListEntry> entries;
    for (std::size_t i = 0; i < n; ++i) {
        std::string name;
        const std::size_t length = 1 + random() % 3;
        for (std::size_t k = 0; k < length; ++k) {
            name += letters[random() % letters.size()];
        }
        // The index as user name records the order of creation, which the ordering test reads back
        // with stoi.
        entries.push_back(MakeEntry(name, std::to_string(i)));
    }
    return entries;
}

TEST(StorePassList, SeveralHundredEntriesStayOrderedAndStable) {
    TPassList list;
    const std::vector<TPassListEntry> entries = RandomEntries(600, 7);
    for (const TPassListEntry& e : entries) {
        list.Insert(e);
    }
    ASSERT_EQ(list.Count(), 600u);
    // 129 + 48 * 10 = 609, while 47 steps would give only 599.
    EXPECT_EQ(list.Capacity(), 609u);
    for (std::size_t i = 1; i < list.Count(); ++i) {
        const TPassListEntry& a = list.EntryAt(i - 1);
        const TPassListEntry& b = list.EntryAt(i);
        const int order = CompareAccounts(a.account, b.account);
        ASSERT_LE(order, 0) << "position " << i;
        if (order == 0) { // equal keys: insertion order, told by the user name
            ASSERT_LT(std::stoi(a.username), std::stoi(b.username)) << "position " << i;
        }
    }
}

enum class Arrangement { Random, Sorted, Reversed };

struct BulkCase {
    std::size_t Present; // entries inserted one by one beforehand
    std::size_t Added;
    Arrangement Order;
};

class StorePassListBulk : public testing::TestWithParam<BulkCase> {};

TEST_P(StorePassListBulk, InsertManyEqualsInsertingOneByOne) {
    const BulkCase c = GetParam();
    std::vector<TPassListEntry> present = RandomEntries(c.Present, 1);
    std::vector<TPassListEntry> added = RandomEntries(c.Added, 2);
    if (c.Order != Arrangement::Random) {
        std::stable_sort(added.begin(), added.end(), SortsBefore);
    }
    // Reversed input has been sorted just above, and turning it round also reverses equal keys.
    // The list must then keep them in this reversed order of arrival, not in the order of their
    // numbers.
    if (c.Order == Arrangement::Reversed) {
        std::reverse(added.begin(), added.end());
    }
    TPassList single;
    TPassList bulk;
    for (const TPassListEntry& e : present) {
        single.Insert(e);
        bulk.Insert(e);
    }
    for (const TPassListEntry& e : added) {
        single.Insert(e);
    }
    ASSERT_TRUE(bulk.InsertMany(added));
    EXPECT_EQ(Contents(bulk), Contents(single));
    // Bulk insertion must end on the same growth step as single ones: 200 present and 400 added
    // give 609 both ways.
    EXPECT_EQ(bulk.Capacity(), single.Capacity());
}

// A load's buffer gives the same list, taken over or copied.
TEST_P(StorePassListBulk, InsertManyFromABufferEqualsInsertingOneByOne) {
    const BulkCase c = GetParam();
    std::vector<TPassListEntry> added = RandomEntries(c.Added, 2);
    if (c.Order != Arrangement::Random) {
        std::stable_sort(added.begin(), added.end(), SortsBefore);
    }
    if (c.Order == Arrangement::Reversed) {
        std::reverse(added.begin(), added.end());
    }
    TPassList single;
    TPassList bulk;
    for (const TPassListEntry& e : RandomEntries(c.Present, 1)) {
        single.Insert(e);
        bulk.Insert(e);
    }
    for (const TPassListEntry& e : added) {
        single.Insert(e);
    }
    // The buffer is sized to the entries exactly, and with none added it is an empty buffer that
    // must still be accepted.
    EntryBuffer buffer(added.size());
    std::copy(added.begin(), added.end(), buffer.Data());
    ASSERT_TRUE(bulk.InsertMany(std::move(buffer)));
    // The buffer must be left empty whichever way its entries reached the list.
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_EQ(Contents(bulk), Contents(single));
    bulk.Insert(MakeEntry("zz-after", "x")); // the list still grows
    single.Insert(MakeEntry("zz-after", "x"));
    EXPECT_EQ(Contents(bulk), Contents(single));
}

// Three entries cannot fit two slots with a growth step of 0. A list that simply took the buffer
// over would exceed its fixed capacity, so both count and capacity are checked after the refusal.
TEST(StorePassList, AListThatNeverGrowsRefusesABufferTooBigForIt) {
    TPassList list(2, 0);
    EntryBuffer buffer(3);
    EXPECT_FALSE(list.InsertMany(std::move(buffer)));
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Capacity(), 2u);
}

// Sizes lie on both sides of the points where growth starts: 128 and 130 around the first 129
// slots, and 200 + 5 within the 209 that 200 entries already have. The other pairs grow by many
// steps, and {0, 0} must succeed without adding anything.
INSTANTIATE_TEST_SUITE_P(
    Store, StorePassListBulk,
    testing::Values(BulkCase{0, 0, Arrangement::Random}, BulkCase{0, 1, Arrangement::Random},
                    BulkCase{0, 128, Arrangement::Sorted}, BulkCase{0, 130, Arrangement::Reversed},
                    BulkCase{0, 1000, Arrangement::Random}, BulkCase{0, 1000, Arrangement::Sorted},
                    BulkCase{0, 1000, Arrangement::Reversed},
                    BulkCase{50, 300, Arrangement::Random}, BulkCase{200, 5, Arrangement::Sorted},
                    BulkCase{200, 400, Arrangement::Reversed}));

} // namespace
