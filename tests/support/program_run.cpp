#include "program_run.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int MemoryFile(const char* name, const std::string& content) {
    const int fd = ::memfd_create(name, 0);
    if (fd >= 0 && !content.empty()) {
        if (::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
            ADD_FAILURE() << "cannot fill " << name;
        }
        ::lseek(fd, 0, SEEK_SET);
    }
    return fd;
}

std::string Contents(int fd) {
    std::string text;
    ::lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

} // namespace

ProgramRun RunProgram(const std::string& program, const std::string& dir,
                      const std::vector<std::string>& args, const std::string& input,
                      mode_t umaskValue) {
    const int in = MemoryFile("stdin", input);
    const int out = MemoryFile("stdout", "");
    const int err = MemoryFile("stderr", "");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::umask(umaskValue);
        if (::chdir(dir.c_str()) != 0) {
            ::_exit(126);
        }
        std::vector<std::string> copies(args);
        std::string name = program;
        std::vector<char*> argv{name.data()};
        for (std::string& arg : copies) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ProgramRun run;
    run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.Out = Contents(out);
    run.Err = Contents(err);
    ::close(in);
    ::close(out);
    ::close(err);
    return run;
}
