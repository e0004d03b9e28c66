#pragma once
// Reading a file's bytes whole, its head, or the bytes its code is judged
// on.

#include <cstddef>
#include <functional>
#include <limits>
#include <string>

namespace dorvan::charset {

// Reads at most maxBytes bytes from the start of the file into out. False
// and error (the platform's description) when the file cannot be read.
bool readFileBytes(const std::string &path, std::string &out, std::string &error,
                   size_t maxBytes = std::numeric_limits<size_t>::max());

// Reads the bytes of an open file that JudgeCode needs into judged: the
// first kJudgeBytes bytes, or, when the first 10,000 are plain ASCII, the
// kJudgeBytes bytes from the first telling byte further on (the file is
// read on in blocks until one turns up; nothing else is kept). The file's
// own first kJudgeBytes bytes go to head. Reads with pread: the offset of
// fd is left where it was. keepGoing, when given, is called after each
// block read on past the head (a window lets its events run there); when it
// returns false the search ends at once with judged holding the head.
bool readJudgedBytes(int fd, std::string &head, std::string &judged, std::string &error,
                     const std::function<bool()> &keepGoing = {});
// The same for a path; only the judged bytes are kept.
bool readJudgedBytes(const std::string &path, std::string &judged, std::string &error);

} // namespace dorvan::charset
