#include "CharsetReader.h"

namespace dorvan::charset {

ReadResult ReadInCharset(std::string &, const settings::CompareOptions &, jobs::RunServices &,
                         std::vector<std::string> &)
{
    // Standard mode only until the converter joins.
    return {};
}

} // namespace dorvan::charset
