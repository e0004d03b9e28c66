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

CivilTime civilFromFields(int year, int month, int day, int hour, int minute, int second);
// A file system time as local civil time.
CivilTime civilFromLocal(std::time_t t);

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
