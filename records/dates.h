// Dates, Julian Dates and the time convention of the kit.
//
// A point in time is a Julian Date in a double whose whole values fall at 12:00 UT. The hours
// of a date string and of a dtrec are hours of UT + 9 counted on the UT calendar date: hour 9
// is 0 h UT, 21 is 12 h UT (the whole Julian Date), 32 is 23 h UT; valid hours are 9 to 32.
// A date string is "YYYYMMDD" followed optionally by hh, hhmm or hhmmss (8 to 14 digits); a
// missing hour counts as 21, missing minutes and seconds as 0. Written dates carry 14 digits.
// The calendar is Gregorian: 1800 and 1900 are common years, 2000 a leap year, and from 2100
// on the full Gregorian rule applies (2100 is a common year). All routines are pure.
#pragma once
#include <cstdint>

namespace records {

// A calendar date and time. month 0 reads as January; day 0 is the last day of the previous
// month; hour follows the UT + 9 convention above (the calendar stepping uses 0 to 23).
struct dtrec {
    int16_t year;
    int16_t month;
    int16_t day;
    int16_t hour;
    int16_t minute;
    int16_t second;
};

// The two parts of a Julian Date as dt2jd builds it: the day number of noon of the date and
// the fraction of a day relative to that noon.
struct jdsplit {
    int32_t daynum;
    double frac;
};

// The day number of noon of 1800 January 0 and of 1900 January 0.
constexpr int32_t JD1800 = 2378496;
constexpr int32_t JD1900 = 2415020;

// Two decimal digits at text: first * 10 + second, each its code minus '0'; nothing checked.
int dig2(const char* text);
// The four-digit year at text: dig2 of characters 1-2 * 100 + dig2 of characters 3-4.
int getyear(const char* text);

// 1 when text is a valid date string (8 to 14 digits within "29991939395959", month at most
// 12, day at most 31, an hour when present within 9 to 32), else 0. A null text gives 0.
int chkdatestr(const char* text);
// The Julian Date of a date string: ymd2jd + ((hour - 21) * 3600 + minute * 60 + second) /
// 86400.0. 0.0 when chkdatestr refuses the string (the only failure signal).
double str2jd(const char* text);

// Writes "%04d%02d%02d%02d%02d%02d" of the six fields into out (at least 15 bytes); never more
// than 14 characters and the NUL.
void dtfmt(char* out, const dtrec& dt);
// Writes the 14-digit date string of jd (through jd2dt and dtfmt) into out (15 bytes).
void jd2str(char* out, double jd);

// 1 for a leap year, else 0: divisible by 4 and after 1800 and not 1900; from 2100 on the
// Gregorian rule (divisible by 4, centuries only when divisible by 400).
int isleap(int year);
// The day number of noon of January 0 of year; 0 for years before 1800.
int32_t jdjan0(int year);
// The day number of noon UT of year, month, day: jdjan0 + days before the month + day, plus 1
// in a leap year from March on. Day 0 is the last day of the previous month; month 0 January.
int32_t ymd2jd(int year, int month, int day);
// The year of a day number; 0 for day numbers up to 2378496 (1800 January 0).
int jd2year(int32_t daynum);
// Fills year, month and day of a day number, hour 21, minute and second 0; a day number up to
// 2378496 gives year, month and day 0. dt may be null (nothing is handed back).
void jd2ymd(int32_t daynum, dtrec* dt);
// Fills all six fields of a Julian Date, rounded to the nearest second. A time that rounds up
// to the next UT midnight is written as hour 09 of the next day. dt may be null.
void jd2dt(double jd, dtrec* dt);
// The Julian Date of a dtrec: the day number as ymd2jd plus (hour - 21) / 24 + minute / 1440
// + second / 86400. split, when not null, receives both parts.
double dt2jd(const dtrec& dt, jdsplit* split);

// The day number of a Julian Date and its time of day in seconds counted from 0 h UT - 9 h
// (so that secs / 3600 is the hour of the convention), rounded to the nearest second. A time
// that rounds up to the next UT midnight counts as hour 09 of the next day. A value no date
// can have (not finite, or beyond any 16-bit year) is read as 0.0. jd2dt, rjd2dt and the
// two-digit-year module split a day count this way.
void daysec(double jd, int32_t* daynum, int32_t* secs);
// Sets the hour (s / 3600, of the convention above), minute and second of dt from the time of
// day s in seconds as daysec gives it; the date fields are left as they are.
void settime(dtrec* dt, int32_t s);

// The older day count of the bulletins, Julian Date - 2400000, for the years 1901 to 2099:
// 365 * (year - 1900) + (year - 1901) / 4 + days before the month + day + 15020, plus 1 when
// year is divisible by 4 and month >= 3.
int32_t ymd2rjd(int year, int month, int day);
// The older count of a dtrec: ymd2rjd of its date plus the fraction of dt2jd.
double dt2rjd(const dtrec& dt);
// Fills year, month and day of an older day number (year 1900 + 4 * (n - 15020) / 1461, then
// the month tables), hour 21, minute and second 0. A day number outside 1901 January 1 to
// 2099 December 31 (15386 to 88069) gives year, month and day 0. dt may be null.
void rjd2ymd(int32_t n, dtrec* dt);
// Fills all six fields of an older day count, as jd2dt does for a Julian Date. dt may be null.
void rjd2dt(double rjd, dtrec* dt);

}  // namespace records
