#pragma once
// What the window's list says while a large pass.dat fills it, so that the
// wait never looks like an empty file.

#include <cstddef>
#include <string>

// "Opening pass.dat: 100,000 accounts...", in Windows-1252.
std::string OpeningSentence(std::size_t accounts);
