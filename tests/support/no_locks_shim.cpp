// For tests: a file system without locks under a real program, put in place
// with LD_PRELOAD (see no_locks.h). WARDLOCK_SHIM_FLOCK names the errno that
// every flock then fails with, as a network file system without lock support
// fails it; WARDLOCK_SHIM_LEASE the errno of every lease (F_SETLEASE), which a
// network file system cannot give either.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdarg>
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
    {"EINVAL", EINVAL},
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

namespace {

using Fcntl = int (*)(int, int, ...);

int FailLeaseOrCall(const char* real, int fd, int command, void* argument) {
    if (const int error = ErrorIn("WARDLOCK_SHIM_LEASE"); error != 0 && command == F_SETLEASE) {
        errno = error;
        return -1;
    }
    return reinterpret_cast<Fcntl>(::dlsym(RTLD_NEXT, real))(fd, command, argument);
}

} // namespace

// Every argument of fcntl fits in a pointer: it is passed on as one.
extern "C" int fcntl(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    return FailLeaseOrCall("fcntl", fd, command, argument);
}

extern "C" int fcntl64(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    return FailLeaseOrCall("fcntl64", fd, command, argument);
}
