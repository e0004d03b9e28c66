#pragma once
// Finding a text in a ReportFile, line by line from a position forwards or
// backwards, wrapping round at the end. The text is given in UTF-8 and
// looked for in the file's code; a match begins on a character boundary
// (a double-byte character's second byte never starts one). Case-blind:
// ASCII letters and the full-width Latin and Greek letters of code page 932
// match either case. Lines are read in runs of a few thousand, so a search
// through a large report holds no more than one run.

#include "ReportFile.h"

#include <cstddef>
#include <optional>
#include <string>

namespace dorvan::view {

struct Match
{
    size_t line = 0;
    size_t byte = 0;   // offset in the line
    size_t length = 0; // bytes
};

struct FindRequest
{
    std::string text; // UTF-8
    bool caseBlind = false;
    bool forward = true;
};

// The first match after (forward) or before (backward) the position
// (line, byte), wrapping round the file once; nullopt when there is none.
std::optional<Match> find(ReportFile &file, const FindRequest &request, size_t line, size_t byte);

// Folds a text of the code for a case-blind compare, in place (lengths
// are kept, so offsets of the folded text are those of the text).
void foldCase(std::string &text, TextCode code);

// The offset of the first match of needle in hay at or after from that
// begins on a character boundary; npos when none.
size_t findInLine(std::string_view hay, std::string_view needle, TextCode code, size_t from);

} // namespace dorvan::view
