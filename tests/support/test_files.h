#pragma once
// Whole files for tests: read and written in one call, with no error
// reporting beyond what the comparisons that follow show.

#include <cstdint>
#include <string>
#include <vector>

// tests/data/<relative>: fixtures and expected outputs.
std::string TestDataPath(const std::string& relative);

// tests/data/store/<name>: data files sealed by the openssl tool
// (tests/store/make_fixtures.sh).
std::string FixturePath(const std::string& name);

// An expected output kept as a file under tests/data, to compare byte for
// byte. A missing or empty file fails the test that asks for it.
std::string GoldenText(const std::string& relative);

std::string ReadText(const std::string& path); // "" when missing
void WriteText(const std::string& path, const std::string& text);
std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

bool Exists(const std::string& path);     // through a symbolic link
unsigned ModeOf(const std::string& path); // the permission bits, ~0u when missing

// Names in `dir`, sorted: what a test compares to find stray temporary files.
std::vector<std::string> Listing(const std::string& dir);
