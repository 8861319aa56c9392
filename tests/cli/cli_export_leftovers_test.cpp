// An export is written whole beside its file and renamed in: one killed
// mid-save (stopped as it flushes, then sent SIGKILL) leaves the old file, or
// none, and a private temporary that the next export to that folder, or the
// next command on a data file there, removes and names.

#include "cli_harness.h"
#include "other_user.h"
#include "stop_at_flush.h"

#include <gmock/gmock.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

using ::testing::HasSubstr;

namespace {

constexpr std::string_view ExportMark = ".export-";

// The names in `dir` that hold an export's temporary mark.
std::vector<std::string> Temporaries(const std::string& dir) {
    std::vector<std::string> found;
    for (const std::string& name : Listing(dir)) {
        if (name.find(ExportMark) != std::string::npos) {
            found.push_back(name);
        }
    }
    return found;
}

class CliExportLeftovers : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<TPassListEntry> entries;
        for (int i = 0; i < 2000; ++i) {
            entries.push_back(
                MakeEntry("Account-" + std::to_string(i), "user", "secret-" + std::to_string(i)));
        }
        SaveEntries(Dir.Path("pass.dat"), "Sesame", entries);
        std::filesystem::create_directory(Dir.Path("out"));
    }

    // An export to `output` killed once all of it is in its temporary file.
    void KillExport(const std::vector<std::string>& options) {
        std::vector<std::string> args{"export", "--format", "csv"};
        args.insert(args.end(), options.begin(), options.end());
        StopAtFlush stop{std::string(ExportMark)};
        RunningProgram program(WARDLOCK_CLI, Dir.Dir(), args, "Sesame\n");
        int status = 0;
        ASSERT_EQ(::waitpid(program.Pid(), &status, WUNTRACED), program.Pid());
        ASSERT_TRUE(WIFSTOPPED(status)) << "the export ended before its flush: " << status;
        ASSERT_EQ(::kill(program.Pid(), SIGKILL), 0);
        EXPECT_EQ(program.Finish().Exit, 128 + SIGKILL);
    }

    ScratchDir Dir;
};

TEST_F(CliExportLeftovers, AKilledExportLeavesOnlyATemporaryThatTheNextRunRemoves) {
    const std::string whole = RunTool(Dir.Dir(), {"export", "--format", "csv"}, "Sesame\n").Out;
    ASSERT_THAT(whole, HasSubstr("secret-1999"));
    const struct {
        const char* Name;
        std::string Folder;            // where the export goes, beside pass.dat or not
        bool Replaces;                 // over an old file, with --force
        std::vector<std::string> Next; // the run that finds the temporary
    } cases[] = {
        {"a new file, then another export",
         "out",
         false,
         {"export", "--format", "csv", "-o", "out/other.csv"}},
        {"a replaced file, then another export",
         "out",
         true,
         {"export", "--format", "xml", "-o", "out/x.xml"}},
        {"a new file beside pass.dat, then list", ".", false, {"list"}},
        {"a replaced file beside pass.dat, then check", ".", true, {"check"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string output = c.Folder + "/out.csv";
        const std::string folder = Dir.Path(c.Folder);
        std::filesystem::remove(Dir.Path(output));
        if (c.Replaces) {
            WriteText(Dir.Path(output), "old\n");
        }
        std::vector<std::string> options{"-o", output};
        if (c.Replaces) {
            options.push_back("--force");
        }
        KillExport(options);

        // The file as it was, and the whole export in a private temporary.
        if (c.Replaces) {
            EXPECT_EQ(ReadText(Dir.Path(output)), "old\n");
        } else {
            EXPECT_FALSE(Exists(Dir.Path(output)));
        }
        const std::vector<std::string> left = Temporaries(folder);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_THAT(left[0], ::testing::StartsWith(".out.csv.export-"));
        EXPECT_EQ(ModeOf(folder + "/" + left[0]), 0600u);
        EXPECT_EQ(ReadText(folder + "/" + left[0]), whole);

        const CliRun next = RunTool(Dir.Dir(), c.Next, "Sesame\n");
        EXPECT_EQ(next.Exit, 0) << next.Err;
        EXPECT_EQ(next.Err, "wardlock-cli: removed " + c.Folder + "/" + left[0] +
                                ", left behind by an export that did not finish\n");
        EXPECT_TRUE(Temporaries(folder).empty());
    }
}

// Only this user's leftovers of a process that is gone, regular files of the
// pattern, are removed; the data file's folder is looked at before the
// password is even asked for.
TEST_F(CliExportLeftovers, WhatIsNotAStaleExportOfThisUserStays) {
    const std::string gone = std::to_string(GoneProcess());
    const std::string live = std::to_string(::getpid());
    const std::vector<std::string> kept = {
        ".out.csv.export-" + live + "-0-1f",  // its export may still be writing
        ".out.csv.export-" + gone + "-0-xyz", // not of the pattern
        "out.csv.export-" + gone + "-0-1f",   // not hidden: none of ours
        ".out.csv.tmp-" + gone + "-0-1f",     // a replace's, for another file
    };
    for (const std::string& name : kept) {
        WriteText(Dir.Path(name), "kept\n");
    }
    const std::string link = ".link.csv.export-" + gone + "-0-1f";
    ASSERT_EQ(::symlink("pass.dat", Dir.Path(link).c_str()), 0);
    const std::string theirs = ".theirs.csv.export-" + gone + "-0-1f";
    WriteText(Dir.Path(theirs), "theirs\n");
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(Dir.Path(theirs).c_str(), OtherUid, OtherUid), 0);
    }
    const std::string stale = ".stale.csv.export-" + gone + "-3-a0";
    WriteText(Dir.Path(stale), "plain\n");

    const CliRun run = RunTool(Dir.Dir(), {"list"}, "Wrong\n");
    EXPECT_EQ(run.Exit, 1);
    EXPECT_THAT(run.Err, HasSubstr("wardlock-cli: removed ./" + stale +
                                   ", left behind by an export that did not finish\n"));
    EXPECT_THAT(run.Err, HasSubstr("wrong master password"));
    EXPECT_FALSE(Exists(Dir.Path(stale)));
    for (const std::string& name : kept) {
        EXPECT_TRUE(Exists(Dir.Path(name))) << name;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(Dir.Path(link)));
    EXPECT_EQ(Exists(Dir.Path(theirs)), root) << "another user's file is theirs to remove";
}

} // namespace
