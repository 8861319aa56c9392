#pragma once
// Shared pieces of the end-to-end tests: a fresh working directory per test,
// data files made with the store (independently of the window; ReadBack in
// test_entries.h reads them back), and the user's usual steps.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "test_entries.h"
#include "test_files.h"
#include "user_driver.h"

// Runs each test in a fresh temporary directory, the one where the program
// finds pass.dat and pass.ini, with the account list empty and no unsaved
// change, as at the start of a run.
class AppTest : public InScratchDirTest {
public:
    // Between two runs in one test: what a new process would start with. Also
    // for window tests that need a directory of another kind.
    static void FreshRun();

protected:
    void SetUp() override { FreshRun(); }
    void TearDown() override { FreshRun(); }
};

// Writes pass.dat sealed under `password` (padded like the dialogs pad it).
void WriteDataFile(const std::string& password, const std::vector<TestEntry>& entries);
// Entries named like "acct000", "acct001" ... with a user name and a password each.
std::vector<TestEntry> NumberedEntries(int count);
std::vector<std::string> AccountNames(const std::vector<TestEntry>& entries);
// True when `password` opens pass.dat.
bool PasswordOpens(const std::string& password);

// Queued steps for the usual dialogs.
void EnterPassword(UserDriver& user, const std::string& password);
// The usual opening: pass.dat holding `entries` under "master", pass.ini
// holding `settings` when given, and the user's first step opens the file.
void OpenAsUser(UserDriver& user, const std::vector<TestEntry>& entries,
                const char* settings = nullptr);
// From the main window: clicks Add (or Edit, with `button`) and fills the
// Add/Edit dialog with `entry`; OK unless `cancel`.
void AddOrEdit(UserDriver& user, int button, const TestEntry& entry, bool cancel = false);
// Answers the next message box and keeps what it showed.
void Answer(UserDriver& user, int result, std::vector<TSeenMessageBox>& seen);
// Lets the program run with no input until `holds` is true, for at most a
// deadline that a busy machine meets; returns whether it became true.
bool PauseUntil(WindowView& window, const std::function<bool()>& holds);
