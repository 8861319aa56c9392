/*
 * Changes a test's surroundings in constructors and puts them back in destructors: a temporary
 * directory, the working directory and XDG_STATE_HOME. The last two belong to the whole process,
 * so nested objects have to end in reverse order.
 */
#include "scratch_dir.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

ScratchDir::ScratchDir(const char* base) {
    if (base == nullptr) {
        base = std::getenv("TMPDIR");
    }
    // An empty TMPDIR counts as unset. mkdtemp replaces the X's in this string itself, which then
    // holds the real name.
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/wardlock-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        // Never go on with an empty name: the test would write beside the root.
        throw std::system_error(errno, std::generic_category(), "cannot make a scratch directory");
    }
    Root = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // A test may have taken its own rights away to see a save fail.
    std::filesystem::permissions(Root, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(Root, ignored);
}

WorkingDirectory::WorkingDirectory(const std::string& dir)
    : Previous(std::filesystem::current_path().string()) {
    std::filesystem::current_path(dir);
}

WorkingDirectory::~WorkingDirectory() {
    // Errors are dropped, as an exception leaving a destructor would end the test process.
    std::error_code ignored;
    std::filesystem::current_path(Previous, ignored);
}

StateHomeAt::StateHomeAt(const std::string& dir) {
    if (const char* previous = std::getenv("XDG_STATE_HOME")) {
        Previous = previous;
    }
    ::setenv("XDG_STATE_HOME", dir.c_str(), 1);
}

StateHomeAt::~StateHomeAt() {
    // A variable that was set but empty ends up unset, like one that was missing.
    if (Previous.empty()) {
        ::unsetenv("XDG_STATE_HOME");
    } else {
        ::setenv("XDG_STATE_HOME", Previous.c_str(), 1);
    }
}
