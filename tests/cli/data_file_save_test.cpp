// The commands' save of pass.dat: a failure fails the command; a save whose
// directory could not be flushed is done, with a warning on standard error.

#include "data_file_access.h"

#include "data_file_at_path.h"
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

namespace {

// What the code under test writes to standard error, in a file meanwhile.
class StandardErrorCapture {
public:
    explicit StandardErrorCapture(std::string path) : Path(std::move(path)) {
        std::fflush(stderr);
        Saved = ::dup(STDERR_FILENO);
        const int fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~StandardErrorCapture() { Restore(); }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    std::string Text() {
        Restore();
        return ReadText(Path);
    }

private:
    void Restore() {
        if (Saved >= 0) {
            ::dup2(Saved, STDERR_FILENO);
            ::close(Saved);
            Saved = -1;
        }
    }
    std::string Path;
    int Saved = -1;
};

struct SaveCase {
    FileStep Step;
    int Exit;
    std::string Error;  // the command's error line
    std::string Stderr; // printed meanwhile
    bool NewFile;       // the new list is in the file
};

TEST(CliSave, AFailureFailsTheCommandAndAnUnflushedDirectoryOnlyWarns) {
    ScratchDir dir;
    const std::string path = dir.Path("pass.dat");
    const SaveCase cases[] = {
        {FileStep::Write, ExitFailed,
         path + " could not be saved: writing " + dir.Dir() + "/.pass.dat.tmp-", "", false},
        {FileStep::SyncDirectory, ExitOk, "",
         "wardlock-cli: " + path +
             " was saved, but its directory could not be flushed to disk: Input/output error; "
             "the change may not survive a power cut\n",
         true},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(FileStepName(c.Step));
        SaveEntries(path, "Sesame", {MakeEntry("old")});
        TPassList list;
        ASSERT_TRUE(list.Insert(MakeEntry("new")));
        CommandOutcome saved;
        std::string printed;
        {
            // Opened for an update, as import and passwd open it.
            OpenedDataFile file;
            file.Session.SetFilePath(path);
            ASSERT_TRUE(file.Session.Begin().IsOk());
            StandardErrorCapture capture(dir.Path("stderr.txt"));
            FileFaultPlan plan;
            plan.Fail(c.Step, EIO);
            saved = ReplaceOpened(path, file, MasterPassword("Sesame"), list);
            printed = capture.Text();
        }
        EXPECT_EQ(saved.Exit, c.Exit);
        EXPECT_EQ(saved.Error.substr(0, c.Error.size()), c.Error);
        EXPECT_EQ(printed, c.Stderr);
        TPassList reloaded;
        ASSERT_TRUE(LoadFileIntoList(path, MasterPassword("Sesame"), reloaded));
        ASSERT_EQ(reloaded.Count(), 1u);
        EXPECT_EQ(std::string(reloaded.EntryAt(0).account), c.NewFile ? "new" : "old");
    }
}

} // namespace
