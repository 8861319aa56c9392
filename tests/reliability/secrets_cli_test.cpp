// wardlock-cli keeps its secrets: a planted master password never appears in
// anything it prints or leaves on disk, an entry's password only where printing
// it is the command's job (show, export), a typed wrong password and the
// passwords of refused import rows never; pass.ini is never touched; the files
// it makes are 0600 even under umask 000.

#include "data_file.h"
#include "pass_list.h"

#include "program_run.h"
#include "scratch_dir.h"
#include "test_entries.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef WARDLOCK_CLI
#error "WARDLOCK_CLI must name the wardlock-cli binary"
#endif

namespace {

const std::string Master = "MasterPlant-7x";
const std::string NewMaster = "MasterPlant2-5k";
const std::string EntrySecret = "EntryPlant-9q";
const std::string ImportSecret = "ImportPlant-3z";
const std::string WrongTyped = "WrongPlant-1a";
const std::string RefusedRowSecret = "RowPlant-4r";

const std::string CsvHeader = "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\r\n";

bool Holds(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

class CliSecrets : public testing::Test {
protected:
    void SetUp() override {
        TPassList list;
        ASSERT_TRUE(list.Insert(MakeEntry("Mail", "alice", EntrySecret, "plain notes")));
        ASSERT_TRUE(list.Insert(MakeEntry("Bank", "alice", "bank-pw", "plain notes")));
        ASSERT_TRUE(ReplaceDataFile(Work.Path("pass.dat"), MasterPassword(Master), list));
        WriteText(Inputs.Path("good.csv"),
                  CsvHeader + "\"\",\"Shop\",\"bob\",\"" + ImportSecret + "\",\"\",\"\"\r\n");
        WriteText(Inputs.Path("bad-name.csv"),
                  CsvHeader + "\"\",\"_bad\",\"bob\",\"" + RefusedRowSecret + "\",\"\",\"\"\r\n");
        WriteText(Inputs.Path("too-long.csv"), CsvHeader + "\"\",\"Long\",\"bob\",\"" +
                                                   RefusedRowSecret + std::string(40, 'x') +
                                                   "\",\"\",\"\"\r\n");
    }

    // Runs a command under umask 000; `allowed` may appear on standard output.
    ProgramRun Run(const std::vector<std::string>& args, const std::string& input,
                   const std::vector<std::string>& allowed = {}) {
        ProgramRun run = RunProgram(WARDLOCK_CLI, Work.Dir(), args, input, 0);
        std::vector<std::string> never = {Master,           NewMaster,   WrongTyped,
                                          RefusedRowSecret, EntrySecret, ImportSecret};
        for (const std::string& secret : never) {
            const bool mayShow = std::find(allowed.begin(), allowed.end(), secret) != allowed.end();
            if (!mayShow) {
                EXPECT_FALSE(Holds(run.Out, secret)) << "standard output shows " << secret;
            }
            EXPECT_FALSE(Holds(run.Err, secret)) << "standard error shows " << secret;
        }
        return run;
    }

    ScratchDir Work;
    ScratchDir Inputs;
};

TEST_F(CliSecrets, NoCommandPrintsOrLeavesASecretItWasNotAskedFor) {
    const std::string m = Master + "\n";
    struct Step {
        std::vector<std::string> Args;
        std::string Input;
        int Exit;
        std::vector<std::string> Allowed;
    };
    const std::vector<Step> steps = {
        {{"list"}, m, 0, {}},
        {{"check"}, m, 0, {}},
        {{"show", "Mail"}, m, 0, {EntrySecret}}, // its job
        {{"show", "Nobody"}, m, 1, {}},
        {{"export", "--format", "csv"}, m, 0, {EntrySecret}}, // its job
        {{"export", "--format", "xml"}, m, 0, {EntrySecret}},
        {{"export", "--format", "csv", "-o", "out.csv"}, m, 0, {}},
        {{"export", "--format", "xml", "-o", "out.xml"}, m, 0, {}},
        {{"list"}, WrongTyped + "\n", 1, {}},
        {{"import", "--format", "csv", Inputs.Path("bad-name.csv")}, m, 1, {}},
        {{"import", "--format", "csv", Inputs.Path("too-long.csv")}, m, 1, {}},
        {{"import", "--format", "csv", Inputs.Path("good.csv")}, m, 0, {}},
        {{"passwd"}, m + NewMaster + "\n" + NewMaster + "x\n", 1, {}}, // the two differ
        {{"passwd"}, m + NewMaster + "\n" + NewMaster + "\n", 0, {}},
        {{"list"}, Master + "\n", 1, {}}, // the old one no longer opens it
        {{"show", "Shop"}, NewMaster + "\n", 0, {ImportSecret}},
    };
    for (const Step& step : steps) {
        std::string line;
        for (const std::string& arg : step.Args) {
            line += arg + " ";
        }
        SCOPED_TRACE(line);
        const ProgramRun run = Run(step.Args, step.Input, step.Allowed);
        EXPECT_EQ(run.Exit, step.Exit) << run.Err;
        if (step.Exit != 0) { // one line that says why
            EXPECT_TRUE(!run.Err.empty() && run.Err.find('\n') == run.Err.size() - 1) << run.Err;
        }
    }

    // What it leaves: the sealed file, and the two exports it was asked for,
    // private although the umask would have let anyone read them. No pass.ini.
    EXPECT_EQ(Listing(Work.Dir()), (std::vector<std::string>{"out.csv", "out.xml", "pass.dat"}));
    EXPECT_EQ(ModeOf(Work.Path("out.csv")), 0600u);
    EXPECT_EQ(ModeOf(Work.Path("out.xml")), 0600u);
    EXPECT_EQ(ModeOf(Work.Path("pass.dat")), 0600u);
    const std::string sealed = ReadText(Work.Path("pass.dat"));
    for (const std::string& secret : {Master, NewMaster, EntrySecret, ImportSecret}) {
        EXPECT_FALSE(Holds(sealed, secret)) << "pass.dat holds " << secret << " in the clear";
    }
    for (const char* name : {"out.csv", "out.xml"}) {
        const std::string exported = ReadText(Work.Path(name));
        EXPECT_TRUE(Holds(exported, EntrySecret)) << name; // what an export is for
        EXPECT_FALSE(Holds(exported, Master)) << name;
    }
}

} // namespace
