// wardlock-cli merge when a step of the file system fails: a copy goes only
// after the merged file is saved, and one that stays is told.

#include "commands.h"

#include "scratch_dir.h"
#include "test_entries.h"
#include "test_files.h"
#include "testing/file_faults.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr char Copy[] = "pass.sync-conflict-20270103-161319-UNRTABE.dat";

// RunMerge on the data file `path` with `input` as the passwords' input, its
// output into `out`.
CommandOutcome Merge(const std::string& path, const std::string& input, const std::string& out) {
    CliArguments arguments;
    arguments.Command = CliCommand::Merge;
    arguments.File = path;
    int in[2];
    if (::pipe(in) != 0 ||
        ::write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
        return CommandOutcome::Failed("no pipe");
    }
    ::close(in[1]);
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    PasswordInput passwords(in[0]);
    CommandOutcome outcome = RunMerge({arguments, passwords, outFd});
    ::close(outFd);
    ::close(in[0]);
    return outcome;
}

struct FaultCase {
    FileStep Step;
    std::string Error;             // the beginning of the command's error line
    std::vector<TestEntry> InFile; // pass.dat afterwards
    std::string Out;               // standard output
};

TEST(CliMergeFaults, ACopyGoesOnlyAfterTheSaveAndOneThatStaysIsTold) {
    ScratchDir dir;
    const std::string path = dir.Path("pass.dat");
    const std::string copy = dir.Path(Copy);
    const FaultCase cases[] = {
        {FileStep::Write,
         path + " could not be saved: writing " + dir.Dir() + "/.pass.dat.tmp-",
         {{"Mail"}},
         ""},
        {FileStep::RemoveFile,
         path + " was saved, but \"" + copy + "\" could not be removed: Permission denied",
         {{"Mail"}, {"Shop"}},
         "\"" + copy + "\" was merged into " + path + " and kept. No earlier version of " + path +
             " is known to compare the two with, so every entry of both is kept. The copy added "
             "1 account.\n"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(FileStepName(c.Step));
        SaveEntries(path, "Sesame", {MakeEntry("Mail")});
        SaveEntries(copy, "Sesame", {MakeEntry("Shop")});
        const std::vector<std::uint8_t> copyBytes = ReadBytes(copy);
        CommandOutcome merged;
        {
            FileFaultPlan plan;
            // Every removal fails: the save's own clean-up of the file it displaced, too.
            plan.Fail(c.Step, c.Step == FileStep::RemoveFile ? EACCES : ENOSPC,
                      FaultRepeat::Always);
            merged = Merge(path, "Sesame\n", dir.Path("out.txt"));
            EXPECT_GT(plan.Failures(c.Step), 0);
        }
        EXPECT_EQ(merged.Exit, ExitFailed);
        EXPECT_EQ(merged.Error.substr(0, c.Error.size()), c.Error);
        EXPECT_EQ(ReadBack(path, "Sesame"), c.InFile);
        EXPECT_EQ(ReadBytes(copy), copyBytes);
        EXPECT_EQ(ReadText(dir.Path("out.txt")), c.Out);
        std::remove(dir.Path("out.txt").c_str());
    }
}

} // namespace
