// For tests: a file system without locks under a real program, put in place
// with LD_PRELOAD (see no_locks.h). WARDLOCK_SHIM_FLOCK names the errno that
// every flock then fails with, as a network file system without lock support
// fails it.

#include <dlfcn.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

struct NamedError {
    const char* Name;
    int Error;
};

constexpr NamedError Errors[] = {
    {"ENOLCK", ENOLCK},
    {"EOPNOTSUPP", EOPNOTSUPP},
};

// The errno the variable names; 0 when it is unset or names none of the table.
int ErrorIn(const char* variable) {
    const char* name = std::getenv(variable);
    for (const NamedError& known : Errors) {
        if (name != nullptr && std::strcmp(name, known.Name) == 0) {
            return known.Error;
        }
    }
    return 0;
}

} // namespace

extern "C" int flock(int fd, int operation) {
    if (const int error = ErrorIn("WARDLOCK_SHIM_FLOCK"); error != 0) {
        errno = error;
        return -1;
    }
    using Flock = int (*)(int, int);
    static const auto real = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    return real(fd, operation);
}
