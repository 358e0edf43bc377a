// Dates of two-digit years: the check, the day numbers and their inverses, and the parse of a
// std line that converts its date this way.
#include "analysis/yydate.h"

#include <cstring>
#include <string>

namespace analysis {

namespace {

// Each place of a date string holds a digit not greater than this one.
const char yytemplate[] = "991939395959";

// The day numbers of 00 January 1 and 99 December 31.
constexpr int32_t YYFIRST = 15021;
constexpr int32_t YYLAST = 51544;

// The day count is the Julian Date less this.
constexpr int32_t RJDBASE = 2400000;

}  // namespace

int chkyydate(const char* text)
{
    if (text == nullptr) return 0;
    size_t len = std::strlen(text);
    if (len < 6 || len > 12) return 0;
    for (size_t i = 0; i < len; ++i)
        if (text[i] < '0' || text[i] > yytemplate[i]) return 0;
    if (records::dig2(text + 2) > 12) return 0;
    if (records::dig2(text + 4) > 31) return 0;
    if (len >= 7) {
        // A seventh digit without an eighth is an incomplete hour: it fails here.
        if (len == 7) return 0;
        int hour = records::dig2(text + 6);
        if (hour < 9 || hour > 32) return 0;
    }
    return 1;
}

int32_t yymd2rjd(int yy, int month, int day)
{
    // Over 1900 to 1999 the count is that of ymd2jd, 2400000 lower: January 0 of 19YY is
    // 15020 + 365 * yy + (yy - 1) / 4 from 1901 on and 15020 in 1900, and 1900 has no
    // February 29 (a 29th of February 1900 is March 1).
    return records::ymd2jd(1900 + yy, month, day) - RJDBASE;
}

double yystr2rjd(const char* text)
{
    if (!chkyydate(text)) return 0.0;
    size_t len = std::strlen(text);
    int hour = 21, minute = 0, second = 0;
    if (len >= 8) hour = records::dig2(text + 6);
    if (len >= 10) minute = records::dig2(text + 8);
    if (len >= 12) second = records::dig2(text + 10);
    int32_t secs = (hour - 21) * 3600 + minute * 60 + second;
    return yymd2rjd(records::dig2(text), records::dig2(text + 2), records::dig2(text + 4)) +
           secs / 86400.0;
}

void rjd2yymd(int32_t n, records::dtrec* dt)
{
    records::dtrec own;
    if (dt == nullptr) dt = &own;
    if (n < YYFIRST || n > YYLAST) {
        records::jd2ymd(0, dt);  // year, month and day 0, hour 21
        return;
    }
    records::jd2ymd(n + RJDBASE, dt);
    dt->year = static_cast<int16_t>(dt->year - 1900);
}

void rjd2yydt(double rjd, records::dtrec* dt)
{
    records::dtrec own;
    if (dt == nullptr) dt = &own;
    int32_t n, s;
    records::daysec(rjd, &n, &s);
    rjd2yymd(n, dt);
    records::settime(dt, s);
}

int yyparseline(records::obsrec& rec, const char* line)
{
    int result = records::parseline(rec, line);
    // parseline converts the date word once a blank follows it; the two-digit-year count
    // replaces its Julian Date there.
    const char* date = std::strchr(line, ' ');
    if (date == nullptr) return result;
    ++date;
    const char* end = std::strchr(date, ' ');
    if (end == nullptr) return result;
    rec.m.jd = yystr2rjd(std::string(date, end).c_str());
    return result;
}

}  // namespace analysis
