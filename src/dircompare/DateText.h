#pragma once
// Modification times as the directory compare holds and shows them: a local
// date-time to the second, without a time zone, counted as seconds from
// 0001-01-01 00:00:00 of the proleptic calendar ("civil seconds"). Times are
// compared and shifted as such values, so a clock change of the local zone
// never moves a time that was written as text.
//
// The text form is "yyyy/mm/dd hh:mm:ss" (24-hour, zero-padded), or only
// "yyyy/mm/dd" when the time is exactly 00:00:00.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace dorvan::dircompare {

using CivilTime = std::int64_t;

CivilTime civilFromFields(std::int64_t year, int month, int day, int hour, int minute, int second);
// A file system time as local civil time.
CivilTime civilFromLocal(std::time_t t);

// civilFromLocal for the many times of one walk, without asking the C
// library (slow, and behind one lock for every thread) for each of them.
// The shift from a time to its civil time changes only where the zone
// changes its offset (or at a leap second); it is found once per quarter
// hour of file times and kept when both ends of the quarter agree. This
// takes no zone to change its offset twice within fifteen minutes; a
// quarter whose ends differ is converted time by time. One object belongs
// to one thread and one job (a zone changed between jobs is seen).
class LocalTimes
{
public:
    CivilTime civil(std::time_t t);

private:
    static constexpr std::int64_t kQuarter = 900;
    struct Slot
    {
        std::int64_t quarter = 0;
        CivilTime shift = 0;
        bool known = false;
        bool steady = false; // one shift holds for the whole quarter
    };
    Slot m_slots[64];
};

// Appends the date-time text of a civil time.
void appendDateText(std::string &out, CivilTime t);
std::string DateText(CivilTime t);
// "yyyy/mm/dd" and "hh:mm:ss" of a civil time, for the report header.
std::string shortDateText(CivilTime t);
std::string timeText(CivilTime t);

// Reads "y/m/d" or "y/m/d h:m:s" (one or two digits for all but the year,
// which has four or more and may be negative, as the writer writes years
// outside 1-9999); false when the text is not such a date-time.
bool parseDateText(std::string_view text, CivilTime &t);

} // namespace dorvan::dircompare
