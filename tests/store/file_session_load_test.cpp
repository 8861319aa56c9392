// A session's load of its file: the entries come from the one read whose
// header the password opened, that read is the base the session merges
// against, the lock is taken only when asked and only once the password has
// opened the header, and a file swapped in between the two reads is judged
// by the read that is loaded.

#include "file_session.h"
#include "testing/file_faults.h"

#include "scratch_dir.h"
#include "test_entries.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(const TPassList& list) {
    std::vector<std::string> names;
    for (const TPassListEntry& entry : list.View()) {
        names.emplace_back(entry.account);
    }
    return names;
}

class SessionLoadTest : public testing::Test {
protected:
    void Save(const std::string& password, const std::vector<std::string>& names,
              const std::string& path) {
        std::vector<TPassListEntry> entries;
        for (const std::string& name : names) {
            entries.push_back(MakeEntry(name.c_str(), "u", "p"));
        }
        SaveEntries(path, password, entries);
    }
    DataFileOpening Load(const std::string& typed, const ReadLock* lock = nullptr) {
        std::array<char, MasterPasswordSize> password = TypedPassword(typed);
        return Session.Load(password, &List, lock);
    }

    ScratchDir Dir;
    const std::string Path = Dir.Path("pass.dat");
    DataFileSession Session{Path};
    TPassList List;
};

TEST_F(SessionLoadTest, TheEntriesAndTheBaseAreTheOneRead) {
    Save("master", {"Bravo", "Alpha"}, Path);
    const DataFileOpening loaded = Load("master");
    ASSERT_TRUE(loaded.IsOpen()) << loaded.Check.Reason.Reason << loaded.Opened.Reason.Reason;
    EXPECT_EQ(Names(List), (std::vector<std::string>{"Alpha", "Bravo"}));
    EXPECT_EQ(Session.LoadedImage().Bytes, ReadBytes(Path));
    // Nothing changed since: the second read before a save finds the base.
    ASSERT_TRUE(Session.Begin());
    EXPECT_TRUE(Session.StillAsLoaded());
    EXPECT_EQ(Session.Reconcile(List, MasterPassword("master")).Change, FileChange::None);
}

TEST_F(SessionLoadTest, TheLockIsTakenOnlyWhenAskedAndOnlyForTheRightPassword) {
    Save("master", {"Alpha"}, Path);
    const ReadLock lock;
    const struct {
        const char* What;
        const char* Typed;
        const ReadLock* Lock;
        bool Opens;
        bool Held;
    } cases[] = {
        {"the right password, locked", "master", &lock, true, true},
        {"the right password, unlocked", "master", nullptr, true, false},
        {"a wrong password, locked", "wrong", &lock, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        DataFileSession session(Path);
        TPassList list;
        std::array<char, MasterPasswordSize> password = TypedPassword(c.Typed);
        const DataFileOpening loaded = session.Load(password, &list, c.Lock);
        EXPECT_EQ(loaded.IsOpen(), c.Opens);
        EXPECT_EQ(session.HasLoaded(), c.Opens);
        EXPECT_EQ(list.Count(), c.Opens ? 1u : 0u);
        EXPECT_EQ(session.IsHeld(), c.Held);
    }
}

// Another program's save lands between the header check and the whole read.
TEST_F(SessionLoadTest, AFileSwappedInAfterTheHeaderIsJudgedByTheReadLoaded) {
    const std::string swapIn = Dir.Path("new.dat");
    const struct {
        const char* What;
        const char* Password; // of the file swapped in
        bool Opens;
    } cases[] = {
        {"saved under the same password", "master", true},
        {"saved under another password", "other", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Save("master", {"Alpha"}, Path);
        Save(c.Password, {"Swapped", "In"}, swapIn);
        DataFileSession session(Path);
        TPassList list;
        std::array<char, MasterPasswordSize> password = TypedPassword("master");
        DataFileOpening loaded;
        {
            FileFaultPlan faults;
            // The header has been read: its descriptor closes.
            faults.Before(FileStep::CloseRead, [&] { std::filesystem::rename(swapIn, Path); });
            loaded = session.Load(password, &list);
        }
        EXPECT_EQ(loaded.IsOpen(), c.Opens);
        EXPECT_EQ(loaded.Check.Outcome,
                  c.Opens ? PasswordCheckOutcome::Match : PasswordCheckOutcome::WrongPassword);
        EXPECT_EQ(Names(list), c.Opens ? (std::vector<std::string>{"In", "Swapped"})
                                       : std::vector<std::string>{});
        EXPECT_EQ(session.HasLoaded(), c.Opens);
        if (c.Opens) {
            EXPECT_EQ(session.LoadedImage().Bytes, ReadBytes(Path));
        }
    }
}

// The damaged file is loaded as far as it goes and kept as it is, byte for
// byte, as the base its damaged copy is made from.
TEST_F(SessionLoadTest, ADamagedFileIsLoadedAndKeptByteForByte) {
    Save("master", {"Alpha"}, Path);
    std::vector<std::uint8_t> damaged = ReadBytes(Path);
    damaged.insert(damaged.end(), {0x5A, 0x5A, 0x5A});
    WriteBytes(Path, damaged);
    const DataFileOpening loaded = Load("master");
    ASSERT_TRUE(loaded.IsOpen());
    EXPECT_TRUE(IsDamaged(loaded.Opened));
    EXPECT_EQ(loaded.Opened.IgnoredBytes, 3u);
    EXPECT_EQ(Names(List), std::vector<std::string>{"Alpha"});
    EXPECT_EQ(Session.LoadedImage().Bytes, damaged);
}

TEST_F(SessionLoadTest, NothingIsDecodedBeforeARead) {
    Save("master", {"Alpha"}, Path);
    const DataFileResult decoded = Session.DecodeInto(List, MasterPassword("master"));
    EXPECT_EQ(decoded.Outcome, DataFileOutcome::Missing);
    EXPECT_EQ(List.Count(), 0u);
}

} // namespace
