// Every file operation of a data-file save made to fail, once and for good,
// with each of the errors a full, broken, forbidden or read-only disk gives:
// the save says so, the old pass.dat is left byte for byte (unless the fault
// came after the rename: then the new file is whole), no temporary file stays,
// and the caller's list still holds its unsaved entries.

#include "data_file.h"
#include "data_file_at_path.h"
#include "pass_list.h"
#include "testing/file_faults.h"

#include "scratch_dir.h"
#include "test_entries.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t WriteChunk = 512; // several writes per file
constexpr std::array<int, 4> Errors = {ENOSPC, EIO, EACCES, EROFS};
constexpr std::array<FaultRepeat, 2> Repeats = {FaultRepeat::Once, FaultRepeat::Always};

using Bytes = std::vector<std::uint8_t>;

struct FaultCase {
    FileStep Step;
    int Nth;
    int Error;
    FaultRepeat Repeat;
};

std::string Describe(const FaultCase& c) {
    return std::string(FileStepName(c.Step)) + " call " + std::to_string(c.Nth) + ", " +
           std::strerror(c.Error) + (c.Repeat == FaultRepeat::Once ? ", once" : ", always");
}

// Every step of a replace (each write of a file of `size` bytes), each error, both repeats.
// `swapped`: the new file goes in by an exchange rather than a rename.
std::vector<FaultCase> CasesFor(std::size_t size, bool swapped) {
    std::vector<FileStep> steps(ReplaceSteps.begin(), ReplaceSteps.end());
    if (swapped) {
        std::replace(steps.begin(), steps.end(), FileStep::Rename, FileStep::Exchange);
    }
    steps.push_back(ReplaceStepAfterRename);
    const int writes = static_cast<int>((size + WriteChunk - 1) / WriteChunk);
    std::vector<FaultCase> cases;
    for (const FileStep step : steps) {
        for (int nth = 1; nth <= (step == FileStep::Write ? writes : 1); ++nth) {
            for (const int error : Errors) {
                for (const FaultRepeat repeat : Repeats) {
                    cases.push_back({step, nth, error, repeat});
                }
            }
        }
    }
    return cases;
}

// How the old file is reached, and whether there is one.
enum class Scenario { ReplaceFile, ThroughLink, FirstFile, OverTheFileRead };

const char* ScenarioName(Scenario s) {
    switch (s) {
    case Scenario::ReplaceFile:
        return "replacing pass.dat";
    case Scenario::ThroughLink:
        return "replacing pass.dat through a symbolic link";
    case Scenario::FirstFile:
        return "writing the first pass.dat";
    case Scenario::OverTheFileRead:
        return "replacing pass.dat only if it is still the file read";
    }
    return "?";
}

void PrintTo(Scenario s, std::ostream* out) {
    *out << ScenarioName(s);
}

class SaveFaultSweep : public testing::TestWithParam<Scenario> {
protected:
    const std::string PasswordText = "correct horse";
    const std::array<char, MasterPasswordSize> Password = MasterPassword(PasswordText);
};

TEST_P(SaveFaultSweep, EveryFailingStepLeavesTheOldFileAndTheCallersList) {
    const Scenario scenario = GetParam();
    TPassList saved;
    for (const char* name : {"Bank", "Mail", "Shop"}) {
        ASSERT_TRUE(saved.Insert(MakeEntry(name, "", std::string("old-") + name, "kept")));
    }

    // The list as the user has it: the saved entries and some not yet saved.
    TPassList list;
    for (std::size_t i = 0; i < saved.Count(); ++i) {
        ASSERT_TRUE(list.Insert(saved.EntryAt(i)));
    }
    ASSERT_TRUE(list.Insert(MakeEntry("Zoo", "", "unsaved-1", std::string(255, 'n'))));
    ASSERT_TRUE(list.Insert(MakeEntry("alpha", "", "unsaved-2", "line\r\nbreak")));
    const std::vector<TestEntry> unsaved = EntriesOf(list);
    const std::size_t newSize = DataBlockSize * (list.Count() + 1);

    int cases = 0;
    int lost = 0;
    const bool swapped = scenario == Scenario::OverTheFileRead;
    for (const FaultCase& fault : CasesFor(newSize, swapped)) {
        SCOPED_TRACE(std::string(ScenarioName(scenario)) + ": " + Describe(fault));
        ScratchDir dir;
        const std::string target = dir.Path("pass.dat");
        const std::string path = scenario == Scenario::ThroughLink ? dir.Path("link.dat") : target;
        if (scenario != Scenario::FirstFile) {
            ASSERT_TRUE(ReplaceDataFile(target, Password, saved));
            ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        }
        if (scenario == Scenario::ThroughLink) {
            ASSERT_EQ(::symlink("pass.dat", path.c_str()), 0);
        }
        const Bytes before = ReadBytes(target);
        // A fault after the rename leaves the new file in place, and nothing else.
        std::vector<std::string> listingAfter = Listing(dir.Dir());
        if (fault.Step == ReplaceStepAfterRename && !Exists(target)) {
            listingAfter.push_back("pass.dat");
            std::sort(listingAfter.begin(), listingAfter.end());
        }

        DataFileResult result;
        {
            FileFaultPlan plan;
            plan.LimitWrites(WriteChunk);
            plan.Fail(fault.Step, fault.Error, fault.Repeat, fault.Nth);
            if (swapped) {
                struct stat info {};
                ASSERT_EQ(::stat(target.c_str(), &info), 0);
                const ExpectedFile expected{before, {info.st_dev, info.st_ino}, {}, {}};
                result = ReplaceDataFileIfUnchanged(path, Password, list, expected);
            } else {
                result = ReplaceDataFile(path, Password, list);
            }
            ASSERT_GT(plan.Failures(fault.Step), 0) << "the fault never fired";
        }
        ++cases;

        if (fault.Step == ReplaceStepAfterRename) {
            // Saved, with the failed flush told apart: a retry would change nothing.
            EXPECT_TRUE(result.IsOk()) << result.Reason.Reason;
            EXPECT_EQ(result.DirectoryFlush.Errno, fault.Error) << result.DirectoryFlush.Reason;
            EXPECT_FALSE(result.DirectoryFlush.Reason.empty());
        } else {
            EXPECT_FALSE(result.IsOk());
            EXPECT_EQ(result.Outcome, DataFileOutcome::IoFailed);
            EXPECT_EQ(result.Reason.Errno, fault.Error) << result.Reason.Reason;
            EXPECT_FALSE(result.Reason.Reason.empty());
            EXPECT_TRUE(result.DirectoryFlush.IsOk());
        }
        EXPECT_EQ(Listing(dir.Dir()), listingAfter) << "a temporary file was left";
        EXPECT_EQ(EntriesOf(list), unsaved) << "the caller's list changed";

        bool intact = false;
        if (fault.Step == ReplaceStepAfterRename) {
            // Renamed already: the new file is whole and private as the old one was.
            intact =
                ReadBack(target, PasswordText) == unsaved && ReadBytes(target).size() == newSize;
            if (scenario != Scenario::FirstFile) {
                EXPECT_EQ(ModeOf(target), 0640u);
            }
        } else if (scenario == Scenario::FirstFile) {
            intact = !Exists(target);
        } else {
            intact = ReadBytes(target) == before && ModeOf(target) == 0640u;
        }
        if (scenario == Scenario::ThroughLink) {
            intact = intact && std::filesystem::is_symlink(path);
        }
        EXPECT_TRUE(intact) << "the file was lost or torn";
        lost += intact ? 0 : 1;

        // Once the fault is gone the same list saves, and loads back whole.
        ASSERT_TRUE(ReplaceDataFile(path, Password, list));
        EXPECT_EQ(ReadBack(path, PasswordText), unsaved);
    }
    std::cout << "save fault sweep, " << ScenarioName(scenario) << ": " << cases << " cases, "
              << lost << " files lost\n";
    EXPECT_EQ(lost, 0);
    EXPECT_GE(cases, 8 * 2 * 4);
}

INSTANTIATE_TEST_SUITE_P(AllScenarios, SaveFaultSweep,
                         testing::Values(Scenario::ReplaceFile, Scenario::ThroughLink,
                                         Scenario::FirstFile, Scenario::OverTheFileRead),
                         [](const testing::TestParamInfo<Scenario>& info) {
                             switch (info.param) {
                             case Scenario::ReplaceFile:
                                 return "ReplaceFile";
                             case Scenario::ThroughLink:
                                 return "ThroughLink";
                             case Scenario::FirstFile:
                                 return "FirstFile";
                             case Scenario::OverTheFileRead:
                                 return "OverTheFileRead";
                             }
                             return "Unknown";
                         });

// The first file of a run (the welcome dialog's) goes the same way: nothing, not
// even an empty pass.dat, is left when it cannot be written.
TEST(CreateFaultSweep, NoFileIsLeftWhenTheFirstFileCannotBeWritten) {
    const std::array<char, MasterPasswordSize> password =
        MasterPassword("abc"); // padded, as the dialog pads it
    int cases = 0;
    for (const FaultCase& fault : CasesFor(DataBlockSize, false)) {
        SCOPED_TRACE(Describe(fault));
        // A first file is put in place by a rename that never replaces.
        const FileStep step =
            fault.Step == FileStep::Rename ? FileStep::RenameNoReplace : fault.Step;
        ScratchDir dir;
        DataFileResult result;
        {
            FileFaultPlan plan;
            plan.Fail(step, fault.Error, fault.Repeat, fault.Nth);
            result = CreateDataFile(dir.Path("pass.dat"), password);
            ASSERT_GT(plan.Failures(step), 0);
        }
        ++cases;
        if (fault.Step == ReplaceStepAfterRename) {
            // Renamed: the file is there and counts as made, the flush told apart.
            EXPECT_TRUE(result.IsOk());
            EXPECT_EQ(result.DirectoryFlush.Errno, fault.Error);
            EXPECT_EQ(Listing(dir.Dir()), std::vector<std::string>{"pass.dat"});
            continue;
        }
        EXPECT_EQ(result.Outcome, DataFileOutcome::IoFailed);
        EXPECT_EQ(result.Reason.Errno, fault.Error);
        EXPECT_TRUE(Listing(dir.Dir()).empty());
    }
    std::cout << "first-file fault sweep: " << cases << " cases\n";
}

} // namespace
