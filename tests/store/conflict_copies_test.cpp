// The names sync tools give a conflict copy of a data file, and the search
// for the copies beside one.

#include "conflict_copies.h"

#include "scratch_dir.h"
#include "test_files.h"
#include "testing/file_faults.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

struct NameCase {
    std::string Entry;
    std::string DataName;
    SyncTool Tool;
};

TEST(ConflictCopyTool, NamesTheToolThatMadeACopy) {
    const NameCase cases[] = {
        // Syncthing: the time and the short id of the device whose version lost.
        {"pass.sync-conflict-20270103-161319-UNRTABE.dat", "pass.dat", SyncTool::Syncthing},
        {"pass.sync-conflict-20241117-091502-7QXG2ZK.dat", "pass.dat", SyncTool::Syncthing},
        {"pass.sync-conflict-20160405-110012.dat", "pass.dat", SyncTool::Syncthing}, // no id yet
        {"vault.sync-conflict-20270103-161319-UNRTABE", "vault", SyncTool::Syncthing},
        {"my.pass.sync-conflict-20270103-161319-UNRTABE.dat", "my.pass.dat", SyncTool::Syncthing},
        // Nextcloud and ownCloud, with and without the user's name, and the older form.
        {"pass (conflicted copy 2027-01-03 161319).dat", "pass.dat", SyncTool::Nextcloud},
        {"pass (conflicted copy jo 2027-01-03 161319).dat", "pass.dat", SyncTool::Nextcloud},
        {"pass (conflicted copy Jo Smith 2027-01-03 161319).dat", "pass.dat", SyncTool::Nextcloud},
        {"pass_conflict-20270103-161319.dat", "pass.dat", SyncTool::Nextcloud},
        {"vault (conflicted copy 2027-01-03 161319)", "vault", SyncTool::Nextcloud},
        // Dropbox: the other computer's owner, the day, a number for more that day.
        {"pass (Jo's conflicted copy 2027-01-03).dat", "pass.dat", SyncTool::Dropbox},
        {"pass (Jo Smith's conflicted copy 2027-01-03) (1).dat", "pass.dat", SyncTool::Dropbox},
        {"pass (Jo Smith's conflicted copy 2027-01-03) (12).dat", "pass.dat", SyncTool::Dropbox},
        {"pass (Jos\xC3\xA9\xE2\x80\x99s conflicted copy 2027-01-03).dat", "pass.dat",
         SyncTool::Dropbox},
        // The data file itself, other files, and copies of another file.
        {"pass.dat", "pass.dat", SyncTool::None},
        {"pass.ini", "pass.dat", SyncTool::None},
        {"pass.sync-conflict-20270103-161319-UNRTABE.ini", "pass.dat", SyncTool::None},
        {"other.sync-conflict-20270103-161319-UNRTABE.dat", "pass.dat", SyncTool::None},
        {"pass.sync-conflict-20270103-161319-UNRTABE.dat", "vault.dat", SyncTool::None},
        {"xpass (conflicted copy 2027-01-03 161319).dat", "pass.dat", SyncTool::None},
        // Temporary files of the tools and of Wardlock's saves.
        {".syncthing.pass.dat.tmp", "pass.dat", SyncTool::None},
        {"~syncthing~pass.dat.tmp", "pass.dat", SyncTool::None},
        {".syncthing.pass.sync-conflict-20270103-161319-UNRTABE.dat.tmp", "pass.dat",
         SyncTool::None},
        {".pass.dat.~tmp", "pass.dat", SyncTool::None},
        {".pass.dat.~1a2b", "pass.dat", SyncTool::None},
        {"pass (conflicted copy 2027-01-03 161319).dat.~1a2b", "pass.dat", SyncTool::None},
        {".~lock.pass.dat#", "pass.dat", SyncTool::None},
        {".pass.dat.tmp-4242-0-1a2b", "pass.dat", SyncTool::None},
        // Near misses: a digit short, a letter for a digit, parts out of place.
        {"pass.sync-conflict-2027013-161319-UNRTABE.dat", "pass.dat", SyncTool::None},
        {"pass.sync-conflict-20270103-16131x-UNRTABE.dat", "pass.dat", SyncTool::None},
        {"pass.sync-conflict-20270103-161319-.dat", "pass.dat", SyncTool::None},
        {"pass.sync-conflict-20270103-161319-unrtabe.dat", "pass.dat", SyncTool::None},
        {"pass (conflicted copy 2027-01-03).dat", "pass.dat", SyncTool::None},
        {"pass (conflicted copy (jo) 2027-01-03 161319).dat", "pass.dat", SyncTool::None},
        {"pass (conflicted copy 2027-01-03 161319) (1).dat", "pass.dat", SyncTool::None},
        {"pass ('s conflicted copy 2027-01-03).dat", "pass.dat", SyncTool::None},
        {"pass (Jo's conflicted copy 2027-01-03 161319).dat", "pass.dat", SyncTool::None},
        {"pass (Jo's conflicted copy 2027-01-03) ().dat", "pass.dat", SyncTool::None},
        {"pass (Jo's conflicted copy 2027-01-03)(1).dat", "pass.dat", SyncTool::None},
        {"pass_conflict-20270103-161319-1.dat", "pass.dat", SyncTool::None},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(ConflictCopyTool(c.Entry, c.DataName), c.Tool) << c.Entry << " of " << c.DataName;
    }
}

std::vector<std::string> PathsOf(const std::vector<ConflictCopy>& copies) {
    std::vector<std::string> paths;
    for (const ConflictCopy& copy : copies) {
        paths.push_back(copy.Path);
    }
    return paths;
}

TEST(FindConflictCopies, RegularFilesBesideTheDataFileOldestFirst) {
    ScratchDir dir;
    for (const char* name :
         {"pass.dat", "pass (Jo's conflicted copy 2027-01-03) (1).dat",
          "pass.sync-conflict-20270103-161319-UNRTABE.dat",
          "pass (conflicted copy 2026-12-30 080000).dat",
          "pass (Jo's conflicted copy 2027-01-03).dat", ".syncthing.pass.dat.tmp", "pass.ini"}) {
        WriteText(dir.Path(name), "x");
    }
    // Named like copies, but a folder and a link: not files a tool wrote.
    ASSERT_EQ(::mkdir(dir.Path("pass.sync-conflict-20270101-000000-AAAAAAA.dat").c_str(), 0700), 0);
    ASSERT_EQ(
        ::symlink("pass.dat", dir.Path("pass.sync-conflict-20270102-000000-AAAAAAA.dat").c_str()),
        0);

    std::vector<ConflictCopy> copies;
    ASSERT_TRUE(FindConflictCopies(dir.Path("pass.dat"), copies).IsOk());
    EXPECT_EQ(PathsOf(copies), (std::vector<std::string>{
                                   dir.Path("pass (conflicted copy 2026-12-30 080000).dat"),
                                   dir.Path("pass (Jo's conflicted copy 2027-01-03) (1).dat"),
                                   dir.Path("pass (Jo's conflicted copy 2027-01-03).dat"),
                                   dir.Path("pass.sync-conflict-20270103-161319-UNRTABE.dat"),
                               }));
    ASSERT_EQ(copies.size(), 4U);
    EXPECT_EQ(copies[0].Tool, SyncTool::Nextcloud);
    EXPECT_EQ(copies[0].Stamp, "20261230080000");
    EXPECT_EQ(copies[1].Tool, SyncTool::Dropbox);
    EXPECT_EQ(copies[1].Name, "pass (Jo's conflicted copy 2027-01-03) (1).dat");
    EXPECT_EQ(copies[3].Tool, SyncTool::Syncthing);
}

TEST(FindConflictCopies, ABareNameFindsBareNamesAndALinkFindsCopiesBesideItsFile) {
    ScratchDir dir;
    ASSERT_EQ(::mkdir(dir.Path("synced").c_str(), 0700), 0);
    WriteText(dir.Path("synced/pass.dat"), "x");
    WriteText(dir.Path("synced/pass.sync-conflict-20270103-161319-UNRTABE.dat"), "x");
    WriteText(dir.Path("pass_conflict-20270103-161319.dat"), "x"); // beside the link: not its file
    ASSERT_EQ(::symlink("synced/pass.dat", dir.Path("pass.dat").c_str()), 0);
    WorkingDirectory inside(dir.Dir());

    std::vector<ConflictCopy> copies;
    ASSERT_TRUE(FindConflictCopies("pass.dat", copies).IsOk());
    EXPECT_EQ(PathsOf(copies),
              std::vector<std::string>{"./synced/pass.sync-conflict-20270103-161319-UNRTABE.dat"});
    ASSERT_TRUE(FindConflictCopies("synced/pass.dat", copies).IsOk());
    EXPECT_EQ(PathsOf(copies),
              std::vector<std::string>{"synced/pass.sync-conflict-20270103-161319-UNRTABE.dat"});
    ::unlink("pass.dat");
    WriteText("pass.dat", "x");
    ASSERT_TRUE(FindConflictCopies("pass.dat", copies).IsOk());
    EXPECT_EQ(PathsOf(copies), std::vector<std::string>{"pass_conflict-20270103-161319.dat"});
}

TEST(FindConflictCopies, AFolderThatCannotBeListedFails) {
    ScratchDir dir;
    WriteText(dir.Path("pass.dat"), "x");
    WriteText(dir.Path("pass_conflict-20270103-161319.dat"), "x");
    FileFaultPlan plan;
    plan.Fail(FileStep::ListDirectory, EIO);
    std::vector<ConflictCopy> copies{ConflictCopy{}};
    const Status listed = FindConflictCopies(dir.Path("pass.dat"), copies);
    EXPECT_EQ(listed.Errno, EIO);
    EXPECT_EQ(listed.Reason, "listing " + dir.Dir() + ": Input/output error");
    EXPECT_TRUE(copies.empty());
}

} // namespace
