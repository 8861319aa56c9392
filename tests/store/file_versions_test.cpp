// The versions of a data file kept on this computer: where they go, what a
// record holds, what a second record of the same bytes adds, the bounds, and
// that a version that cannot be kept costs the program nothing.

#include "file_versions.h"
#include "testing/file_faults.h"

#include "data_file.h"
#include "data_file_at_path.h"
#include "file_session.h"
#include "scratch_dir.h"
#include "test_entries.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A file of `entries` entry blocks whose bytes differ with `seed`: the store
// keeps bytes, it never opens them.
DataFileImage ImageOf(std::size_t entries, std::uint8_t seed) {
    DataFileImage image;
    image.Bytes.assign((entries + 1) * DataBlockSize, seed);
    image.Bytes[0] = static_cast<std::uint8_t>(entries);
    return image;
}

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A record as another program would have left it, `age` ago; `n` makes its digest its own.
void PlantRecord(const std::string& folder, std::chrono::hours age, char digit, std::size_t n) {
    std::string time = std::to_string(NowNs() - std::chrono::nanoseconds(age).count());
    time.insert(0, 19 - time.size(), '0');
    std::string digest = std::to_string(n);
    digest.insert(0, 64 - digest.size(), digit);
    WriteText(folder + "/v" + time + "-" + digest + "-none-0-cli-read.dat", "");
}

class FileVersionsTest : public testing::Test {
protected:
    ScratchDir Home;
    StateHomeAt State{Home.Path("state")};
    ScratchDir Files;
    std::string DataPath = Files.Path("pass.dat");
};

TEST_F(FileVersionsTest, OneFolderPerDataFileNamedAfterItsPath) {
    const std::string folder = FileVersions::For(DataPath).Folder();
    const std::string directory = Files.Dir().substr(Files.Dir().rfind('/') + 1);
    ASSERT_EQ(folder.rfind(Home.Path("state/wardlock/") + directory + "-pass.dat-", 0), 0u)
        << folder;
    EXPECT_EQ(folder.size(), Home.Path("state/wardlock/").size() + directory.size() + 26);
    // The same file by another spelling of its path, and from its own directory.
    EXPECT_EQ(FileVersions::For(Files.Path("./x/../pass.dat")).Folder(), folder);
    {
        WorkingDirectory inside(Files.Dir());
        EXPECT_EQ(FileVersions::For("pass.dat").Folder(), folder);
    }
    EXPECT_NE(FileVersions::For(Files.Path("other.dat")).Folder(), folder);
}

TEST_F(FileVersionsTest, WithoutStateHomeTheVersionsGoUnderTheHome) {
    ::unsetenv("XDG_STATE_HOME");
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    ::setenv("HOME", Home.Dir().c_str(), 1);
    const std::string folder = FileVersions::For(DataPath).Folder();
    ::setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(folder.rfind(Home.Path(".local/state/wardlock/"), 0), 0u) << folder;
}

TEST_F(FileVersionsTest, ARecordKeepsTheBytesAndWhereTheyCameFrom) {
    const FileVersions versions = FileVersions::For(DataPath);
    const DataFileImage first = ImageOf(2, 1);
    const DataFileImage second = ImageOf(3, 2);
    versions.RecordRead(first, VersionProgram::Window);
    versions.RecordRead(first, VersionProgram::Cli); // the same bytes again: nothing new
    versions.RecordWritten(second, &first, VersionProgram::Cli);

    const std::vector<KeptVersion> kept = versions.List();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].Digest, DigestOfContent(second.View()));
    EXPECT_EQ(kept[0].Parent, DigestOfContent(first.View()));
    EXPECT_EQ(kept[0].Entries, 3u);
    EXPECT_EQ(kept[0].Program, VersionProgram::Cli);
    EXPECT_EQ(kept[0].How, VersionHow::Saved);
    EXPECT_EQ(kept[1].Parent, std::nullopt);
    EXPECT_EQ(kept[1].Program, VersionProgram::Window);
    EXPECT_EQ(kept[1].How, VersionHow::Read);
    EXPECT_LE(kept[1].RecordedNs, kept[0].RecordedNs);

    DataFileImage loaded;
    ASSERT_TRUE(versions.Load(kept[1], loaded));
    EXPECT_EQ(loaded.Bytes, first.Bytes);
    EXPECT_EQ(ModeOf(versions.Folder()), 0700u);
    EXPECT_EQ(ModeOf(versions.Folder() + "/" + kept[1].FileName), 0600u);
    EXPECT_EQ(ModeOf(Home.Path("state/wardlock")), 0700u);
}

TEST_F(FileVersionsTest, AFileThatReplacedOneNotKeptKeepsThatOneToo) {
    const FileVersions versions = FileVersions::For(DataPath);
    const DataFileImage before = ImageOf(1, 1);
    versions.RecordWritten(ImageOf(1, 2), &before, VersionProgram::Window, VersionHow::Merged);
    versions.RecordWritten(ImageOf(0, 3), nullptr, VersionProgram::Window); // a first file
    const std::vector<KeptVersion> kept = versions.List();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].Parent, std::nullopt);
    EXPECT_EQ(kept[1].How, VersionHow::Merged);
    EXPECT_EQ(kept[1].Parent, kept[2].Digest);
    EXPECT_EQ(kept[2].How, VersionHow::Read);
}

TEST_F(FileVersionsTest, AVersionWhoseBytesChangedDoesNotLoad) {
    const FileVersions versions = FileVersions::For(DataPath);
    versions.RecordRead(ImageOf(1, 1), VersionProgram::Cli);
    const KeptVersion kept = versions.List().at(0);
    WriteBytes(versions.Folder() + "/" + kept.FileName, ImageOf(1, 9).Bytes);
    DataFileImage loaded;
    EXPECT_FALSE(versions.Load(kept, loaded));
    EXPECT_TRUE(loaded.Bytes.empty());
}

TEST_F(FileVersionsTest, TheOldestGoBeyondTheCountAndTheAgeButNeverTheNewestFew) {
    struct Case {
        std::size_t Old;   // older than MaxKeptAge
        std::size_t Young; // a day younger than that
        std::size_t Kept;  // of these and the two recorded now
    };
    // clang-format off
    const Case cases[] = {
        {5,  0,   7},                // old, but among the newest KeptAlways
        {15, 0,   KeptAlways},       // old beyond the newest few
        {15, 20,  22},               // the old ones go, the young stay
        {0,  120, MaxKeptVersions},  // the count
    };
    // clang-format on
    int file = 0;
    for (const Case& c : cases) {
        const FileVersions versions = FileVersions::For(Files.Path(std::to_string(++file)));
        versions.RecordRead(ImageOf(0, 0), VersionProgram::Cli); // makes the folder
        std::size_t planted = 0;
        for (const auto& [count, age] : {std::pair{c.Old, MaxKeptAge + std::chrono::hours(24)},
                                         std::pair{c.Young, MaxKeptAge - std::chrono::hours(24)}}) {
            for (std::size_t i = 0; i < count; ++i, ++planted) {
                PlantRecord(versions.Folder(), age - std::chrono::hours(i % 20),
                            "0123456789abcdef"[planted % 16], planted);
            }
        }
        versions.RecordRead(ImageOf(1, 1), VersionProgram::Cli);
        EXPECT_EQ(Listing(versions.Folder()).size(), c.Kept) << c.Old << " old, " << c.Young;
        EXPECT_EQ(versions.List().at(0).Digest, DigestOfContent(ImageOf(1, 1).View()));
    }
}

// Every step of a record failing, once and for good: nothing is kept, nothing
// throws, and the next record works again.
TEST_F(FileVersionsTest, AVersionThatCannotBeKeptIsSkipped) {
    const FileStep steps[] = {FileStep::MakeDirectory,   FileStep::Stat,
                              FileStep::CreateTemporary, FileStep::Write,
                              FileStep::RemoveFile,      FileStep::CloseFile,
                              FileStep::RenameNoReplace, FileStep::ListDirectory};
    std::uint8_t seed = 1;
    for (const FileStep step : steps) {
        const FileVersions versions = FileVersions::For(Files.Path(FileStepName(step)));
        {
            FileFaultPlan plan;
            plan.Fail(step, ENOSPC, FaultRepeat::Always);
            versions.RecordWritten(ImageOf(1, seed), nullptr, VersionProgram::Cli);
        }
        const std::size_t kept = versions.List().size();
        EXPECT_LE(kept, 1u) << FileStepName(step);
        versions.RecordRead(ImageOf(1, ++seed), VersionProgram::Cli);
        EXPECT_EQ(versions.List().size(), kept + 1) << FileStepName(step);
    }
}

} // namespace

namespace {

const std::array<char, MasterPasswordSize> Master = MasterPassword("master");

// A file holding one entry per name, written by another program (not kept).
void SaveElsewhere(const std::string& path, const std::vector<std::string>& names) {
    TPassList list;
    for (const std::string& name : names) {
        ASSERT_TRUE(list.Insert(MakeEntry(name.c_str(), "u", "p", "")));
    }
    ASSERT_TRUE(ReplaceDataFile(path, Master, list));
}

// The session of a program that keeps versions, as both programs do.
class SessionVersionsTest : public FileVersionsTest {
protected:
    SessionVersionsTest() { RecordVersionsAs(VersionProgram::Window); }
    ~SessionVersionsTest() override { RecordVersionsAs(std::nullopt); }

    void Load(const std::vector<std::string>& names) {
        SaveElsewhere(DataPath, names);
        DataFileImage image;
        ASSERT_TRUE(ReadDataFileImage(DataPath, image));
        ASSERT_TRUE(LoadFileIntoList(DataPath, Master, List));
        Session.SetBase(std::move(image));
    }
    ContentDigest OnDisk() const { return DigestOfContent(ReadBytes(DataPath)); }

    DataFileSession Session{DataPath};
    TPassList List;
    FileVersions Versions = FileVersions::For(DataPath);
};

TEST_F(SessionVersionsTest, WhatIsOpenedMergedAndSavedIsKeptWithItsParent) {
    Load({"Alpha"});
    const ContentDigest loaded = OnDisk();
    ASSERT_TRUE(List.Insert(MakeEntry("Mine", "u", "p", "")));
    ASSERT_TRUE(Session.Begin());
    ASSERT_TRUE(Session.Commit(Master, List));
    Session.End();
    const ContentDigest saved = OnDisk();
    SaveElsewhere(DataPath, {"Alpha", "Mine", "Theirs"});
    const ContentDigest theirs = OnDisk();
    ASSERT_TRUE(List.Insert(MakeEntry("Mine too", "u", "p", "")));
    ASSERT_TRUE(Session.Begin());
    ASSERT_EQ(Session.Reconcile(List, Master).Change, FileChange::Merged);
    ASSERT_TRUE(Session.Commit(Master, List));
    Session.End();

    const std::vector<KeptVersion> kept = Versions.List();
    ASSERT_EQ(kept.size(), 4u);
    const struct {
        ContentDigest Digest;
        std::optional<ContentDigest> Parent;
        VersionHow How;
        std::size_t Entries;
    } expected[] = {
        {OnDisk(), theirs, VersionHow::Merged, 4},
        {theirs, std::nullopt, VersionHow::Read, 3}, // another program's: parent unknown
        {saved, loaded, VersionHow::Saved, 2},
        {loaded, std::nullopt, VersionHow::Read, 1},
    };
    for (std::size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kept[i].Digest, expected[i].Digest);
        EXPECT_EQ(kept[i].Parent, expected[i].Parent);
        EXPECT_EQ(kept[i].How, expected[i].How);
        EXPECT_EQ(kept[i].Entries, expected[i].Entries);
        EXPECT_EQ(kept[i].Program, VersionProgram::Window);
    }
}

TEST_F(SessionVersionsTest, AFirstFileHasNoParent) {
    ASSERT_TRUE(List.Insert(MakeEntry("Alpha", "u", "p", "")));
    ASSERT_TRUE(Session.Commit(Master, List, SaveKind::New));
    const std::vector<KeptVersion> kept = Versions.List();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Digest, OnDisk());
    EXPECT_EQ(kept[0].Parent, std::nullopt);
    EXPECT_EQ(kept[0].How, VersionHow::Saved);
}

// A file where the folder of versions should be: nothing can be kept, and
// the program opens and saves as it would without versions.
TEST_F(SessionVersionsTest, NoVersionCanBeKeptAndTheSaveStillSucceeds) {
    const std::string folder = Versions.Folder();
    std::filesystem::create_directories(Home.Path("state/wardlock"));
    WriteText(folder, "not a folder");
    Load({"Alpha"});
    ASSERT_TRUE(List.Insert(MakeEntry("Mine", "u", "p", "")));
    ASSERT_TRUE(Session.Begin());
    ASSERT_TRUE(Session.Commit(Master, List));
    EXPECT_EQ(ReadText(folder), "not a folder");
    EXPECT_EQ(ReadBack(DataPath, "master"),
              (std::vector<TestEntry>{{"Alpha", "u", "p"}, {"Mine", "u", "p"}}));
}

} // namespace
