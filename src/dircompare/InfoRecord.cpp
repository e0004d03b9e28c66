/*
 * Cuts a record line into views that point into the caller's text, so they last only as long as it
 * does, and converts a size field with overflow ruled out.
 */
#include "InfoRecord.h"

namespace dorvan::dircompare {

bool splitInfoRecord(std::string_view line, InfoRecord &record)
{
    size_t sizeComma = line.rfind(',');
    // A comma at index 0 would make sizeComma - 1 wrap round to npos.
    if (sizeComma == std::string_view::npos || sizeComma == 0)
        return false;
    size_t dateComma = line.rfind(',', sizeComma - 1);
    if (dateComma == std::string_view::npos)
        return false;
    // Set before the later checks, so a false return can leave record partly filled.
    record.sizeText = line.substr(sizeComma + 1);
    record.dateText = line.substr(dateComma + 1, sizeComma - dateComma - 1);
    std::string_view rest = line.substr(0, dateComma);
    size_t firstComma = rest.find(',');
    if (firstComma == std::string_view::npos)
        return false;
    if (rest.find(',', firstComma + 1) == std::string_view::npos) {
        record.relativeDir = rest.substr(0, firstComma);
        record.name = rest.substr(firstComma + 1);
        return true;
    }
    // "/a,b/,c,d.txt" gives "/a,b/" and "c,d.txt".
    size_t lastSlash = rest.rfind('/');
    if (lastSlash == std::string_view::npos || lastSlash + 1 >= rest.size() ||
        rest[lastSlash + 1] != ',')
        return false;
    record.relativeDir = rest.substr(0, lastSlash + 1);
    record.name = rest.substr(lastSlash + 2);
    return true;
}

bool parseSize(std::string_view text, long long &size)
{
    // Eighteen nines still fit in 64 bits, so the loop cannot overflow.
    if (text.empty() || text.size() > 18)
        return false;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    size = v;
    return true;
}

} // namespace dorvan::dircompare
