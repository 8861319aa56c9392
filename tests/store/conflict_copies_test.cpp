// The search for the conflict copies beside a data file.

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

// Keeps the order the search returned, so a comparison checks the sorting as well as the choice of
// files.
std::vector<std::string> PathsOf(const std::vector<ConflictCopy>& copies) {
    std::vector<std::string> paths;
    for (const ConflictCopy& copy : copies) {
        paths.push_back(copy.Path);
    }
    return paths;
}

// Time decides first: the 2026 file leads, and the two names with a date but no time come before
// the Syncthing one stamped 161319 on the same day. Those two tie, and their expected order is
// that of their bytes: after the closing parenthesis a space (0x20) precedes a dot (0x2E).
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
    // The target is a real regular file beside the link, so only a look at the link itself,
    // without following it, keeps this name out of the result.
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
    // The comparison above does not stop the test when it fails, so the count is asserted before
    // copies[3] is read.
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
    // The link's folder is the current one, written as a dot, and the relative target adds synced/
    // to it.
    EXPECT_EQ(PathsOf(copies),
              std::vector<std::string>{"./synced/pass.sync-conflict-20270103-161319-UNRTABE.dat"});
    // The same vector is passed again and must end up with one path, so a search replaces the old
    // contents instead of adding to them.
    ASSERT_TRUE(FindConflictCopies("synced/pass.dat", copies).IsOk());
    EXPECT_EQ(PathsOf(copies),
              std::vector<std::string>{"synced/pass.sync-conflict-20270103-161319-UNRTABE.dat"});
    ::unlink("pass.dat");
    // With a plain file in place of the link, the search turns to the current folder and finds the
    // copy it passed over before.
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
    // The list starts with one element, so finding it empty afterwards shows that a failed search
    // clears it.
    std::vector<ConflictCopy> copies{ConflictCopy{}};
    const Status listed = FindConflictCopies(dir.Path("pass.dat"), copies);
    EXPECT_EQ(listed.Errno, EIO);
    EXPECT_EQ(listed.Reason, "listing " + dir.Dir() + ": Input/output error");
    EXPECT_TRUE(copies.empty());
}

} // namespace
