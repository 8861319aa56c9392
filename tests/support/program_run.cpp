/*
 * Starts a program in a forked child whose standard streams are memory files, then waits for it
 * and reads back what it wrote. As the outputs are not pipes, the program cannot block on a full
 * one, and nobody has to read while it runs. Finish reaps the child and closes the files, so
 * ErrSoFar is of use only before it.
 */
#include "program_run.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

// The position is shared with the child through dup2, so it is set back to the start; otherwise
// the program would find its input already at the end.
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

// Read at offsets: the program shares the file's position and still writes.
std::string ContentsSoFar(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

} // namespace

RunningProgram::RunningProgram(const std::string& program, const std::string& dir,
                               const std::vector<std::string>& args, const std::string& input,
                               mode_t umaskValue)
    : In(MemoryFile("stdin", input)), Out(MemoryFile("stdout", "")), Err(MemoryFile("stderr", "")) {
    Child = ::fork();
    if (Child == 0) {
        ::dup2(In, 0);
        ::dup2(Out, 1);
        ::dup2(Err, 2);
        ::umask(umaskValue);
        // Exit 126 tells a directory that could not be entered from a program that could not be
        // executed, which gives 127.
        if (::chdir(dir.c_str()) != 0) {
            ::_exit(126);
        }
        ExecProgram(program, args);
    }
}

void ExecProgram(const std::string& program, const std::vector<std::string>& args) {
    // execv takes pointers to writable characters; these strings own them and must not be moved
    // once argv points into them.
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

RunningProgram::~RunningProgram() {
    if (Child > 0) {
        Finish();
    }
}

std::string RunningProgram::ErrSoFar() const {
    return ContentsSoFar(Err);
}

ProgramRun RunningProgram::Finish() {
    ProgramRun run;
    // Nothing to wait for: fork failed or Finish already ran. The result keeps its defaults, with
    // Exit -1.
    if (Child <= 0) {
        return run;
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(Child, &status, 0, &usage);
    Child = -1;
    run.PeakMemoryKiB = usage.ru_maxrss;
    // A program killed by SIGKILL (9) gives 137.
    run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.Out = Contents(Out);
    run.Err = Contents(Err);
    ::close(In);
    ::close(Out);
    ::close(Err);
    return run;
}

ProgramRun RunProgram(const std::string& program, const std::string& dir,
                      const std::vector<std::string>& args, const std::string& input,
                      mode_t umaskValue) {
    return RunningProgram(program, dir, args, input, umaskValue).Finish();
}

pid_t GoneProcess() {
    pid_t gone = 4194304; // the largest pid_max there is
    // Signal 0 only asks whether the process exists. A refusal such as EPERM means that it does,
    // so ESRCH alone counts as free.
    while (gone > 1 && (::kill(gone, 0) == 0 || errno != ESRCH)) {
        --gone;
    }
    return gone;
}
