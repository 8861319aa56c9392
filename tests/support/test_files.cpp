/*
 * Builds paths under one test data root and moves whole files between disk and memory. FixturePath
 * and GoldenText both go through TestDataPath, so a single environment variable redirects them
 * together. Streams are opened in binary mode so that the bytes compared are the bytes stored. A
 * read that cannot open its file gives an empty value, which GoldenText alone turns into a test
 * failure.
 */
#include "test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

std::string TestDataPath(const std::string& relative) {
    // Without the variable the root is relative, so the tests must then run from the directory
    // that holds tests/data.
    const char* root = std::getenv("WARDLOCK_TEST_DATA");
    return std::string(root != nullptr ? root : "tests/data") + "/" + relative;
}

std::string FixturePath(const std::string& name) {
    return TestDataPath("store/" + name);
}

std::string GoldenText(const std::string& relative) {
    const std::string text = ReadText(TestDataPath(relative));
    if (text.empty()) {
        ADD_FAILURE() << "no expected output in " << TestDataPath(relative);
    }
    return text;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) {
    // With an error_code, a failed lookup gives false instead of throwing.
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

unsigned ModeOf(const std::string& path) {
    struct stat info {};
    // Drops the file type and keeps the set-id and sticky bits: 0100600 gives 0600.
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : ~0u;
}

std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}
