// Merging a sync tool's conflict copy into a list: the copy opened with a
// password, then merged against a common version or, without one, every
// entry of both kept.

#include "file_merge.h"

#include "data_file_open.h"
#include "data_file_update.h"
#include "file_versions.h"
#include "make_entry.h"
#include "merge_sides.h"
#include "scratch_dir.h"
#include "test_entries.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The data file as wardlock-cli's merge has it: the read whose header the
// password opened, and that read's entries in `list`.
void OpenDataFile(const std::string& path, std::span<char, MasterPasswordSize> password,
                  DataFileImage& image, TPassList& list) {
    // ASSERT leaves this helper but not its caller, so the tests call it inside
    // ASSERT_NO_FATAL_FAILURE. Without that they would go on to merge into a list that was not
    // loaded.
    ASSERT_TRUE(ReadWithPassword(path, password, image).IsMatch());
    ASSERT_TRUE(OpenImageIntoList(image.View(), path, password, list));
}

using Names = MergeNames;

void Fill(TPassList& list, const Names& names) {
    const std::vector<TPassListEntry> entries = Make(names);
    ASSERT_TRUE(list.InsertMany(entries));
}

// In "b/2" the part before the slash is the account that Doubled and the conflicts name. Another
// part after it makes another version of that account.
struct CopyCase {
    const char* What;
    Names List, Copy;
    // Compared with the sorted list, so the names must be written here in sorted order.
    Names Result;
    // What the copy brings in: the size of Result less the size of List, as in 3 - 1 = 2 for the
    // row with "b/1" and "z/9".
    std::size_t Added;
    bool NothingNew;
    // Accounts left in two differing versions, like "b" with b/2 and b/3. Two identical entries do
    // not count: the row that ends with a/1 twice expects none.
    std::vector<std::string> Doubled;
};

TEST(MergeConflictCopy, WithoutABaseEveryEntryOfBothStays) {
    const CopyCase cases[] = {
        {"the same entries in another order (two computers merged the same copies)",
         {"a/1", "b/1", "c/1"},
         {"c/1", "a/1", "b/1"},
         {"a/1", "b/1", "c/1"},
         0,
         true,
         {}},
        {"entries the copy lacks stay: no base tells a removal",
         {"a/1", "b/1", "c/1"},
         {"a/1"},
         {"a/1", "b/1", "c/1"},
         0,
         true,
         {}},
        {"the copy's new entries come in",
         {"a/1"},
         {"a/1", "b/1", "z/9"},
         {"a/1", "b/1", "z/9"},
         2,
         false,
         {}},
        {"an account each side changed otherwise is kept in both versions",
         {"a/1", "b/2"},
         {"a/1", "b/3"},
         {"a/1", "b/2", "b/3"},
         1,
         false,
         {"b"}},
        {"a second copy of an entry counts", {"a/1"}, {"a/1", "a/1"}, {"a/1", "a/1"}, 1, false, {}},
        {"an empty list takes the copy", {}, {"a/1"}, {"a/1"}, 1, false, {}},
    };
    // Without a base the result holds each entry as often as the side that has more of it. One a/1
    // here and two in the copy give two, while one on each side gives one, so merging the same
    // copy again adds nothing.
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.What);
        TPassList list;
        Fill(list, c.List);
        const std::vector<TPassListEntry> copy = Make(c.Copy);
        const CopyMerge merged = MergeConflictCopy(list, copy, nullptr);
        EXPECT_FALSE(merged.BaseKnown);
        EXPECT_EQ(Sorted(list.View()), c.Result);
        EXPECT_EQ(merged.Merge.Report.TheirsAdded, c.Added);
        // A change or a removal can be told only against a base. With none, what the copy has
        // differently counts as added, so these two stay zero and no conflict is reported.
        EXPECT_EQ(merged.Merge.Report.TheirsChanged, 0U);
        EXPECT_EQ(merged.Merge.Report.TheirsRemoved, 0U);
        EXPECT_TRUE(merged.Merge.Report.Conflicts.empty());
        EXPECT_EQ(merged.NothingNew, c.NothingNew);
        EXPECT_EQ(merged.Merge.Doubled, c.Doubled);
    }
}

// Each account takes another path through the three-way merge. The copy's a/3 replaces the
// untouched a/1. The list's c/2 stays, since the copy still has the base's c/1. b stays out and d
// goes, as one side removed each and the other left it alone. x and y are new on one side, and e,
// changed on both, is kept as e/2 and e/3.
TEST(MergeConflictCopy, AgainstABaseRemovalsAndChangesOfBothSidesHold) {
    const std::vector<TPassListEntry> base = Make({"a/1", "b/1", "c/1", "d/1", "e/1"});
    TPassList list; // here: b removed, c changed, x added, e changed
    Fill(list, {"a/1", "c/2", "d/1", "e/2", "x/1"});
    // there: d removed, a changed, y added, e changed otherwise
    const std::vector<TPassListEntry> copy = Make({"a/3", "b/1", "c/1", "e/3", "y/7"});
    const MergeBase summary(base);
    const CopyMerge merged = MergeConflictCopy(list, copy, &summary);
    EXPECT_TRUE(merged.BaseKnown);
    EXPECT_FALSE(merged.NothingNew);
    EXPECT_EQ(Sorted(list.View()), (Names{"a/3", "c/2", "e/2", "e/3", "x/1", "y/7"}));
    EXPECT_EQ(merged.Merge.Entries.Size(), 0U); // the list holds them: no second copy kept
    const MergeReport& report = merged.Merge.Report;
    EXPECT_EQ(report.TheirsAdded, 1U);
    // The two are a (1 to 3) and e (1 to 3): an entry in conflict counts as a change of the copy's
    // as well.
    EXPECT_EQ(report.TheirsChanged, 2U);
    EXPECT_EQ(report.TheirsRemoved, 1U);
    ASSERT_EQ(report.Conflicts.size(), 1U);
    EXPECT_EQ(report.Conflicts[0],
              (MergeConflict{MergeConflictKind::ChangedOnBoth, "e", "e", "e"}));
}

// The base itself serves as the copy. NothingNew says that the copy brings nothing, not that both
// sides are equal: the list's own b/2 and c/1 differ from the copy and stay.
TEST(MergeConflictCopy, ACopyThatChangedNothingSinceTheBaseLeavesTheListAsItIs) {
    const std::vector<TPassListEntry> base = Make({"a/1", "b/1"});
    TPassList list;
    Fill(list, {"a/1", "b/2", "c/1"});
    const MergeBase summary(base);
    const CopyMerge merged = MergeConflictCopy(list, base, &summary);
    EXPECT_TRUE(merged.NothingNew);
    EXPECT_EQ(Sorted(list.View()), (Names{"a/1", "b/2", "c/1"}));
}

TEST(SameEntries, CountsCopiesAndIgnoresOrder) {
    EXPECT_TRUE(SameEntries(Make({"a/1", "b/1", "a/1"}), Make({"a/1", "a/1", "b/1"})));
    // Both sides have three entries and the same distinct ones, a/1 and b/1. What differs is how
    // often each occurs, so comparing sizes or sets would not tell them apart.
    EXPECT_FALSE(SameEntries(Make({"a/1", "b/1", "b/1"}), Make({"a/1", "a/1", "b/1"})));
    EXPECT_FALSE(SameEntries(Make({"a/1"}), Make({"a/2"})));
    // These two entries differ in their last field alone, and that is enough to make them
    // different.
    const std::vector<TPassListEntry> notes = {MakeEntry("a", "u", "p", "x")};
    EXPECT_FALSE(SameEntries(notes, std::vector<TPassListEntry>{MakeEntry("a", "u", "p", "y")}));
}

class OpenConflictCopyTest : public ScratchDirTest {};

TEST_F(OpenConflictCopyTest, AFileTheOpensslToolSealedOpensWithItsPassword) {
    const std::string copy = PathIn("pass.sync-conflict-20270103-161319-UNRTABE.dat");
    WriteBytes(copy, ReadBytes(FixturePath("upper_half.dat")));
    auto password = TypedPassword("abc");
    const CopyOpening opened = OpenConflictCopy(copy, password);
    ASSERT_TRUE(opened.IsOpen());
    // Asked apart from IsOpen, because a damaged copy can open too, as the next test shows.
    EXPECT_FALSE(IsDamaged(opened.Read));
    ASSERT_EQ(opened.Entries.Size(), 6U);
    // The accented letters are expected as the single bytes 0xE9 and 0xE4. Converted to UTF-8 they
    // would take two bytes each and the comparison would fail.
    EXPECT_EQ(TestEntryOf(opened.Entries[0]), (TestEntry{"\xE9t\xE9", "u1", "p\xE4ss", "caf\xE9"}));
}

TEST_F(OpenConflictCopyTest, AWrongPasswordADamagedCopyAndAFolderDoNotOpen) {
    const std::string copy = PathIn("pass_conflict-20270103-161319.dat");
    WriteBytes(copy, ReadBytes(FixturePath("upper_half.dat")));
    // One letter off the "abc" that opens the same fixture in the test above, so the refusal comes
    // from the password and not from the file.
    auto wrong = TypedPassword("abd");
    const CopyOpening refused = OpenConflictCopy(copy, wrong);
    EXPECT_EQ(refused.Check.Outcome, PasswordCheckOutcome::WrongPassword);
    EXPECT_EQ(refused.Entries.Size(), 0U);

    const std::string damaged = PathIn("pass (conflicted copy 2027-01-03 161319).dat");
    WriteBytes(damaged, ReadBytes(FixturePath("partial_block.dat")));
    auto right = TypedPassword("correct horse battery");
    const CopyOpening cut = OpenConflictCopy(damaged, right);
    // The damaged copy does open, since its password matches. The damage is told by Read, with 100
    // bytes left out, so a caller has to look at IsDamaged as well as IsOpen.
    ASSERT_TRUE(cut.IsOpen());
    EXPECT_TRUE(IsDamaged(cut.Read));
    EXPECT_EQ(cut.Read.IgnoredBytes, 100U);

    const std::string folder = PathIn("pass (Jo's conflicted copy 2027-01-03).dat");
    // A directory under a conflict copy's name has no bytes to check a password against, so the
    // outcome is Unreadable and not WrongPassword.
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    auto any = TypedPassword("abc");
    EXPECT_EQ(OpenConflictCopy(folder, any).Check.Outcome, PasswordCheckOutcome::Unreadable);
}

TEST_F(OpenConflictCopyTest, WithNoVersionKeptTheMergeKeepsEveryEntryOfBoth) {
    const std::string data = PathIn("pass.dat");
    const std::string copyPath = PathIn("pass.sync-conflict-20270103-161319-UNRTABE.dat");
    SaveEntries(data, "Sesame", Make({"a/1", "b/1"}));
    SaveEntries(copyPath, "Sesame", Make({"a/1", "c/1"}));
    auto password = TypedPassword("Sesame");
    DataFileImage image;
    TPassList list;
    ASSERT_NO_FATAL_FAILURE(OpenDataFile(data, password, image, list));
    auto copyPassword = TypedPassword("Sesame");
    const CopyOpening copy = OpenConflictCopy(copyPath, copyPassword);
    ASSERT_TRUE(copy.IsOpen());
    EXPECT_GT(copy.ModifiedNs, 0);

    // Nothing is recorded in this directory, so no common version can be found and the merge falls
    // back to keeping both sides: a/1 once, b/1 from the list and c/1 from the copy.
    const FileVersions none(PathIn("versions"));
    const CopyMerge merged = MergeConflictCopy(
        list, MergeSide{image.View(), {}, password, ModifiedNsOf(data)}, copy, copyPassword, none);
    EXPECT_FALSE(merged.BaseKnown);
    EXPECT_EQ(Sorted(list.View()), (Names{"a/1", "b/1", "c/1"}));
    EXPECT_EQ(merged.Merge.Report.TheirsAdded, 1U);
}

// This computer kept v0, then v1 saved over it; the list was loaded from v1
// and has an entry added since, not saved. A copy that is one of these
// versions takes nothing of the list's: what v1 holds is the file's, what the
// list added is no removal of the copy's.
TEST_F(OpenConflictCopyTest, ACopyOfThisComputersOwnVersionRemovesNothingTheListAdded) {
    const FileVersions versions(PathIn("versions"));
    // Saves the entries, reads the file back and records that image under its parent, which links
    // v0, v1 and v2 into a chain. The read is checked with EXPECT because a fatal assertion cannot
    // be used in a function that returns a value.
    const auto keep = [&](const char* name, const Names& names, const DataFileImage* parent) {
        SaveEntries(PathIn(name), "Sesame", Make(names));
        DataFileImage image;
        EXPECT_TRUE(ReadDataFileImage(PathIn(name), image));
        versions.RecordWritten(image, parent, VersionProgram::Window);
        return image;
    };
    const DataFileImage v0 = keep("v0.dat", {"a/1"}, nullptr);
    const DataFileImage v1 = keep("v1.dat", {"a/1", "b/1"}, &v0);
    const DataFileImage v2 = keep("v2.dat", {"a/1", "b/1", "c/1"}, &v1); // another program's
    struct Case {
        const char* What;
        // Refers to v0, v1 or v2 above, which outlive the table.
        const DataFileImage& Copy;
        Names Result;
        bool NothingNew;
    };
    const Case cases[] = {
        {"the file the list was loaded from", v1, {"a/1", "b/1", "u/1"}, true},
        {"its parent", v0, {"a/1", "b/1", "u/1"}, true},
        {"a save made over it", v2, {"a/1", "b/1", "c/1", "u/1"}, false},
    };
    // The merge changes the list, so each case loads v1 afresh and writes its copy over the one
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        auto password = TypedPassword("Sesame");
        DataFileImage image;
        TPassList list;
        ASSERT_NO_FATAL_FAILURE(OpenDataFile(PathIn("v1.dat"), password, image, list));
        // Taken before u/1 goes in. The merge gets the file's entries apart from the list's, and
        // so can tell an entry that is not saved yet from one the copy has removed.
        const std::vector<TPassListEntry> loaded(list.View().begin(), list.View().end());
        ASSERT_TRUE(list.Insert(Make({"u/1"})[0]));
        const std::string copyPath = PathIn("pass.sync-conflict-20270103-161319-UNRTABE.dat");
        // The version's own bytes, not its entries saved anew, so that the copy is that very file.
        WriteBytes(copyPath, c.Copy.Bytes);
        auto copyPassword = TypedPassword("Sesame");
        const CopyOpening copy = OpenConflictCopy(copyPath, copyPassword);
        ASSERT_TRUE(copy.IsOpen());

        const MergeSide dataFile{image.View(), loaded, password, ModifiedNsOf(PathIn("v1.dat"))};
        const CopyMerge merged = MergeConflictCopy(list, dataFile, copy, copyPassword, versions);
        EXPECT_TRUE(merged.BaseKnown);
        EXPECT_EQ(Sorted(list.View()), c.Result);
        EXPECT_EQ(merged.NothingNew, c.NothingNew);
        // v0 lacks b/1 and none of the copies has u/1, yet neither may count as removed by the
        // copy.
        EXPECT_EQ(merged.Merge.Report.TheirsRemoved, 0U);
    }
}

// A master password changed on one side while apart: the base the versions
// give opens with the older one, so the side under the other changed it.
TEST_F(OpenConflictCopyTest, TheVersionsTellWhoseMasterPasswordIsNewer) {
    const FileVersions versions(PathIn("versions"));
    // Like keep in the test above, but it records nothing: the test chooses which files the
    // versions know. Here those are old.dat and its child changed.dat.
    const auto seal = [&](const char* name, const std::string& password, const Names& names) {
        SaveEntries(PathIn(name), password, Make(names));
        DataFileImage image;
        EXPECT_TRUE(ReadDataFileImage(PathIn(name), image));
        return image;
    };
    const DataFileImage old = seal("old.dat", "Sesame", {"a/1"});
    versions.RecordWritten(old, nullptr, VersionProgram::Cli);
    const DataFileImage changed = seal("changed.dat", "Newer", {"a/1"}); // passwd, here
    versions.RecordWritten(changed, &old, VersionProgram::Cli);
    struct Case {
        const char* What;
        const char* DataFile;
        std::string DataPassword;
        const char* Copy;
        std::string CopyPassword;
        CopyPasswordAge Expected;
    };
    // Sealed but not recorded. It stands for a file still under the older password, so against
    // changed.dat the base old.dat, which opens with "Sesame", shows "Newer" to be the later one.
    seal("there.dat", "Sesame", {"a/1", "b/1"});      // the other side's add
    seal("unknown-new.dat", "Other", {"a/1", "c/1"}); // kept nowhere
    // The first two rows are the same pair of files with the sides swapped, so the answer must
    // turn from Newer to Older. It is given from the copy's point of view.
    const Case cases[] = {
        {"the copy's side changed it", "there.dat", "Sesame", "changed.dat", "Newer",
         CopyPasswordAge::Newer},
        {"the data file's side changed it", "changed.dat", "Newer", "there.dat", "Sesame",
         CopyPasswordAge::Older},
        {"no version tells", "there.dat", "Sesame", "unknown-new.dat", "Other",
         CopyPasswordAge::NotKnown},
        {"one password", "there.dat", "Sesame", "old.dat", "Sesame", CopyPasswordAge::Same},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        auto password = TypedPassword(c.DataPassword);
        DataFileImage image;
        TPassList list;
        ASSERT_NO_FATAL_FAILURE(OpenDataFile(PathIn(c.DataFile), password, image, list));
        // Nothing is edited after the load, so the file's entries and the list are the same here.
        const std::vector<TPassListEntry> entries(list.View().begin(), list.View().end());
        auto copyPassword = TypedPassword(c.CopyPassword);
        const CopyOpening copy = OpenConflictCopy(PathIn(c.Copy), copyPassword);
        ASSERT_TRUE(copy.IsOpen());
        const MergeSide dataFile{image.View(), entries, password, ModifiedNsOf(PathIn(c.DataFile))};
        EXPECT_EQ(MergeConflictCopy(list, dataFile, copy, copyPassword, versions).Password,
                  c.Expected);
    }
}

} // namespace
