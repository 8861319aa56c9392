#pragma once
// Runs the built wardlock-cli as a user would, in a fresh directory, with
// standard input given as text and both outputs caught.

#include "data_file.h"
#include "pass_list.h"
#include "scratch_dir.h"
#include "test_entries.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef WARDLOCK_CLI
#error "WARDLOCK_CLI must name the wardlock-cli binary"
#endif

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

// "account|username|password|notes" of every entry, in account order.
inline std::vector<std::string> LoadEntries(const std::string& path, const std::string& password) {
    TPassList list;
    EXPECT_TRUE(LoadData(path, MasterPassword(password), list).IsOk());
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const TPassListEntry& e = list.EntryAt(i);
        out.push_back(std::string(FieldText(e.account)) + "|" + std::string(FieldText(e.username)) +
                      "|" + std::string(FieldText(e.password)) + "|" +
                      std::string(FieldText(e.notes)));
    }
    return out;
}
