// Dates of two-digit years, for report files that write the year as YY (19YY).
//
// A date string is "YYMMDD" followed optionally by hh, hhmm or hhmmss (6 to 12 digits), each
// digit not greater than the one of "991939395959" at its place; the hours follow the UT + 9
// convention of the four-digit dates (9 is 0 h UT, 21 noon, 32 is 23 h UT), a missing hour
// counts as 21, missing minutes and seconds as 0. Day numbers count as Julian Date - 2400000
// from 1900 January 0 (15020); year 00 is 1900, a common year.
#pragma once
#include <cstdint>

#include "records/dates.h"
#include "records/obsrec.h"

namespace analysis {

// 1 when text is a valid two-digit-year date string (6 to 12 digits within the template,
// month at most 12, day at most 31, an hour when present within 9 to 32), else 0. Seven
// digits fail: the hour is incomplete. A null text gives 0.
int chkyydate(const char* text);
// The day number of noon of yy (0 to 99), month and day: 365 * yy + (yy - 1) / 4 + days
// before the month + day + 15020, plus 1 when yy is divisible by 4 and month >= 3; year 00
// counts from 15020 without a leap day. Day 0 is the last day of the month before, month 0
// counts as January.
int32_t yymd2rjd(int yy, int month, int day);
// The day number of a date string with the fraction of its time: yymd2rjd + ((hour - 21) *
// 3600 + minute * 60 + second) / 86400.0. 0.0 when chkyydate refuses the string.
double yystr2rjd(const char* text);
// Fills year (two digits), month and day of a day number, hour 21, minute and second 0. A day
// number outside 00 January 1 to 99 December 31 (15021 to 51544) gives year, month and day
// 0. dt may be null.
void rjd2yymd(int32_t n, records::dtrec* dt);
// Fills all six fields of a day count with its time, rounded to the nearest second as jd2dt
// does. dt may be null.
void rjd2yydt(double rjd, records::dtrec* dt);

// parseline for std lines whose date word has a two-digit year: m.jd receives yystr2rjd of
// the date word (0.0 for a date the check refuses, not a failure); everything else as
// parseline.
int yyparseline(records::obsrec& rec, const char* line);

}  // namespace analysis
