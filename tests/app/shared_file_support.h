#pragma once
// What the tests of one pass.dat shared by the window and other programs
// start from: plain entries, the two settings files, wardlock-cli or another
// window as the other program, and the usual opening.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "my_app.h"
#include "preloaded_shim.h"
#include "program_run.h"
#include "window_constants.h"

#ifndef WARDLOCK_CLI
#error "WARDLOCK_CLI must name the wardlock-cli binary"
#endif

inline TestEntry Named(const std::string& account) {
    return {account, "u", "p", ""};
}

inline const char* const AutoSaveOff = "[settings]\nconfirmRemove=1\nautoSave=0\n";
inline const char* const AutoSaveOn = "[settings]\nconfirmRemove=1\nautoSave=1\n";

// wardlock-cli in the working directory, a process of its own.
inline ProgramRun Cli(const std::vector<std::string>& args, const std::string& input) {
    return RunProgram(WARDLOCK_CLI, ".", args, input);
}

// wardlock-cli passwd from "master" to "fresh-2".
inline void PasswdElsewhere() {
    const ProgramRun run = Cli({"passwd"}, "master\nfresh-2\nfresh-2\n");
    ASSERT_EQ(run.Exit, 0) << run.Err;
}

// Another window on the working directory, a process of its own: this test
// program run again there with only `test`, whose body is PlayOtherWindow.
// Finish waits for it to end.
class OtherWindow {
public:
    explicit OtherWindow(const std::string& test) : Program(Start(test)) {}

    // Success when the other window's run exited 0; otherwise what it wrote.
    ::testing::AssertionResult Finish() {
        const ProgramRun run = Program->Finish();
        if (run.Exit == 0) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the other window exited " << run.Exit << "\n"
                                             << run.Out << run.Err;
    }

    // What marks the process as the other window: in any other run its test
    // is skipped.
    static constexpr const char* Variable = "WARDLOCK_OTHER_WINDOW";

private:
    static std::unique_ptr<RunningProgram> Start(const std::string& test) {
        const ScopedVariable started(Variable, "1"); // for the child alone
        return std::make_unique<RunningProgram>("/proc/self/exe",
                                                std::filesystem::current_path().string(),
                                                std::vector<std::string>{"--gtest_filter=" + test});
    }

    std::unique_ptr<RunningProgram> Program;
};

// The body of the other window's test: skipped unless an OtherWindow started
// it (`startedBy` names the test that does). Its user opens pass.dat with
// "master" and takes the steps `steps` queues; the program runs to its end,
// and `afterwards` looks at what the user saw.
inline void PlayOtherWindow(const char* startedBy, const std::function<void(UserDriver&)>& steps,
                            const std::function<void(const UserDriver&)>& afterwards = {}) {
    if (std::getenv(OtherWindow::Variable) == nullptr) {
        GTEST_SKIP() << "run by " << startedBy;
    }
    // Generous: the other window runs beside the first on a busy machine.
    UserDriver user(60000);
    EnterPassword(user, "master");
    steps(user);
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    if (afterwards) {
        afterwards(user);
    }
}

// pass.dat holding "one" under "master" with the 100 bytes of a partial block
// behind it, Auto-Save off; the user opens it and answers the box that tells
// of the damage (kept in `boxes`). Returns the damaged file's bytes.
inline std::vector<std::uint8_t> OpenDamaged(UserDriver& user,
                                             std::vector<TSeenMessageBox>& boxes) {
    WriteDataFile("master", {Named("one")});
    std::vector<std::uint8_t> damaged = ReadBytes("pass.dat");
    damaged.insert(damaged.end(), 100, 0x5A);
    WriteBytes("pass.dat", damaged);
    WriteText("pass.ini", AutoSaveOff);
    EnterPassword(user, "master");
    Answer(user, IDOK, boxes);
    return damaged;
}

// The copies of a damaged pass.dat kept in the working directory, sorted.
inline std::vector<std::string> DamagedCopies() {
    std::vector<std::string> copies;
    for (const auto& item : std::filesystem::directory_iterator(".")) {
        const std::string name = item.path().filename().string();
        if (name.starts_with("pass.dat.damaged-")) {
            copies.push_back(name);
        }
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

// pass.dat holding "one" under "master", Auto-Save off; the user opens it
// and adds "mine".
inline void OpenAndAddMine(UserDriver& user) {
    OpenAsUser(user, {Named("one")}, AutoSaveOff);
    AddOrEdit(user, IDC_ADD, Named("mine"));
}
