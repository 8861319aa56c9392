// The clean-up of the temporary files of the replace and of an export: it
// removes only those of processes that are gone, in the directory of the file
// the links lead to, and gives up quietly when the directory cannot be listed.

#include "temporary_files.h"

#include "program_run.h"
#include "scratch_dir.h"
#include "test_files.h"
#include "testing/file_faults.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Through a link, the leftovers are those beside the target, not the link:
// a replace's of that very file, an export's of any.
TEST(TemporaryFilesTest, TheCleanUpLooksBesideTheFileTheLinkLeadsTo) {
    const std::string gone = std::to_string(GoneProcess());
    const struct {
        std::string Left;
        void (*CleanUp)(const std::string& path);
    } cases[] = {
        {".pass.dat.tmp-" + gone + "-0-1a2b", RemoveStaleTemporaries},
        {".out.csv.export-" + gone + "-0-1a2b",
         [](const std::string& path) { static_cast<void>(RemoveStaleExports(path)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Left);
        ScratchDir dir;
        std::filesystem::create_directory(dir.Path("real"));
        WriteText(dir.Path("real/pass.dat"), "data");
        ASSERT_EQ(::symlink("real/pass.dat", dir.Path("pass.dat").c_str()), 0);
        WriteText(dir.Path(c.Left), "beside the link");
        WriteText(dir.Path("real/" + c.Left), "beside the target");

        c.CleanUp(dir.Path("pass.dat"));

        EXPECT_EQ(Listing(dir.Path("real")), std::vector<std::string>{"pass.dat"});
        EXPECT_EQ(Listing(dir.Dir()), (std::vector<std::string>{c.Left, "pass.dat", "real"}));
    }
}

TEST(TemporaryFilesTest, ADirectoryThatCannotBeListedIsLeftAsItIs) {
    ScratchDir dir;
    WriteText(dir.Path("pass.dat"), "data");
    const std::string left = ".pass.dat.tmp-" + std::to_string(GoneProcess()) + "-0-1a2b";
    WriteText(dir.Path(left), "left");
    {
        FileFaultPlan plan;
        plan.Fail(FileStep::ListDirectory, EIO);
        RemoveStaleTemporaries(dir.Path("pass.dat"));
        EXPECT_EQ(plan.Failures(FileStep::ListDirectory), 1);
        EXPECT_EQ(plan.Calls(FileStep::RemoveFile), 0);
    }
    EXPECT_EQ(Listing(dir.Dir()), (std::vector<std::string>{left, "pass.dat"}));
}

} // namespace
