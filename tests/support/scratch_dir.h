#pragma once
// A fresh directory per test, removed with everything in it afterwards.

#include <gtest/gtest.h>

#include <string>

class ScratchDir {
public:
    // `base`: where to make it; by default $TMPDIR, else /tmp. Tests that hand
    // the directory to another user pass "/tmp", which every user can reach.
    // Throws when no directory can be made: the test then fails.
    explicit ScratchDir(const char* base = nullptr);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string Path(const std::string& name) const { return Root + "/" + name; }
    const std::string& Dir() const { return Root; }

private:
    std::string Root;
};

// Makes `dir` the working directory, and the one before it again at the end.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& dir);
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::string Previous;
};

// Points XDG_STATE_HOME (where the programs keep versions of their data
// files) at `dir` while alive, and back at the run's scratch folder after.
class StateHomeAt {
public:
    explicit StateHomeAt(const std::string& dir);
    ~StateHomeAt();
    StateHomeAt(const StateHomeAt&) = delete;
    StateHomeAt& operator=(const StateHomeAt&) = delete;

private:
    std::string Previous;
};

// A test with its own fresh directory.
class ScratchDirTest : public testing::Test {
protected:
    std::string PathIn(const std::string& name) const { return Scratch.Path(name); }

    ScratchDir Scratch;
    const std::string Directory = Scratch.Dir();
};

// A test that runs inside its own fresh directory, so that the program's
// default file names ("pass.dat", "pass.ini") land there.
class InScratchDirTest : public ScratchDirTest {
private:
    WorkingDirectory Inside{Directory};
};
