// For tests: a program that stops itself (SIGSTOP) when it flushes a file
// whose name holds WARDLOCK_SHIM_STOP_AT_FLUSH, so that a test can kill it
// there, with all of the file written and nothing renamed yet; put in place
// with LD_PRELOAD (see stop_at_flush.h).

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool NamesMarkedFile(int fd) {
    const char* mark = std::getenv("WARDLOCK_SHIM_STOP_AT_FLUSH");
    if (mark == nullptr || *mark == '\0') {
        return false;
    }
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char name[4096];
    const ssize_t length = ::readlink(link, name, sizeof name - 1);
    if (length < 0) {
        return false;
    }
    name[length] = '\0';
    return std::strstr(name, mark) != nullptr;
}

} // namespace

extern "C" int fsync(int fd) {
    if (NamesMarkedFile(fd)) {
        ::raise(SIGSTOP);
    }
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}
