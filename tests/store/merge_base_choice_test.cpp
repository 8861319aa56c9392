// The base of a merge of two files that parted: a chain of saves kept on this
// computer against a file that came from elsewhere, both sides kept, a file
// that shares nothing, an old backup, coincident changes, and a step that
// changed only the master password. Every merge through the base chosen keeps
// what each side added after the parting.

#include "merge_base_choice.h"

#include "data_file.h"
#include "entry_merge.h"
#include "scratch_dir.h"
#include "test_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr std::int64_t Second = 1'000'000'000;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A file: its entries and its bytes, sealed under its password.
struct File {
    std::vector<TPassListEntry> Entries;
    DataFileImage Image;
    std::string Password = "master";
};

TPassListEntry E(const char* account, const char* password = "p") {
    return MakeEntry(account, "user", password, "");
}

class MergeBaseChoiceTest : public testing::Test {
protected:
    // Sealed, not kept.
    File Seal(std::vector<TPassListEntry> entries, const std::string& password = "master") {
        File file{std::move(entries), {}, password};
        TPassList list;
        for (const TPassListEntry& entry : file.Entries) {
            EXPECT_TRUE(list.Insert(entry));
        }
        EXPECT_TRUE(ReplaceDataFile(Dir.Path("sealed.dat"), MasterPassword(password), list,
                                    &file.Image.Bytes));
        return file;
    }
    // Read here from elsewhere: kept without a parent.
    File Read(std::vector<TPassListEntry> entries, const std::string& password = "master") {
        File file = Seal(std::move(entries), password);
        Versions.RecordRead(file.Image, VersionProgram::Window);
        return file;
    }
    // Saved here over `parent`.
    File Saved(const File& parent, std::vector<TPassListEntry> entries,
               const std::string& password = "master") {
        File file = Seal(std::move(entries), password);
        Versions.RecordWritten(file.Image, &parent.Image, VersionProgram::Window);
        return file;
    }

    MergeSide Side(const File& file, std::int64_t modified = 0) {
        Passwords.push_back(MasterPassword(file.Password));
        return {file.Image.View(), file.Entries, Passwords.back(), modified};
    }

    // The base chosen for `mine` and `theirs` (modified now), by the file it is.
    const File* Choose(const File& mine, const File& theirs, std::int64_t theirsModified) {
        const MergeBaseChoice choice =
            ChooseMergeBase(Versions, Side(mine), Side(theirs, theirsModified));
        if (!choice.Found()) {
            return nullptr;
        }

        for (const File* file : Known) {

            if (DigestOfContent(file->Image.View()) == choice.Version.Digest) {
                EXPECT_EQ(EntriesOf(choice.Entries.View()), EntriesOf(file->Entries));
                return file;
            }
        }
        ADD_FAILURE() << "a base that is none of the files";
        return nullptr;
    }

    static std::vector<TestEntry> EntriesOf(std::span<const TPassListEntry> entries) {
        std::vector<TestEntry> result;
        for (const TPassListEntry& entry : entries) {
            result.push_back(TestEntryOf(entry));
        }
        std::sort(result.begin(), result.end(), [](const TestEntry& a, const TestEntry& b) {
            return std::tie(a.Account, a.Password) < std::tie(b.Account, b.Password);
        });
        return result;
    }

    ScratchDir Dir;
    FileVersions Versions{Dir.Path("versions")};
    std::vector<const File*> Known;
    std::deque<std::array<char, MasterPasswordSize>> Passwords;
};

// Here: P0 read from elsewhere, then offline saves L1..L4. There: a file that
// parted from one of them and changed on its own.
TEST_F(MergeBaseChoiceTest, AChainOfSavesHereAgainstAFileFromElsewhere) {
    const File p0 = Read({E("a"), E("b"), E("c")});
    const File l1 = Saved(p0, {E("a"), E("b"), E("c"), E("d")});       // added d
    const File l2 = Saved(l1, {E("a"), E("b", "p2"), E("c"), E("d")}); // changed b
    const File l3 = Saved(l2, {E("a"), E("b", "p2"), E("d")});         // removed c
    const File l4 = Saved(l3, {E("a2"), E("b", "p2"), E("d")});        // renamed a
    Known = {&p0, &l1, &l2, &l3, &l4};
    const std::int64_t later = NowNs() + Second;
    const std::int64_t earlier = NowNs() - 3600 * Second;

    struct Case {
        const char* What;
        File Theirs;
        std::int64_t Modified;
        const File* Base;
    };
    // clang-format off
    const Case cases[] = {
        {"parted at P0, added x",             Seal({E("a"), E("b"), E("c"), E("x")}), later, &p0},
        {"parted at L2, added x",             Seal({E("a"), E("b", "p2"), E("c"), E("d"), E("x")}), later, &l2},
        {"parted at L1, changed b too",       Seal({E("a"), E("b", "p3"), E("c"), E("d")}), later, &l1},
        {"parted at L3, then removed d",      Seal({E("a"), E("b", "p2")}), later, &p0},
        {"parted at L4, removed nothing",     Seal({E("a2"), E("b", "p2"), E("d"), E("y")}), later, &l4},
        {"parted at P0, added d by itself",   Seal({E("a"), E("b"), E("c"), E("d")}), later, &l1},
        {"unrelated: shares no entry",        Seal({E("z")}), later, nullptr},
        {"an old backup, older than P0",      Seal({E("a"), E("b"), E("c")}), earlier, nullptr},
        {"modification time not known",       Seal({E("a"), E("b"), E("c"), E("x")}), 0, nullptr},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Choose(l4, c.Theirs, c.Modified), c.Base);
        // Nothing either side added after the parting is lost through that base.
        const std::vector<TPassListEntry> none;
        const std::vector<TPassListEntry>& base = c.Base != nullptr ? c.Base->Entries : none;
        const EntryMerge merged = MergeEntries(base, l4.Entries, c.Theirs.Entries);
        const std::vector<TestEntry> result = EntriesOf(merged.Entries.View());
        for (const std::vector<TPassListEntry>* side : {&l4.Entries, &c.Theirs.Entries}) {
            for (const TPassListEntry& entry : *side) {
                const bool inBase = std::any_of(base.begin(), base.end(),
                                                [&](const auto& b) { return SameEntry(b, entry); });
                if (!inBase) {
                    EXPECT_NE(std::find(result.begin(), result.end(), TestEntryOf(entry)),
                              result.end())
                        << entry.account << " added after the parting is lost";
                }
            }
        }
    }
}

// The other side edited or removed what the last saves before the parting
// added, so no step of those is reflected; a save that first gave the file an
// account the other side still holds, with its password, shows it saw that
// save. A save that only edited an entry the other side holds, or a merge,
// shows nothing.
TEST_F(MergeBaseChoiceTest, ASaveTheOtherSideSawIsFoundThroughWhatItBrought) {
    const File p0 = Read({});
    const File l1 = Saved(p0, {E("a")});
    const File l2 = Saved(l1, {E("a"), E("b")});
    const File l3 = Saved(l2, {E("a"), E("b"), E("c")}); // the parting
    const File l4 = Saved(l3, {E("a"), E("b"), E("c"), E("mine")});
    // a's user name edited: the same account with the same password as before.
    const File l5 = Saved(l4, {MakeEntry("a", "user2", "p", ""), E("b"), E("c"), E("mine")});
    Known = {&p0, &l1, &l2, &l3, &l4, &l5};
    const std::int64_t later = NowNs() + Second;
    const TPassListEntry cNoted = MakeEntry("c", "user", "p", "their note");
    const TPassListEntry cNewPassword = MakeEntry("c", "user", "new", "");
    struct Case {
        const char* What;
        File Theirs;
        const File* Base;
    };
    // clang-format off
    const Case cases[] = {
        {"c's notes edited there, b removed",  Seal({E("a"), cNoted, E("t")}),        &l3},
        {"c removed there, b kept",            Seal({E("a"), E("b"), E("t")}),        &l2},
        {"c's password changed there",         Seal({E("a"), E("b"), cNewPassword}),  &l2},
        {"b and c removed there; l5 only edited a",  Seal({E("a"), E("t")}),          &l1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Choose(l5, c.Theirs, later), c.Base);
    }
    // A merge brought "t" from elsewhere: that save is no evidence that the
    // other side, which holds "t", saw it.
    File merged = Seal({E("a"), E("b"), E("c"), E("mine"), E("t")});
    Versions.RecordWritten(merged.Image, &l5.Image, VersionProgram::Cli, VersionHow::Merged);
    Known.push_back(&merged);
    EXPECT_EQ(Choose(merged, Seal({E("a"), E("b"), E("c"), E("t")}), later), &l3);
}

// Both sides' chains are kept here: the newest version both hold.
TEST_F(MergeBaseChoiceTest, BothSidesKeptMeetAtTheirNearestCommonVersion) {
    const File p0 = Read({E("a")});
    const File p1 = Saved(p0, {E("a"), E("b")});
    const File mine = Saved(p1, {E("a"), E("b"), E("m")});
    const File theirs = Saved(p1, {E("b"), E("t")});
    const File next = Saved(mine, {E("a"), E("b"), E("m"), E("n")});
    Known = {&p0, &p1, &mine, &theirs, &next};
    EXPECT_EQ(Choose(mine, theirs, 0), &p1);
    EXPECT_EQ(Choose(theirs, mine, 0), &p1);
    EXPECT_EQ(Choose(next, mine, 0), &mine) << "one descends from the other";
    // The other side's bytes are not kept, but they are a parent in the chain.
    const File parent = Seal({E("q")});
    const File child = Saved(parent, {E("q"), E("r")});
    Known.push_back(&parent);
    EXPECT_EQ(Choose(child, parent, 0), &parent);
}

// A new master password changes no entry, but the step shows only in a side
// that has it: one still under the old password parted before it. A version
// that opens with neither side's password ends the chain, and a root cut off
// so must be held whole by the other side.
TEST_F(MergeBaseChoiceTest, AVersionThatDoesNotOpenEndsTheChain) {
    const File p0 = Read({E("a"), E("b")}, "old");
    const File l1 = Saved(p0, {E("a"), E("b")}, "master"); // the password changed
    const File l2 = Saved(l1, {E("a"), E("b"), E("c")}, "master");
    Known = {&p0, &l1, &l2};
    const std::int64_t later = NowNs() + Second;
    struct Case {
        const char* What;
        File Theirs;
        const File* Base;
    };
    // clang-format off
    const Case cases[] = {
        {"P0 opens: still under its password",       Seal({E("a"), E("x")}, "old"),  &p0},
        {"P0 shut: L1 is the root, held whole",      Seal({E("a"), E("b"), E("x")}),   &l1},
        {"P0 shut: L1 is the root, b missing",       Seal({E("a"), E("x")}),           nullptr},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Choose(l2, c.Theirs, later), c.Base);
    }
}

} // namespace
