/*
 * Converts between calendar fields, civil seconds and their text. The two day-count functions are
 * inverses, and everything else is built on them: fieldsOf splits seconds for the append
 * functions, while parseDateText checks its fields and joins them through civilFromFields. File
 * system times enter through localtime_r, either directly or by way of the offsets cached in a
 * LocalTimes object, the one place here that holds state between calls.
 */
#include "DateText.h"

namespace dorvan::dircompare {

namespace {

constexpr std::int64_t kDay = 86400;

// Days from 0001-01-01 (day 0) in the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // January and February count as months of the previous year, so that a leap day falls at the
    // very end of a year.
    y -= m <= 2;
    // The bias rounds towards minus infinity: year -1 gives era -1 and yoe 399, where plain
    // division would give era 0 and a negative yoe.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // From March on, month lengths repeat as 31, 30, 31, 30, 31, which is 153 days per five
    // months. January is month 10: (1530 + 2) / 5 = 306 days precede it.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719162 days lie between 0001-01-01 and 1970-01-01; the algorithm
    // counts from 1970-01-01 less 719468 days (0000-03-01).
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468 + 719162;
}

void civilFromDays(std::int64_t z, int &year, int &month, int &day)
{
    // Moves day 0 to 0000-03-01, 306 days earlier, where the eras begin.
    z += 719468 - 719162;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last term matters on an era's final day:
    // 146096 - 100 + 4 - 1 = 145999 gives year 399, not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

struct Fields
{
    int year, month, day, hour, minute, second;
};

Fields fieldsOf(CivilTime t)
{
    // Rounds down, so that secs stays within 0 to 86399 before day 0 too: t = -1 gives day -1 and
    // 23:59:59.
    std::int64_t days = t >= 0 ? t / kDay : (t - kDay + 1) / kDay;
    std::int64_t secs = t - days * kDay;
    Fields f{};
    civilFromDays(days, f.year, f.month, f.day);
    f.hour = static_cast<int>(secs / 3600);
    f.minute = static_cast<int>(secs / 60 % 60);
    f.second = static_cast<int>(secs % 60);
    return f;
}

void appendDigits(std::string &out, int value, int width)
{
    char buffer[12];
    int n = 0;
    unsigned v = static_cast<unsigned>(value < 0 ? -value : value);
    do {
        buffer[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    // The sign is not counted in the width: -5 at width 4 becomes "-0005", which yearAt accepts.
    while (n < width)
        buffer[n++] = '0';
    if (value < 0)
        out.push_back('-');
    while (n > 0)
        out.push_back(buffer[--n]);
}

void appendDate(std::string &out, const Fields &f)
{
    appendDigits(out, f.year, 4);
    out.push_back('/');
    appendDigits(out, f.month, 2);
    out.push_back('/');
    appendDigits(out, f.day, 2);
}

void appendTime(std::string &out, const Fields &f)
{
    appendDigits(out, f.hour, 2);
    out.push_back(':');
    appendDigits(out, f.minute, 2);
    out.push_back(':');
    appendDigits(out, f.second, 2);
}

// Reads 1 to maxDigits digits at text[i].
bool number(std::string_view text, size_t &i, size_t maxDigits, int &value)
{
    // A digit beyond maxDigits stays unread, so the caller's next separator or end check rejects
    // it.
    size_t start = i;
    value = 0;
    while (i < text.size() && i - start < maxDigits && text[i] >= '0' && text[i] <= '9')
        value = value * 10 + (text[i++] - '0');
    return i > start;
}

bool expect(std::string_view text, size_t &i, char c)
{
    if (i >= text.size() || text[i] != c)
        return false;
    ++i;
    return true;
}

// The year as the writer writes it: an optional "-", then at least four
// digits (zero-padded); up to eleven, past any year a file time reaches.
bool yearAt(std::string_view text, size_t &i, std::int64_t &year)
{
    bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    size_t start = i;
    year = 0;
    // With eleven digits the seconds still fit 64 bits: 99999999999 years are about 3.2e18
    // seconds.
    while (i < text.size() && i - start < 11 && text[i] >= '0' && text[i] <= '9')
        year = year * 10 + (text[i++] - '0');
    if (negative)
        year = -year;
    return i - start >= 4;
}

int daysInMonth(std::int64_t year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

} // namespace

// Checks no ranges; parseDateText does so beforehand. A second of 60 simply carries into the next
// minute.
CivilTime civilFromFields(std::int64_t year, int month, int day, int hour, int minute, int second)
{
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * kDay +
           hour * 3600 + minute * 60 + second;
}

CivilTime civilFromLocal(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return civilFromFields(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                           tm.tm_sec);
}

CivilTime LocalTimes::civil(std::time_t t)
{
    // Far outside the years of any file, the C library's conversion is
    // taken as it is (and the quarter's end cannot overflow).
    constexpr std::int64_t kFar = std::int64_t{1} << 50;
    const std::int64_t v = t;
    if (v < -kFar || v > kFar)
        return civilFromLocal(t);
    const std::int64_t quarter = v >= 0 ? v / kQuarter : (v - kQuarter + 1) / kQuarter;
    // The unsigned cast keeps the index in 0 to 63 for times before 1970 (quarter -1 takes slot
    // 63). Quarters 64 apart, 16 hours, share a slot and replace each other.
    Slot &slot = m_slots[static_cast<std::uint64_t>(quarter) % 64];
    if (!slot.known || slot.quarter != quarter) {
        const std::time_t first = static_cast<std::time_t>(quarter * kQuarter);
        const std::time_t last = first + static_cast<std::time_t>(kQuarter - 1);
        // The shift holds both the epoch distance and the zone: nine hours ahead of UTC it is
        // 62135596800 + 32400.
        const CivilTime shift = civilFromLocal(first) - first;
        slot = {quarter, shift, true, civilFromLocal(last) - last == shift};
    }
    return slot.steady ? v + slot.shift : civilFromLocal(t);
}

void appendDateText(std::string &out, CivilTime t)
{
    Fields f = fieldsOf(t);
    appendDate(out, f);
    if (f.hour == 0 && f.minute == 0 && f.second == 0)
        return;
    out.push_back(' ');
    appendTime(out, f);
}

std::string DateText(CivilTime t)
{
    std::string out;
    appendDateText(out, t);
    return out;
}

std::string shortDateText(CivilTime t)
{
    std::string out;
    appendDate(out, fieldsOf(t));
    return out;
}

std::string timeText(CivilTime t)
{
    std::string out;
    appendTime(out, fieldsOf(t));
    return out;
}

// Each reader moves i on only as the chain succeeds, and t is written only once the whole text has
// passed.
bool parseDateText(std::string_view text, CivilTime &t)
{
    size_t i = 0;
    int month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int64_t year = 0;
    if (!yearAt(text, i, year) || !expect(text, i, '/') || !number(text, i, 2, month) ||
        !expect(text, i, '/') || !number(text, i, 2, day))
        return false;
    if (i < text.size()) {
        if (!expect(text, i, ' ') || !number(text, i, 2, hour) || !expect(text, i, ':') ||
            !number(text, i, 2, minute) || !expect(text, i, ':') || !number(text, i, 2, second) ||
            i != text.size())
            return false;
    }
    // The month is checked before daysInMonth, which uses it as an array index.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    t = civilFromFields(year, month, day, hour, minute, second);
    return true;
}

} // namespace dorvan::dircompare
