/*
 * Stops the process with a message when a check fails, and moves whole files in and out of one
 * temporary directory. The first call that needs the directory creates it, and paths, listing and
 * clearing share it until normal exit. Reads and writes loop over short transfers and treat a
 * failed one as a failed check.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

void FuzzCheckFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    // Abort skips static destructors, so the scratch files stay on disk after a failed check.
    std::abort();
}

namespace {

std::string MakeScratchDir() {
    const char* base = std::getenv("TMPDIR");
    std::string root = base != nullptr && *base != '\0' ? base : "/tmp";
    struct stat info {};
    // A non-empty TMPDIR wins; shared memory is tried only without one, and /tmp is the fallback.
    if ((base == nullptr || *base == '\0') && ::stat("/dev/shm", &info) == 0 &&
        S_ISDIR(info.st_mode) && ::access("/dev/shm", W_OK) == 0) {
        root = "/dev/shm";
    }
    std::string pattern = root + "/wardlock-fuzz-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so pattern must be writable and then holds
    // the real path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}

struct ScratchDir {
    std::string Path = MakeScratchDir();
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
};

} // namespace

const std::string& FuzzScratchDir() {
    static const ScratchDir dir;
    return dir.Path;
}

std::string FuzzScratchPath(const std::string& name) {
    return FuzzScratchDir() + "/" + name;
}

void FuzzWriteFile(const std::string& path, std::span<const std::uint8_t> data) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(fd >= 0);
    std::size_t done = 0;
    while (done < data.size()) {
        // write may accept fewer bytes than asked, so the next round resumes at done.
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        FUZZ_CHECK(n > 0);
        done += static_cast<std::size_t>(n);
    }
    FUZZ_CHECK(::close(fd) == 0);
}

std::vector<std::uint8_t> FuzzReadFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        FUZZ_CHECK(n >= 0);
        if (n == 0) {
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

std::vector<std::string> FuzzScratchListing() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FuzzScratchDir())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void FuzzClearScratch() {
    for (const auto& entry : std::filesystem::directory_iterator(FuzzScratchDir())) {
        // Not recursive: a non-empty subdirectory would make this throw.
        std::filesystem::remove(entry.path());
    }
}
