// Date strings, calendar records and Julian Dates.
#include "records/dates.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace records {

namespace {

// Days before each month, indexed by month 0 to 12 (index 0 equals index 1).
const int16_t daysbefore[2][13] = {
    {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

// The month of each day of the year (day 0 is January 0), for common and leap years.
struct monthtable {
    int8_t month[2][367];
    monthtable()
    {
        for (int leap = 0; leap < 2; ++leap) {
            int days = leap ? 366 : 365;
            int m = 1;
            for (int d = 0; d <= days; ++d) {
                while (m < 12 && d > daysbefore[leap][m + 1]) ++m;
                month[leap][d] = static_cast<int8_t>(m);
            }
        }
    }
};
// Built on first use, so that a date conversion during another file's start-up finds it ready.
const monthtable& monthof()
{
    static const monthtable table;
    return table;
}

// Each place of a date string holds a digit not greater than this one.
const char datetemplate[] = "29991939395959";

// Leap days of the Gregorian calendar in the years 1 .. y.
int32_t gregleaps(int32_t y) { return y / 4 - y / 100 + y / 400; }

// January 0 of 2100, where the Gregorian rule takes over from the kit's own.
constexpr int32_t JD2100 = 2488069;

// The last year a dtrec holds; later years are taken as this one.
constexpr int YEARMAX = 32767;

// Days before a month, month 0 counting as January; a month out of range counts as January.
int daysbeforemonth(int year, int month)
{
    if (month < 0 || month > 12) month = 0;
    return daysbefore[0][month] + ((isleap(year) && month >= 3) ? 1 : 0);
}

}  // namespace

int dig2(const char* text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

int getyear(const char* text) { return dig2(text) * 100 + dig2(text + 2); }

int chkdatestr(const char* text)
{
    if (text == nullptr) return 0;
    size_t len = std::strlen(text);
    if (len < 8 || len > 14) return 0;
    for (size_t i = 0; i < len; ++i)
        if (text[i] < '0' || text[i] > datetemplate[i]) return 0;
    if (dig2(text + 4) > 12) return 0;
    if (dig2(text + 6) > 31) return 0;
    if (len >= 9) {
        // A ninth digit without a tenth is an incomplete hour: it fails here.
        if (len == 9) return 0;
        int hour = dig2(text + 8);
        if (hour < 9 || hour > 32) return 0;
    }
    return 1;
}

double str2jd(const char* text)
{
    if (!chkdatestr(text)) return 0.0;
    size_t len = std::strlen(text);
    int year = getyear(text);
    int month = dig2(text + 4);
    int day = dig2(text + 6);
    int hour = 21, minute = 0, second = 0;
    if (len >= 10) hour = dig2(text + 8);
    if (len >= 12) minute = dig2(text + 10);
    if (len >= 14) second = dig2(text + 12);
    int32_t secs = (hour - 21) * 3600 + minute * 60 + second;
    return ymd2jd(year, month, day) + secs / 86400.0;
}

void dtfmt(char* out, const dtrec& dt)
{
    // Fields out of their ranges may print wider; the text is cut to the 14 places of a date.
    char text[48];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", dt.year, dt.month, dt.day, dt.hour,
                  dt.minute, dt.second);
    text[14] = '\0';
    std::memcpy(out, text, 15);
}

void jd2str(char* out, double jd)
{
    dtrec dt;
    jd2dt(jd, &dt);
    dtfmt(out, dt);
}

int isleap(int year)
{
    if (year >= 2100) return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 1 : 0;
    return (year % 4 == 0 && year > 1800 && year != 1900) ? 1 : 0;
}

int32_t jdjan0(int year)
{
    if (year > YEARMAX) year = YEARMAX;
    if (year >= 2100) return JD2100 + 365 * (year - 2100) + (gregleaps(year - 1) - gregleaps(2099));
    if (year > 1900) return JD1900 + 365 * (year - 1900) + (year - 1901) / 4;
    if (year == 1900) return JD1900;
    if (year > 1800) return JD1800 + 365 * (year - 1800) + (year - 1801) / 4;
    if (year == 1800) return JD1800;
    return 0;
}

int32_t ymd2jd(int year, int month, int day)
{
    return jdjan0(year) + daysbeforemonth(year, month) + day;
}

int jd2year(int32_t n)
{
    if (n > jdjan0(YEARMAX) + 365) return YEARMAX;
    if (n > JD2100 + 365) {
        // From 2100 on the four-year cycle no longer holds: estimate by the 400-year cycle of
        // 146097 days and settle on the year whose January 0 lies just before n.
        int year = 2100 + static_cast<int>((static_cast<int64_t>(n) - JD2100 - 1) * 400 / 146097);
        while (jdjan0(year + 1) < n) ++year;
        while (year > 2100 && jdjan0(year) >= n) --year;
        return year;
    }
    if (n > 2415385) return 1900 + 4 * (n - JD1900) / 1461;
    if (n > JD1900) return 1900;
    if (n > 2378861) return 1800 + 4 * (n - JD1800) / 1461;
    if (n > JD1800) return 1800;
    return 0;
}

void jd2ymd(int32_t n, dtrec* dt)
{
    dtrec own;
    if (dt == nullptr) dt = &own;
    dt->hour = 21;
    dt->minute = 0;
    dt->second = 0;
    int year = jd2year(n);
    if (year == 0) {
        dt->year = dt->month = dt->day = 0;
        return;
    }
    int r = n - jdjan0(year);
    int leap = isleap(year);
    if (r < 0) r = 0;
    if (r > 365 + leap) r = 365 + leap;
    int month = monthof().month[leap][r];
    dt->year = static_cast<int16_t>(year);
    dt->month = static_cast<int16_t>(month);
    dt->day = static_cast<int16_t>(r - daysbefore[leap][month]);
}

void daysec(double jd, int32_t* daynum, int32_t* secs)
{
    // Out of every date's reach the value is read as 0.0, so that the conversions below stay
    // within 32-bit integers.
    if (!(jd > -1e9 && jd < 1e9)) jd = 0.0;
    int32_t n = static_cast<int32_t>(std::floor(jd + 0.5));
    int32_t s = static_cast<int32_t>(std::floor((jd - n) * 86400.0 + 75600.5));
    // Within half a second of the next UT midnight the rounding gives 33:00:00; that moment
    // is hour 09 of the next day.
    if (s >= 33 * 3600) {
        ++n;
        s -= 86400;
    }
    *daynum = n;
    *secs = s;
}

void settime(dtrec* dt, int32_t s)
{
    int hour = s / 3600;
    dt->hour = static_cast<int16_t>(hour);
    dt->minute = static_cast<int16_t>((s - 3600 * hour) / 60);
    dt->second = static_cast<int16_t>((s - 3600 * hour) % 60);
}

void jd2dt(double jd, dtrec* dt)
{
    dtrec own;
    if (dt == nullptr) dt = &own;
    int32_t n, s;
    daysec(jd, &n, &s);
    jd2ymd(n, dt);
    settime(dt, s);
}

double dt2jd(const dtrec& dt, jdsplit* split)
{
    int32_t daynum = jdjan0(dt.year) + daysbeforemonth(dt.year, dt.month) + dt.day;
    double frac = (dt.hour - 21) / 24.0 + dt.minute / 1440.0 + dt.second / 86400.0;
    if (split != nullptr) {
        split->daynum = daynum;
        split->frac = frac;
    }
    return daynum + frac;
}

int32_t ymd2rjd(int year, int month, int day)
{
    if (month < 0 || month > 12) month = 0;
    int32_t n = 365 * (year - 1900) + static_cast<int32_t>(std::floor((year - 1901) / 4.0)) +
                daysbefore[0][month] + day + 15020;
    if (year % 4 == 0 && month >= 3) ++n;
    return n;
}

namespace {

// The older day numbers of 1901 January 1 and 2099 December 31, the range of the older count.
constexpr int32_t RJDFIRST = 15386;
constexpr int32_t RJDLAST = 88069;

}  // namespace

double dt2rjd(const dtrec& dt)
{
    double frac = (dt.hour - 21) / 24.0 + dt.minute / 1440.0 + dt.second / 86400.0;
    return ymd2rjd(dt.year, dt.month, dt.day) + frac;
}

void rjd2ymd(int32_t n, dtrec* dt)
{
    dtrec own;
    if (dt == nullptr) dt = &own;
    dt->hour = 21;
    dt->minute = 0;
    dt->second = 0;
    if (n < RJDFIRST || n > RJDLAST) {
        dt->year = dt->month = dt->day = 0;
        return;
    }
    int year = 1900 + 4 * (n - 15020) / 1461;
    // Within the range every year divisible by 4 is a leap year, as ymd2rjd counts them.
    int leap = year % 4 == 0 ? 1 : 0;
    int r = n - ymd2rjd(year, 1, 0);
    int month = monthof().month[leap][r];
    dt->year = static_cast<int16_t>(year);
    dt->month = static_cast<int16_t>(month);
    dt->day = static_cast<int16_t>(r - daysbefore[leap][month]);
}

void rjd2dt(double rjd, dtrec* dt)
{
    dtrec own;
    if (dt == nullptr) dt = &own;
    int32_t n, s;
    daysec(rjd, &n, &s);
    rjd2ymd(n, dt);
    settime(dt, s);
}

}  // namespace records
