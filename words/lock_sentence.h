#pragma once
// The window's sentence about a list it kept beside pass.dat when it was
// closed while locked, and pass.dat had changed meanwhile.

#include <string>

// Said at each start while `kept` is there.
std::string UnsavedCopySentence(const std::string& dataFile, const std::string& kept);
