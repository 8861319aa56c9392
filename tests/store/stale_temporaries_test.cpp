// A writer cleans up after killed saves once it holds the lock, and not before.

#include "data_file_update.h"

#include "program_run.h"
#include "scratch_dir.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

namespace {

TEST(StaleTemporariesTest, BeginRemovesWhatKilledSavesLeftOnceLocked) {
    ScratchDir dir;
    WriteText(dir.Path("pass.dat"), "data");
    const pid_t gone = GoneProcess();
    const std::string left = ".pass.dat.tmp-" + std::to_string(gone) + "-0-1a2b";
    WriteText(dir.Path(left), "left");

    DataFileUpdate update;
    ASSERT_TRUE(update.Begin(dir.Path("pass.dat")).IsOk());
    EXPECT_EQ(Listing(dir.Dir()), std::vector<std::string>{"pass.dat"});
}

} // namespace
