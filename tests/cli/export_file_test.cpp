// An export file through the file seam: every failing step of writing a new
// one leaves none behind, and a failed replace leaves the old one as it was,
// its mode included.

#include "cli_files.h"

#include "scratch_dir.h"
#include "test_files.h"
#include "testing/file_faults.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

struct StepCase {
    FileStep Step;
    int Error;
    std::string Says; // after the path
};

// The whole export goes to a temporary file first, renamed in only once it is
// written and flushed: whichever step fails, no file is left, partial or not.
TEST(CliExportFile, EveryFailingStepOfANewFileLeavesNone) {
    const StepCase cases[] = {
        {FileStep::OpenDirectory, ENOENT, " could not be created: No such file or directory"},
        {FileStep::CreateTemporary, EACCES, " could not be created: Permission denied"},
        {FileStep::SetMode, EPERM, " could not be created: Operation not permitted"},
        {FileStep::Write, ENOSPC, " could not be created: No space left on device"},
        {FileStep::SyncFile, EIO, " could not be created: Input/output error"},
        {FileStep::CloseFile, EIO, " could not be created: Input/output error"},
        {FileStep::RenameNoReplace, EROFS, " could not be created: Read-only file system"},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(FileStepName(c.Step));
        ScratchDir dir;
        const std::string path = dir.Path("out.csv");
        Status written;
        {
            FileFaultPlan plan;
            plan.LimitWrites(4); // several writes, so the loop goes round
            plan.Fail(c.Step, c.Error, FaultRepeat::Once, c.Step == FileStep::Write ? 2 : 1);
            written = WriteExportFile(path, "account,password\nmail,secret\n", false);
            EXPECT_EQ(plan.Failures(c.Step), 1);
        }
        EXPECT_EQ(written.Errno, c.Error);
        EXPECT_EQ(written.Reason, path + c.Says);
        EXPECT_TRUE(Listing(dir.Dir()).empty());
    }
}

TEST(CliExportFile, AFailedReplaceLeavesTheOldFileAndItsMode) {
    // The mode step is the new file's (SetMode): the old file is never changed.
    for (const FileStep step : {FileStep::SetMode, FileStep::Write, FileStep::Rename}) {
        SCOPED_TRACE(FileStepName(step));
        ScratchDir dir;
        const std::string path = dir.Path("out.csv");
        WriteText(path, "old\n");
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        Status written;
        {
            FileFaultPlan plan;
            plan.Fail(step, EIO);
            written = WriteExportFile(path, "new\n", true);
            EXPECT_EQ(plan.Calls(FileStep::ChangeMode), 0);
        }
        EXPECT_EQ(written.Errno, EIO) << written.Reason;
        EXPECT_EQ(written.Reason, path + " could not be replaced: Input/output error");
        EXPECT_EQ(ReadText(path), "old\n");
        EXPECT_EQ(ModeOf(path), 0644u);
        EXPECT_EQ(Listing(dir.Dir()), std::vector<std::string>{"out.csv"});
    }
    // Without a fault: the new text, private.
    ScratchDir dir;
    const std::string path = dir.Path("out.csv");
    WriteText(path, "old\n");
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_TRUE(WriteExportFile(path, "new\n", true));
    EXPECT_EQ(ReadText(path), "new\n");
    EXPECT_EQ(ModeOf(path), 0600u);
}

} // namespace
