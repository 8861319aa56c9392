#pragma once
// Runs the built wardlock-cli as a user would, in a fresh directory, with
// standard input given as text and both outputs caught.

#include "data_file.h"
#include "pad_password.h"
#include "pass_list.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef WARDLOCK_CLI
#error "WARDLOCK_CLI must name the wardlock-cli binary"
#endif

class ScratchDir {
public:
    ScratchDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                              "/wardlock-cli-test-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a scratch directory";
        }
        Root = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(Root, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string Path(const std::string& name) const { return Root + "/" + name; }
    const std::string& Dir() const { return Root; }

private:
    std::string Root;
};

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline unsigned ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : ~0u;
}

// Names in `dir`, sorted: a failed command must leave no new file behind.
inline std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// An openssl-made data file of the store tests.
inline std::string Fixture(const std::string& name) {
    const char* data = std::getenv("WARDLOCK_TEST_DATA");
    return std::string(data != nullptr ? data : "tests/data") + "/store/" + name;
}

struct CliRun {
    int Exit = -1; // the exit status, or 128 + the signal that ended it
    std::string Out;
    std::string Err;
};

namespace cli_harness_detail {

inline int MemoryFile(const char* name, const std::string& content) {
    const int fd = ::memfd_create(name, 0);
    if (fd >= 0 && !content.empty()) {
        if (::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
            ADD_FAILURE() << "cannot fill " << name;
        }
        ::lseek(fd, 0, SEEK_SET);
    }
    return fd;
}

inline std::string Contents(int fd) {
    std::string text;
    ::lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

} // namespace cli_harness_detail

// Runs wardlock-cli with `args` in `dir`; `input` is all of standard input
// (never a terminal). Standard output and error are memory files, so the
// directory holds only what the tool itself writes.
inline CliRun RunTool(const std::string& dir, const std::vector<std::string>& args,
                      const std::string& input = "", mode_t umaskValue = 022) {
    using namespace cli_harness_detail;
    const int in = MemoryFile("stdin", input);
    const int out = MemoryFile("stdout", "");
    const int err = MemoryFile("stderr", "");
    CliRun run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::umask(umaskValue);
        if (::chdir(dir.c_str()) != 0) {
            ::_exit(126);
        }
        std::vector<char*> argv;
        std::string program = WARDLOCK_CLI;
        argv.push_back(program.data());
        std::vector<std::string> copies(args);
        for (std::string& arg : copies) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.Out = Contents(out);
    run.Err = Contents(err);
    ::close(in);
    ::close(out);
    ::close(err);
    return run;
}

inline TPassListEntry MakeEntry(const std::string& account, const std::string& username = "",
                                const std::string& password = "", const std::string& notes = "") {
    TPassListEntry entry;
    std::memset(entry.account, 0, sizeof entry.account);
    std::memset(entry.username, 0, sizeof entry.username);
    std::memset(entry.password, 0, sizeof entry.password);
    std::memset(entry.notes, 0, sizeof entry.notes);
    account.copy(entry.account, sizeof entry.account - 1);
    username.copy(entry.username, sizeof entry.username - 1);
    password.copy(entry.password, sizeof entry.password - 1);
    notes.copy(entry.notes, sizeof entry.notes - 1);
    return entry;
}

// The master password buffer the dialogs would hand on for `typed`.
struct MasterPassword {
    explicit MasterPassword(const std::string& typed) {
        typed.copy(Bytes, sizeof Bytes - 1);
        PadPassword(Bytes);
    }
    std::span<const char, 32> Span() const { return std::span<const char, 32>(Bytes, 32); }
    char Bytes[32] = {};
};

// A data file written by the store's own save.
inline void SaveEntries(const std::string& path, const std::string& password,
                        const std::vector<TPassListEntry>& entries) {
    TPassList list;
    for (const TPassListEntry& entry : entries) {
        list.Insert(entry);
    }
    ASSERT_TRUE(SaveData(path, MasterPassword(password).Span(), list).IsOk());
}

// "account|username|password|notes" of every entry, in account order.
inline std::vector<std::string> LoadEntries(const std::string& path, const std::string& password) {
    TPassList list;
    EXPECT_TRUE(LoadData(path, MasterPassword(password).Span(), list).IsOk());
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const TPassListEntry& e = list.EntryAt(i);
        out.push_back(std::string(FieldText(e.account)) + "|" + std::string(FieldText(e.username)) +
                      "|" + std::string(FieldText(e.password)) + "|" +
                      std::string(FieldText(e.notes)));
    }
    return out;
}
