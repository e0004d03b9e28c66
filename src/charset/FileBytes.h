#pragma once
// Reading a file's bytes whole (or only its head) into memory.

#include <cstddef>
#include <limits>
#include <string>

namespace dorvan::charset {

// Reads at most maxBytes bytes from the start of the file into out. False
// and error (the platform's description) when the file cannot be read.
bool readFileBytes(const std::string &path, std::string &out, std::string &error,
                   size_t maxBytes = std::numeric_limits<size_t>::max());

} // namespace dorvan::charset
