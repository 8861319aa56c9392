/*
 * Ties a directory to the lifetime of an object: the constructor creates it under TMPDIR or /tmp,
 * Path makes full names for the free functions, and the destructor deletes the tree. ReadText and
 * WriteText do not report a file that fails to open, so a test notices it only by comparing
 * content.
 */
#pragma once
// A fresh directory per test, removed with everything in it afterwards, and the
// small file helpers that tests around it need.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class ScratchDir {
public:
    ScratchDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/wardlock-test-XXXXXX";
        // mkdtemp writes the unique name over the six X in place, hence the writable buffer.
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "cannot make a scratch directory";
        Root = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        // A test may have taken the owner's rights away, and without them the entries could not be
        // deleted. Errors go to a code because a destructor must not throw.
        std::filesystem::permissions(Root, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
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

inline std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Names in `dir`, sorted: what a test compares to find stray temporary files.
inline std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline unsigned ModeOf(const std::string& path) {
    struct stat info {};
    // ~0u has bits outside 07777, so it never equals a real mode.
    if (::stat(path.c_str(), &info) != 0)
        return ~0u;
    return info.st_mode & 07777;
}

// The iterator's own descriptor is counted too, so only a comparison of two counts is meaningful.
inline std::size_t OpenDescriptorCount() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                      std::filesystem::directory_iterator()));
}
