// The same sweep for pass.ini: each step of each of the two writes that
// storing the options makes (one per key) fails once and for good. Every
// write replaces the whole file or nothing, so the file is always the old one
// or the old one with some of the keys written, never torn; other sections
// and keys survive; no temporary file stays. A fault that never lifts leaves
// the old file byte for byte.

#include "profile_text.h"
#include "settings.h"
#include "testing/file_faults.h"

#include "scratch_dir.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::size_t WriteChunk = 16; // several writes per file
constexpr std::array<int, 4> Errors = {ENOSPC, EIO, EACCES, EROFS};
constexpr std::array<FaultRepeat, 2> Repeats = {FaultRepeat::Once, FaultRepeat::Always};

// A file a user has edited by hand: CR LF line ends, a foreign section, a comment.
const std::string OldIni = "; mine\r\n[window]\r\nx=10\r\n[settings]\r\nconfirmRemove=1\r\n"
                           "autoSave=0\r\n[recent]\r\nfile=C:\\pass.dat\r\n";

std::string Edit(const std::string& text, const char* key, const char* value) {
    const std::optional<std::string> edited = EditProfile(text, "settings", key, value);
    EXPECT_TRUE(edited.has_value());
    return edited.value_or("");
}

const char* Name(FaultRepeat repeat) {
    return repeat == FaultRepeat::Once ? "once" : "always";
}

TEST(SettingsFaultSweep, StoringTheOptionsNeverTearsPassIni) {
    const Options changed{false, true}; // both keys change, so both writes happen
    const std::string confirmDone = Edit(OldIni, "confirmRemove", "0");
    const std::string autoDone = Edit(OldIni, "autoSave", "1");
    const std::string bothDone = Edit(confirmDone, "autoSave", "1");
    const std::set<std::string> whole = {OldIni, confirmDone, autoDone, bothDone};

    std::vector<FileStep> steps(ReplaceSteps.begin(), ReplaceSteps.end());
    steps.push_back(ReplaceStepAfterRename);
    const int callsPerStep = 2; // one replace per key
    const int writes = static_cast<int>(2 * ((OldIni.size() + 8 + WriteChunk - 1) / WriteChunk));

    int cases = 0;
    int lost = 0;
    for (const FileStep step : steps) {
        for (int nth = 1; nth <= (step == FileStep::Write ? writes : callsPerStep); ++nth) {
            for (const int error : Errors) {
                for (const FaultRepeat repeat : Repeats) {
                    SCOPED_TRACE(std::string(FileStepName(step)) + " call " + std::to_string(nth) +
                                 ", " + std::strerror(error) + ", " + Name(repeat));
                    ScratchDir dir;
                    const std::string ini = dir.Path("pass.ini");
                    WriteText(ini, OldIni);
                    Status status;
                    int fired = 0;
                    {
                        FileFaultPlan plan;
                        plan.LimitWrites(WriteChunk);
                        plan.Fail(step, error, repeat, nth);
                        status = WriteOptions(ini, changed);
                        fired = plan.Failures(step);
                    }
                    if (fired == 0) { // past the last write of this file
                        EXPECT_TRUE(status);
                        continue;
                    }
                    ++cases;
                    EXPECT_FALSE(status);
                    EXPECT_EQ(status.Errno, error) << status.Reason;
                    EXPECT_EQ(Listing(dir.Dir()), std::vector<std::string>{"pass.ini"});

                    const std::string after = ReadText(ini);
                    bool intact = whole.count(after) == 1;
                    // A fault that never lifts, before any rename, changes nothing.
                    if (repeat == FaultRepeat::Always && nth == 1 &&
                        step != ReplaceStepAfterRename) {
                        intact = intact && after == OldIni;
                    }
                    EXPECT_TRUE(intact) << "pass.ini is now:\n" << after;
                    lost += intact ? 0 : 1;
                }
            }
        }
    }
    std::cout << "settings fault sweep: " << cases << " cases, " << lost << " files lost\n";
    EXPECT_EQ(lost, 0);
    EXPECT_GE(cases, 8 * 2 * 4);
}

// Making the default file at the first start: when it cannot be made, the
// defaults apply and nothing is left behind.
TEST(SettingsFaultSweep, DefaultFileThatCannotBeMadeLeavesNothing) {
    int cases = 0;
    for (const FileStep step : ReplaceSteps) {
        for (const int error : Errors) {
            SCOPED_TRACE(std::string(FileStepName(step)) + ", " + std::strerror(error));
            ScratchDir dir;
            OptionsRead read;
            {
                FileFaultPlan plan;
                plan.Fail(step, error, FaultRepeat::Always);
                read = ReadOptions(dir.Path("pass.ini"));
                ASSERT_GT(plan.Failures(step), 0);
            }
            ++cases;
            EXPECT_TRUE(read.Value.ConfirmRemove);
            EXPECT_FALSE(read.Value.AutoSave);
            EXPECT_EQ(read.File.Errno, error);
            EXPECT_TRUE(Listing(dir.Dir()).empty());
        }
    }
    std::cout << "default settings file fault sweep: " << cases << " cases\n";
}

} // namespace
