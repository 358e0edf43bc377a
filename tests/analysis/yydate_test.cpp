// Dates of two-digit years: the check, the day numbers, their inverses and the line parse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/yydate.h"

namespace {

// One table drives two functions: yystr2rjd must return the day number and chkyydate must agree on
// whether the text is a date. 0.0 can stand for "no date" because the accepted dates start near
// 15020, so no real result collides with it.
TEST(Yydate, DateStringsToDayNumbers)
{
    // Day numbers are Julian Dates less 2400000, and the hour field is UT + 9, running from 09 to
    // 32. Without an hour the text means noon UT: 990101 gives 51180.0. Hour 09 is 0 h UT, half a
    // day earlier, 51179.5. Hour 32 is 23 h UT, 51179.5 + 23/24, which is the 51180 + 11/24 of the
    // table.
    const struct {
        const char* what;
        const char* text;
        double rjd;
    } cases[] = {
        {"6 digits: noon of the day", "990101", 51180.0},
        {"hour 09 is 0 h UT", "99010109", 51179.5},
        {"hour, minute and second 320000", "990101320000", 51180.0 + 11.0 / 24},
        {"hour and minute", "9901012130", 51180.0 + 1800 / 86400.0},
        {"9 digits read as their first 8", "990101091", 51179.5},
        {"11 digits read as their first 10", "99010109301", 51179.5 + 1800 / 86400.0},
        {"1901 January 1", "010101", 15386.0},
        {"1999 December 31", "991231", 51544.0},
        {"leap day of a year divisible by 4", "960229", 50143.0},
        {"March 1 after it", "960301", 50144.0},
        {"1900 January 1", "000101", 15021.0},
        {"1900 has no February 29: March 1", "000229", 15080.0},
        {"1900 March 1", "000301", 15080.0},
        {"day 00 is the last of the month before", "990100", 51179.0},
        {"month and day 0000", "990000", 51179.0},
        {"7 digits", "9901010", 0.0},
        {"5 digits", "99010", 0.0},
        {"13 digits", "9901012100000", 0.0},
        {"month 13", "991301", 0.0},
        {"tens of month above 1", "992001", 0.0},
        {"day 32", "990132", 0.0},
        {"tens of day above 3", "990140", 0.0},
        {"hour 08", "99010108", 0.0},
        {"hour 33", "99010133", 0.0},
        {"minute 60", "9901012160", 0.0},
        {"second 60", "990101215960", 0.0},
        {"a letter", "99010a", 0.0},
        {"a four-digit year", "19990101", 0.0},
        {"empty", "", 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(analysis::yystr2rjd(c.text), c.rjd) << c.what << ": " << c.text;
        // The expected check result is derived from the day number, so a new row needs no second
        // expectation, but a refused text must carry exactly 0.0.
        EXPECT_EQ(analysis::chkyydate(c.text), c.rjd != 0.0 ? 1 : 0) << c.what << ": " << c.text;
    }
    // A null pointer counts as an invalid date in both functions, like the empty string.
    EXPECT_EQ(analysis::chkyydate(nullptr), 0);
    EXPECT_EQ(analysis::yystr2rjd(nullptr), 0.0);
}

// Checks yymd2rjd against its formula at hand-picked dates, then against records::jd2ymd over the
// whole range, and runs rjd2yymd back over the same days.
TEST(Yydate, DayNumbersBothWays)
{
    // The count of the formula: 365 * yy + (yy - 1) / 4 + days before + day + 15020.
    EXPECT_EQ(analysis::yymd2rjd(99, 1, 1), 365 * 99 + 24 + 0 + 1 + 15020);
    // The last + 1 is the leap day of year 4 itself: (4 - 1) / 4 is 0, so the formula does not
    // count it yet, and from March on it has to be added. This gives 16541, one more than February
    // 29 below.
    EXPECT_EQ(analysis::yymd2rjd(4, 3, 1), 365 * 4 + 0 + 59 + 1 + 15020 + 1);
    EXPECT_EQ(analysis::yymd2rjd(4, 2, 29), 16540);
    // Month 0 has the same count of days before it as January, which is why 990000 gives 51179 in
    // the string test.
    EXPECT_EQ(analysis::yymd2rjd(99, 0, 1), analysis::yymd2rjd(99, 1, 1));
    // Every day of 1900 to 1999 is its Julian Date less 2400000, and comes back.
    for (int32_t n = 15021; n <= 51544; ++n) {
        records::dtrec dt{}, yy{};
        records::jd2ymd(n + 2400000, &dt);
        // ASSERT stops at the first day that differs; with 36524 days in the loop, EXPECT could
        // print a message for every later one.
        ASSERT_EQ(analysis::yymd2rjd(dt.year - 1900, dt.month, dt.day), n) << n;
        analysis::rjd2yymd(n, &yy);
        // Packing the date as yymmdd compares three fields at once: 1999 December 31 is 991231 on
        // both sides.
        ASSERT_EQ(yy.year * 10000 + yy.month * 100 + yy.day,
                  (dt.year - 1900) * 10000 + dt.month * 100 + dt.day)
            << n;
        // A whole day number is noon UT, hour 21 in UT + 9.
        ASSERT_EQ(yy.hour, 21);
    }
    // The days just before and just after the range, zero, and a full Julian Date from which
    // 2400000 was not taken off.
    const int32_t outside[] = {15020, 51545, 0, 2451180};
    for (int32_t n : outside) {
        // Filled with nines so that the zeros expected below must have been written by rjd2yymd
        // and cannot be left over from the start.
        records::dtrec dt{9, 9, 9, 9, 9, 9};
        analysis::rjd2yymd(n, &dt);
        EXPECT_EQ(dt.year + dt.month + dt.day, 0) << n;
        EXPECT_EQ(dt.hour, 21) << n;
    }
    analysis::rjd2yymd(51180, nullptr);
}

TEST(Yydate, DayCountsWithTheirTime)
{
    // Rounding has to carry through the fields. 59.6 s after noon becomes 21:01:00, not 21:00:60,
    // and 0.25 s before UT midnight becomes hour 09 of January 2, not hour 33 of January 1. A
    // count without a date still gives hour 21 with a zero date.
    const struct {
        const char* what;
        double rjd;
        records::dtrec dt;
    } cases[] = {
        {"noon", 51180.0, {99, 1, 1, 21, 0, 0}},
        {"0 h UT", 51179.5, {99, 1, 1, 9, 0, 0}},
        {"23 h UT", 51180.0 + 11.0 / 24, {99, 1, 1, 32, 0, 0}},
        {"rounded to the nearest second", 51180.0 + 59.6 / 86400, {99, 1, 1, 21, 1, 0}},
        {"0.25 s before UT midnight: hour 09 of the next day",
         51180.5 - 0.25 / 86400,
         {99, 1, 2, 9, 0, 0}},
        {"1900 January 1", 15021.0, {0, 1, 1, 21, 0, 0}},
        {"after 1999: no date", 51545.0, {0, 0, 0, 21, 0, 0}},
        {"not a number", std::nan(""), {0, 0, 0, 21, 0, 0}},
    };
    for (const auto& c : cases) {
        records::dtrec dt{};
        analysis::rjd2yydt(c.rjd, &dt);
        // Room for 14 digits and the terminating NUL. Comparing the formatted text covers date and
        // time in one expectation and shows both in a failure.
        char got[15], want[15];
        records::dtfmt(got, dt);
        records::dtfmt(want, c.dt);
        EXPECT_STREQ(got, want) << c.what;
    }
    analysis::rjd2yydt(51180.0, nullptr);
}

TEST(Yydate, ParselineWithTwoDigitYears)
{
    // The record is checked even where the result is -1, because a failing line leaves the fields
    // read so far: three words already give the date, and a refused magnitude leaves flag '*'. The
    // reverse matters too: a bad date returns 0 with jd 0.0, so a caller has to look at jd as well
    // as the result. Magnitudes are written in tenths, 123 for 12.3.
    const struct {
        const char* what;
        std::string line;
        int result;
        double jd;
        char flag;
        double mag;
        std::string obs;
        char mark;
    } cases[] = {
        {"a good line", "CYGSS 990101 123 ABC", 0, 51180.0, ' ', 12.3, "ABC", 0},
        {"with an hour", "CYGSS 9901010930 123 ABC", 0, 51179.5 + 1800 / 86400.0, ' ', 12.3, "ABC",
         0},
        {"fainter-than, uncertain, a mark", "CYGSS 990101 <145: ABC V", 0, 51180.0, '<', 14.5,
         "ABC", 'V'},
        {"a four-digit date is no date here", "CYGSS 19990101 123 ABC", 0, 0.0, ' ', 12.3, "ABC",
         0},
        {"an invalid date is not a failure", "CYGSS 991301 123 ABC", 0, 0.0, ' ', 12.3, "ABC", 0},
        {"three words: the date is read, the line fails", "CYGSS 990101 123", -1, 51180.0, ' ', 0.0,
         "", 0},
        {"two words", "CYGSS 990101", -1, 0.0, ' ', 0.0, "", 0},
        {"a refused magnitude", "CYGSS 990101 12.3 ABC", -1, 51180.0, '*', 12.3, "", 0},
    };
    for (const auto& c : cases) {
        // Parsed from a copy so that the last expectation can compare it with the untouched
        // original and notice a parser that writes into its input.
        std::string copy = c.line;
        records::obsrec rec;
        EXPECT_EQ(analysis::yyparseline(rec, copy.c_str()), c.result) << c.what;
        EXPECT_STREQ(rec.name, "CYGSS") << c.what;
        EXPECT_DOUBLE_EQ(rec.m.jd, c.jd) << c.what;
        EXPECT_EQ(rec.m.flag, c.flag) << c.what;
        EXPECT_DOUBLE_EQ(rec.m.mag, c.mag) << c.what;
        EXPECT_EQ(std::string(rec.obs), c.obs) << c.what;
        EXPECT_EQ(rec.mark, c.mark) << c.what;
        EXPECT_EQ(copy, c.line) << c.what << ": the line is unchanged";
    }
}

}  // namespace
