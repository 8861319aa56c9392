// The session with a shared pass.dat, without windows: what the second read
// finds, where the merge base stands after a merge and a failed save, the
// copy cut short, the damaged copy, and a save that never writes over a file
// it did not read.

#include "file_session.h"
#include "testing/file_faults.h"

#include "data_file_at_path.h"
#include "scratch_dir.h"
#include "test_entries.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

const std::array<char, MasterPasswordSize> Master = MasterPassword("master");

TPassListEntry Entry(const std::string& account, const std::string& password = "p") {
    return MakeEntry(account.c_str(), "u", password.c_str(), "");
}

std::vector<std::string> Names(const TPassList& list) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        names.emplace_back(list.EntryAt(i).account);
    }
    return names;
}

// Another program's save: the file holds exactly `names`.
void SaveElsewhere(const std::string& path, const std::vector<std::string>& names,
                   const std::array<char, MasterPasswordSize>& password = Master) {
    TPassList list;
    for (const std::string& name : names) {
        ASSERT_TRUE(list.Insert(Entry(name)));
    }
    ASSERT_TRUE(ReplaceDataFile(path, password, list));
}

class FileSessionTest : public testing::Test {
protected:
    // pass.dat holding `names`, loaded into List and opened in Session.
    void Load(const std::vector<std::string>& names) {
        SaveElsewhere(Path, names);
        DataFileImage image;
        ASSERT_TRUE(ReadDataFileImage(Path, image));
        ASSERT_TRUE(LoadFileIntoList(Path, Master, List));
        Session.SetBase(std::move(image));
    }
    FileCheck Check() {
        EXPECT_TRUE(Session.Begin());
        return Session.Reconcile(List, Master);
    }

    ScratchDir Dir;
    std::string Path = Dir.Path("pass.dat");
    DataFileSession Session{Path};
    TPassList List;
};

TEST_F(FileSessionTest, TheFileAsLoadedIsNoChange) {
    Load({"Alpha", "Bravo"});
    EXPECT_EQ(Check().Change, FileChange::None);
    ASSERT_TRUE(Session.Commit(Master, List));
    EXPECT_EQ(Check().Change, FileChange::None) << "the saved file is the new base";
}

// The window's save merged in another program's "Cliadd" and then failed; the
// other program then removed it. The list stands on the file it merged, so
// the next save takes the removal rather than bringing "Cliadd" back.
TEST_F(FileSessionTest, AMergeMovesTheBaseEvenWhenTheSaveFails) {
    Load({"Alpha"});
    ASSERT_TRUE(List.Insert(Entry("Mine")));
    SaveElsewhere(Path, {"Alpha", "Cliadd"});
    ASSERT_EQ(Check().Change, FileChange::Merged);
    EXPECT_EQ(Names(List), (std::vector<std::string>{"Alpha", "Cliadd", "Mine"}));
    {
        FileFaultPlan plan;
        plan.Fail(FileStep::Write, ENOSPC, FaultRepeat::Always);
        EXPECT_EQ(Session.Commit(Master, List).Outcome, DataFileOutcome::IoFailed);
    }
    Session.End();
    SaveElsewhere(Path, {"Alpha"});
    ASSERT_EQ(Check().Change, FileChange::Merged);
    EXPECT_EQ(Names(List), (std::vector<std::string>{"Alpha", "Mine"}));
}

// Another program gave the file a new password and removed "Bravo": with
// that password the list is merged, a wrong one changes nothing, and from
// then on the base opens with the new password alone.
TEST_F(FileSessionTest, AFileUnderAnotherPasswordIsMergedUnderIt) {
    const std::array<char, MasterPasswordSize> fresh = MasterPassword("fresh-2");
    const std::array<char, MasterPasswordSize> wrong = MasterPassword("wrong");
    Load({"Alpha", "Bravo"});
    ASSERT_TRUE(List.Insert(Entry("Mine")));
    SaveElsewhere(Path, {"Alpha", "Theirs"}, fresh);
    ASSERT_EQ(Check().Change, FileChange::PasswordChanged);
    EXPECT_EQ(Session.ReconcileUnder(List, Master, wrong).Change, FileChange::PasswordChanged);
    EXPECT_EQ(Names(List), (std::vector<std::string>{"Alpha", "Bravo", "Mine"}));
    ASSERT_EQ(Session.ReconcileUnder(List, Master, fresh).Change, FileChange::Merged);
    EXPECT_EQ(Names(List), (std::vector<std::string>{"Alpha", "Mine", "Theirs"}));
    Session.End();
    SaveElsewhere(Path, {"Alpha", "Later", "Theirs"}, fresh);
    ASSERT_TRUE(Session.Begin());
    ASSERT_EQ(Session.Reconcile(List, fresh).Change, FileChange::Merged);
    ASSERT_TRUE(Session.Commit(fresh, List));
    Session.End();
    TPassList saved;
    ASSERT_TRUE(LoadFileIntoList(Path, fresh, saved));
    EXPECT_EQ(Names(saved), (std::vector<std::string>{"Alpha", "Later", "Mine", "Theirs"}));
}

// The merged save seals every block anew, its unchanged entries too: two
// versions of the file never show which entries the merge carried over.
TEST_F(FileSessionTest, AMergingSaveSharesNoBlockWithTheFileItMerged) {
    Load({"Alpha", "Bravo", "Charlie"});
    ASSERT_TRUE(List.Insert(Entry("Mine")));
    SaveElsewhere(Path, {"Alpha", "Bravo", "Charlie", "Theirs"});
    const std::vector<std::uint8_t> theirs = ReadBytes(Path);
    ASSERT_EQ(Check().Change, FileChange::Merged);
    ASSERT_TRUE(Session.Commit(Master, List));
    Session.End();
    const std::vector<std::uint8_t> merged = ReadBytes(Path);
    const auto blocks = [](const std::vector<std::uint8_t>& file) {
        std::set<std::vector<std::uint8_t>> all;
        for (std::size_t at = 0; at + DataBlockSize <= file.size(); at += DataBlockSize) {
            all.emplace(file.begin() + static_cast<std::ptrdiff_t>(at),
                        file.begin() + static_cast<std::ptrdiff_t>(at + DataBlockSize));
        }
        return all;
    };
    std::vector<std::vector<std::uint8_t>> shared;
    std::ranges::set_intersection(blocks(theirs), blocks(merged), std::back_inserter(shared));
    EXPECT_TRUE(shared.empty()) << shared.size() << " blocks in both";
    TPassList saved;
    ASSERT_TRUE(LoadFileIntoList(Path, Master, saved));
    EXPECT_EQ(Names(saved),
              (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Mine", "Theirs"}));
}

// No writer leaves the old blocks in place, so a file that is the beginning
// of the one loaded was cut short: damage to ask about, never removals.
TEST_F(FileSessionTest, ACopyCutAtABlockBoundaryIsNotTakenAsRemovals) {
    Load({"Alpha", "Bravo", "Charlie"});
    std::vector<std::uint8_t> bytes = ReadBytes(Path);
    bytes.resize(2 * DataBlockSize); // the header and one entry
    WriteBytes(Path, bytes);
    EXPECT_EQ(Check().Change, FileChange::Cut);
    EXPECT_EQ(Names(List), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
}

TEST_F(FileSessionTest, WhatTheSecondReadFinds) {
    const struct {
        const char* What;
        void (*Change)(const std::string& path);
        FileChange Expected;
    } cases[] = {
        {"another password",
         [](const std::string& path) {
             TPassList list;
             ASSERT_TRUE(ReplaceDataFile(path, MasterPassword("other"), list));
         },
         FileChange::PasswordChanged},
        {"emptied", [](const std::string& path) { WriteText(path, ""); }, FileChange::Damaged},
        {"a partial block",
         [](const std::string& path) {
             SaveElsewhere(path, {"Alpha", "Zulu"});
             std::vector<std::uint8_t> bytes = ReadBytes(path);
             bytes.push_back(0x5A);
             WriteBytes(path, bytes);
         },
         FileChange::Damaged},
        {"deleted", [](const std::string& path) { ASSERT_EQ(::unlink(path.c_str()), 0); },
         FileChange::Missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        DataFileSession session(Path);
        SaveElsewhere(Path, {"Alpha"});
        DataFileImage image;
        ASSERT_TRUE(ReadDataFileImage(Path, image));
        session.SetBase(std::move(image));
        c.Change(Path);
        TPassList list;
        ASSERT_TRUE(list.Insert(Entry("Alpha")));
        const Status begun = session.Begin();
        FileCheck check;
        if (begun) {
            check = session.Reconcile(list, Master);
        } else {
            check.Change = begun.IsErrno(ENOENT) ? FileChange::Missing : FileChange::Unreadable;
        }
        EXPECT_EQ(check.Change, c.Expected);
        EXPECT_EQ(Names(list), std::vector<std::string>{"Alpha"}) << "the list was changed";
    }
}

// A file loaded with a partial block is kept aside as it was loaded, even
// when the first save is a merge with another program's newer file.
TEST_F(FileSessionTest, TheDamagedCopyIsTheFileAsLoadedWhateverTheSave) {
    SaveElsewhere(Path, {"Alpha"});
    std::vector<std::uint8_t> damaged = ReadBytes(Path);
    damaged.push_back(0x5A);
    WriteBytes(Path, damaged);
    DataFileImage image;
    ASSERT_TRUE(ReadDataFileImage(Path, image));
    Session.SetBase(std::move(image));
    Session.KeepDamagedCopyAs(Dir.Path("pass.dat.damaged-test"));
    const std::string copy = Session.DamagedCopyName();
    ASSERT_TRUE(List.Insert(Entry("Alpha")));

    SaveElsewhere(Path, {"Alpha", "Other"});
    ASSERT_EQ(Check().Change, FileChange::Merged);
    ASSERT_TRUE(Session.KeepDamagedCopy());
    ASSERT_TRUE(Session.Commit(Master, List));
    EXPECT_EQ(ReadBytes(copy), damaged);
    EXPECT_EQ(ModeOf(copy), 0600u);
    EXPECT_TRUE(Session.DamagedCopyName().empty());
    EXPECT_EQ(Session.DamagedCopyKeptAs(), copy);
}

// The copy's name ends in a random part nobody can plant anything at ahead;
// and should the name be taken all the same (a file, a link, one that leads
// nowhere), the copy goes under a fresh one and what was there is left alone.
TEST_F(FileSessionTest, TheDamagedCopyTakesANameNobodyHeld) {
    const std::string stem = Dir.Path("pass.dat.damaged-20270103-201500");
    const struct {
        const char* Name;
        std::function<void(const std::string&)> Plant;
    } plantings[] = {
        {"nothing", [](const std::string&) {}},
        {"a file", [](const std::string& name) { WriteText(name, "planted"); }},
        {"a link to a file",
         [this](const std::string& name) {
             WriteText(Dir.Path("planted"), "planted");
             ASSERT_EQ(::symlink(Dir.Path("planted").c_str(), name.c_str()), 0);
         }},
        {"a link that leads nowhere",
         [this](const std::string& name) {
             ASSERT_EQ(::symlink(Dir.Path("nowhere").c_str(), name.c_str()), 0);
         }},
    };
    SaveElsewhere(Path, {"Alpha"});
    for (const auto& planting : plantings) {
        SCOPED_TRACE(planting.Name);
        DataFileImage image;
        ASSERT_TRUE(ReadDataFileImage(Path, image));
        Session.SetBase(std::move(image));
        Session.KeepDamagedCopyAs(stem);
        const std::string told = Session.DamagedCopyName();
        ASSERT_EQ(told.size(), stem.size() + 17);
        EXPECT_EQ(told.substr(0, stem.size() + 1), stem + "-");
        EXPECT_EQ(told.find_first_not_of("0123456789abcdef", stem.size() + 1), std::string::npos);
        planting.Plant(told);
        const std::vector<std::string> before = Listing(Dir.Dir());

        ASSERT_TRUE(Session.KeepDamagedCopy());
        const std::string kept = Session.DamagedCopyKeptAs();
        EXPECT_EQ(kept == told, std::string(planting.Name) == "nothing");
        EXPECT_EQ(ReadBytes(kept), ReadBytes(Path));
        EXPECT_EQ(Listing(Dir.Dir()).size(), before.size() + 1) << "the copy alone is new";
        if (kept != told) {
            EXPECT_TRUE(std::filesystem::is_symlink(told) || ReadText(told) == "planted");
            EXPECT_FALSE(std::filesystem::exists(Dir.Path("nowhere")));
        }
    }
}

// A file renamed in between the read and the save is never written over.
TEST_F(FileSessionTest, ASaveFindsAFileRenamedInAtTheLastMoment) {
    Load({"Alpha"});
    ASSERT_TRUE(List.Insert(Entry("Mine")));
    ASSERT_EQ(Check().Change, FileChange::None);
    DataFileResult saved;
    {
        FileFaultPlan plan;
        plan.Before(FileStep::Exchange, [&] {
            SaveElsewhere(Dir.Path("synced"), {"Alpha", "Synced"});
            ASSERT_EQ(::rename(Dir.Path("synced").c_str(), Path.c_str()), 0);
        });
        saved = Session.Commit(Master, List);
    }
    EXPECT_EQ(saved.Outcome, DataFileOutcome::ChangedMeanwhile);
    Session.End();
    ASSERT_EQ(Check().Change, FileChange::Merged);
    EXPECT_EQ(Names(List), (std::vector<std::string>{"Alpha", "Mine", "Synced"}));
    ASSERT_TRUE(Session.Commit(Master, List));
}

// "Save this list as a new pass.dat" never replaces a file that appeared.
TEST_F(FileSessionTest, ANewFileIsNeverPutOverOneThatAppeared) {
    Load({"Alpha"});
    ASSERT_EQ(::unlink(Path.c_str()), 0);
    SaveElsewhere(Path, {"Arrived"});
    EXPECT_EQ(Session.Commit(Master, List, SaveKind::New).Outcome, DataFileOutcome::Exists);
    EXPECT_EQ(ReadBack(Path, "master"), std::vector<TestEntry>{TestEntryOf(Entry("Arrived"))});
}

} // namespace

namespace {

TEST_F(FileSessionTest, ASealedListGoesInOnlyOverTheFileItWasRead) {
    Load({"a"});
    TPassList edited;
    ASSERT_TRUE(edited.Insert(Entry("a")));
    ASSERT_TRUE(edited.Insert(Entry("b")));
    std::vector<std::uint8_t> sealed;
    ASSERT_TRUE(SealDataFileImage(Path, Master, edited, sealed));

    EXPECT_EQ(Session.CommitSealed(sealed).Outcome, DataFileOutcome::ChangedMeanwhile)
        << "without the lock and its read";
    ASSERT_TRUE(Session.Begin());
    SaveElsewhere(Path, {"x"}); // put in place after the read
    EXPECT_EQ(Session.CommitSealed(sealed).Outcome, DataFileOutcome::ChangedMeanwhile);
    Session.End();
    EXPECT_EQ(ReadBack(Path, "master"), (std::vector<TestEntry>{{"x", "u", "p", ""}}));

    EXPECT_EQ(Check().Change, FileChange::Merged); // the base is "x" now
    Session.End();
    ASSERT_TRUE(Session.Begin());
    const DataFileResult kept = Session.CommitSealed(sealed);
    Session.End();
    ASSERT_TRUE(kept) << kept.Reason.Reason;
    EXPECT_EQ(kept.Entries, 2u);
    EXPECT_EQ(ReadBytes(Path), sealed);
    ASSERT_TRUE(Session.Begin());
    EXPECT_TRUE(Session.StillAsLoaded()) << "the sealed list is the base from now on";
    Session.End();
}

TEST_F(FileSessionTest, ALockedSessionHoldsTheOldPasswordSealedUntilItOpens) {
    Load({"a"});
    const std::array<char, MasterPasswordSize> fresh = MasterPassword("fresh");
    Session.PasswordChanging(Master);
    ASSERT_TRUE(Session.Lock(fresh));
    const std::span<const char, MasterPasswordSize> locked = Session.BasePassword(fresh);
    EXPECT_TRUE(std::all_of(locked.begin(), locked.end(), [](char c) { return c == '\0'; }));
    ASSERT_TRUE(Session.Unlock(fresh));
    const std::span<const char, MasterPasswordSize> opened = Session.BasePassword(fresh);
    EXPECT_TRUE(std::equal(opened.begin(), opened.end(), Master.begin()));
    // The base still merges under the password it opens with.
    SaveElsewhere(Path, {"a", "b"});
    EXPECT_EQ(Check().Change, FileChange::Merged);
    EXPECT_EQ(Names(List), (std::vector<std::string>{"a", "b"}));
}

} // namespace
