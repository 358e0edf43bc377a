/*
 * Checks the conversions between date strings, dtrec records, Julian Dates and an older day count
 * that is 2400000 lower. Hours in strings and records run from 09, which is 0 h UT, to 32, which
 * is 23 h UT; hour 21 is noon, where a Julian Date is whole. Tables cover the edges of ranges,
 * rounding and refused input, and long loops then compare whole calendars day by day. The Julian
 * side is checked against a separate formula, and the older count is checked against the Julian
 * side.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "records/dates.h"

namespace {

// A row holds a date string and its Julian Date; 0.0 stands for a string that is refused.
struct strcase {
    const char* what;
    const char* text;
    double jd;
};

// A time adds its distance from hour 21: hour 32 is 11 hours later, so 11/24 is added, and hour 09
// gives half a day less. An odd digit after 10 or 12 digits is ignored, but 7, 9 or 15 digits are
// refused. Before 1800 the year adds nothing, so 17991231 gives just the day of the year, 365.
TEST(Str2jd, DateStringsToJulianDates)
{
    const strcase cases[] = {
        {"8 digits: the whole JD of the day", "19990101", 2451180.0},
        {"hour 09 is 0 h UT", "1999010109", 2451179.5},
        {"hour 32 is 23 h UT", "19990101320000", 2451180.0 + 11.0 / 24},
        {"hour 21 is noon", "1999010121", 2451180.0},
        {"hour and minute", "199901012130", 2451180.0 + 1800 / 86400.0},
        {"seconds", "19990101210059", 2451180.0 + 59 / 86400.0},
        {"11 digits read as their first 10", "19990101091", 2451179.5},
        {"13 digits read as their first 12", "1999010109301", 2451179.5 + 1800 / 86400.0},
        {"leap day of 2000", "20000229", 2451604.0},
        {"1900 Feb 29 is March 1", "19000229", 2415080.0},
        {"1900 March 1", "19000301", 2415080.0},
        {"first day of the range", "18000101", 2378497.0},
        {"last day of the range", "20991231", 2488069.0},
        {"before 1800: the day of the year", "17991231", 365.0},
        {"day 00 is the last of the previous month", "19990100", 2451179.0},
        {"month and day 0000", "19990000", 2451179.0},
        {"9 digits", "199901010", 0.0},
        {"7 digits", "1999010", 0.0},
        {"15 digits", "199901012100000", 0.0},
        {"month 13", "19991301", 0.0},
        {"day 32", "19990132", 0.0},
        {"hour 08", "1999010108", 0.0},
        {"hour 33", "1999010133", 0.0},
        {"a letter", "1999010a", 0.0},
        {"above the template: year 3000", "30000101", 0.0},
        {"above the template: minute 60", "199901012160", 0.0},
        {"empty", "", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(records::str2jd(c.text), c.jd) << c.what << ": " << c.text;
    // A null string gives the same 0.0 as a refused one.
    EXPECT_EQ(records::str2jd(nullptr), 0.0);
}

// These compare exactly, not within a few units in the last place. Hour 09 with 30 minutes and 1
// second is -12 * 3600 + 1801 = -41399 seconds, divided once. Dividing hours, minutes and seconds
// separately would round several times and could change the last bit.
TEST(Str2jd, SecondsAreSummedBeforeTheDivision)
{
    // The exact double of the integer seconds over 86400.0, added to the day number.
    EXPECT_EQ(records::str2jd("19990101093001"), 2451180 + (-12 * 3600 + 30 * 60 + 1) / 86400.0);
    // Hour 32 is 11 hours after noon, which is 39600 seconds.
    EXPECT_EQ(records::str2jd("19990101320000"), 2451180 + 39600 / 86400.0);
}

// The reverse of strcase: a Julian Date and the 14 digits it must give.
struct jdcase {
    const char* what;
    double jd;
    const char* text;
};

// Rounding to the second comes before the split into date and time. So 0.6 s before UT midnight
// stays at 32:59:59, while 0.25 s before it becomes hour 09 of the next day, also across the end
// of a month or year. A value without a date, such as the day before 1800 January 1 or a NaN,
// gives date digits of zero and the time of noon.
TEST(Jd2str, JulianDatesToFourteenDigits)
{
    const jdcase cases[] = {
        {"noon", 2451180.0, "19990101210000"},
        {"0 h UT", 2451179.5, "19990101090000"},
        {"23 h UT", 2451180.0 + 11.0 / 24, "19990101320000"},
        {"rounded to the nearest second", 2451180.0 + 59.6 / 86400, "19990101210100"},
        {"0.6 s before UT midnight", 2451180.5 - 0.6 / 86400, "19990101325959"},
        // Rounding up to UT midnight carries into the next day instead of giving hour 33.
        {"0.25 s before UT midnight", 2451180.5 - 0.25 / 86400, "19990102090000"},
        {"0.25 s before the end of the year", 2451544.5 - 0.25 / 86400, "20000101090000"},
        {"0.25 s before the end of Feb 2000", 2451604.5 - 0.25 / 86400, "20000301090000"},
        {"leap day", 2451604.0, "20000229210000"},
        {"last day of the range", 2488069.0, "20991231210000"},
        {"first day of the range", 2378497.0, "18000101210000"},
        {"1800 January 0 has no date", 2378496.0, "00000000210000"},
        {"2100 January 1", 2488070.0, "21000101210000"},
        {"2100 is a common year", 2488070.0 + 59, "21000301210000"},
        {"2101 January 1", 2488070.0 + 365, "21010101210000"},
        {"2400 is a leap year", 2597701.0, "24000229210000"},
        {"not a number", std::nan(""), "00000000210000"},
    };
    for (const auto& c : cases) {
        // Room for 14 digits and the terminating null.
        char out[15];
        records::jd2str(out, c.jd);
        EXPECT_STREQ(out, c.text) << c.what;
    }
}

// The time is 2 h 3 min 4 s after noon, so the hour is 21 + 2 = 23. The record starts as zeros and
// no expected value is zero, so a field left unset would show.
TEST(Jd2dt, AllowsANullRecordAndFillsEveryField)
{
    records::jd2dt(2451180.0, nullptr);
    records::dtrec dt{};
    records::jd2dt(2451180.0 + (3600 * 2 + 60 * 3 + 4) / 86400.0, &dt);
    EXPECT_EQ(dt.year, 1999);
    EXPECT_EQ(dt.month, 1);
    EXPECT_EQ(dt.day, 1);
    EXPECT_EQ(dt.hour, 23);
    EXPECT_EQ(dt.minute, 3);
    EXPECT_EQ(dt.second, 4);
}

// An independent day number of a Gregorian date, to check the calendar over its whole range.
int32_t gregorian(int y, int m, int d)
{
    // Integer division cuts toward zero, so (m - 14) / 12 is -1 for January and February and 0 for
    // the other months. Those two months thus count with the year before, which puts the leap day
    // at the end of the year. For 1999 January 1 the terms are 2482969 + 336 - 51 + 1 - 32075 =
    // 2451180.
    return (1461 * (y + 4800 + (m - 14) / 12)) / 4 + (367 * (m - 2 - 12 * ((m - 14) / 12))) / 12 -
           (3 * ((y + 4900 + (m - 14) / 12) / 100)) / 4 + d - 32075;
}

// Month lengths by the Gregorian rule, so 1900 and 2100 have 28 days in February and 2000 has 29.
// Entry 0 of the table is a filler that lets the month be the index; m must be 1 to 12.
int monthdays(int y, int m)
{
    static const int len[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    return m == 2 && leap ? 29 : len[m];
}

// These 1200 years are 438291 days. The checks are ASSERTs, so the first wrong date ends the test
// instead of filling the log.
TEST(Calendar, EveryDayFrom1800To2999RoundTrips)
{
    for (int y = 1800; y <= 2999; ++y) {
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= monthdays(y, m); ++d) {
                int32_t n = records::ymd2jd(y, m, d);
                ASSERT_EQ(n, gregorian(y, m, d)) << y << "-" << m << "-" << d;
                char text[32];
                std::snprintf(text, sizeof text, "%04d%02d%02d", y, m, d);
                ASSERT_EQ(records::str2jd(text), n) << text;
                records::dtrec dt{};
                records::jd2ymd(n, &dt);
                // Packing the date into one number compares three fields at once: 1999 January 2
                // is 19990102.
                ASSERT_EQ(dt.year * 10000 + dt.month * 100 + dt.day, y * 10000 + m * 100 + d) << n;
                // A whole day number means noon, so the hour must be 21 for dt2jd to lead back to
                // exactly n.
                ASSERT_EQ(dt.hour, 21);
                ASSERT_EQ(records::dt2jd(dt, nullptr), n);
            }
        }
    }
}

// jdjan0 gives the day number of January 0, the last day of the year before, so adding the day of
// the year gives the date. 1800 January 1 is 2378496 + 1. Years before 1800 give 0.
TEST(Calendar, DayNumberHelpers)
{
    EXPECT_EQ(records::ymd2jd(2000, 1, 0), 2451544);  // 1999 December 31
    EXPECT_EQ(records::ymd2jd(2000, 3, 0), 2451604);  // 2000 February 29
    // Month 0 counts as January.
    EXPECT_EQ(records::ymd2jd(2000, 0, 1), records::ymd2jd(2000, 1, 1));
    EXPECT_EQ(records::ymd2jd(1800, 1, 1), 2378497);
    EXPECT_EQ(records::jdjan0(1799), 0);
    EXPECT_EQ(records::jdjan0(1800), 2378496);
    EXPECT_EQ(records::jdjan0(1801), 2378861);
    EXPECT_EQ(records::jdjan0(1900), 2415020);
    EXPECT_EQ(records::jdjan0(1901), 2415385);
    EXPECT_EQ(records::jdjan0(2100), 2488069);
    EXPECT_EQ(records::jdjan0(2101), 2488069 + 365);

    // Both sides of each year boundary are tried. The value of jdjan0 for a year still belongs to
    // the year before: 2415385 is the last day of 1900 and 2415386 the first of 1901.
    EXPECT_EQ(records::jd2year(2378496), 0);
    EXPECT_EQ(records::jd2year(2378497), 1800);
    EXPECT_EQ(records::jd2year(2415385), 1900);
    EXPECT_EQ(records::jd2year(2415386), 1901);
    EXPECT_EQ(records::jd2year(2488069), 2099);
    EXPECT_EQ(records::jd2year(2488070), 2100);
    EXPECT_EQ(records::jd2year(2488069 + 365), 2100);
    EXPECT_EQ(records::jd2year(2488069 + 366), 2101);

    const struct {
        int year, leap;
    } leaps[] = {{1800, 0}, {1804, 1}, {1900, 0}, {1996, 1}, {1999, 0}, {2000, 1},
                 {2096, 1}, {2100, 0}, {2104, 1}, {2200, 0}, {2400, 1}};
    for (const auto& l : leaps) EXPECT_EQ(records::isleap(l.year), l.leap) << l.year;

    // The record is filled with 9 so that the zeros must have been written by jd2ymd. A day before
    // the range clears the date but still sets hour 21.
    records::dtrec dt{9, 9, 9, 9, 9, 9};
    records::jd2ymd(2378496, &dt);
    EXPECT_EQ(dt.year, 0);
    EXPECT_EQ(dt.month, 0);
    EXPECT_EQ(dt.day, 0);
    EXPECT_EQ(dt.hour, 21);
    records::jd2ymd(2378497, nullptr);
}

// The fraction is the sum of (hour - 21) / 24, minute / 1440 and second / 86400, compared exactly.
// It may be negative, as hour 09 gives -0.5 with the day number unchanged. Hour 33 gives 0.5 and
// is not carried into the next day.
TEST(Dt2jd, ThreeTermsAndTheSplit)
{
    const struct {
        records::dtrec dt;
        int32_t daynum;
        double frac;
    } cases[] = {
        {{1999, 1, 1, 21, 0, 0}, 2451180, 0.0},
        {{1999, 1, 1, 9, 0, 0}, 2451180, -0.5},
        {{1999, 1, 1, 32, 30, 15}, 2451180, 11 / 24.0 + 30 / 1440.0 + 15 / 86400.0},
        {{2000, 3, 0, 21, 0, 0}, 2451604, 0.0},
        {{1999, 12, 31, 33, 0, 0}, 2451544, 0.5},
    };
    for (const auto& c : cases) {
        records::jdsplit s{};
        double jd = records::dt2jd(c.dt, &s);
        EXPECT_EQ(s.daynum, c.daynum);
        EXPECT_EQ(s.frac, c.frac);
        EXPECT_EQ(jd, c.daynum + c.frac);
    }
}

// The second record has values that would print wider than their columns. The 14 characters and
// the null fill guarded[0] to guarded[14], so guarded[15] must still hold its 'x'.
TEST(Dtfmt, WritesFourteenDigitsAndNeverMore)
{
    char out[15];
    records::dtfmt(out, records::dtrec{1999, 1, 2, 9, 5, 7});
    EXPECT_STREQ(out, "19990102090507");
    char guarded[20];
    std::memset(guarded, 'x', sizeof guarded);
    records::dtfmt(guarded, records::dtrec{-32000, -1, -1, -1, -1, -1});
    EXPECT_EQ(std::strlen(guarded), 14u);
    EXPECT_EQ(guarded[15], 'x');
}

// The older count is the Julian day number less 2400000, so 2451180 becomes 51180. Day 0 works
// here too: 1995 June 0 is May 31.
TEST(Ymd2rjd, OlderDayCount)
{
    EXPECT_EQ(records::ymd2rjd(1995, 6, 0), 49869);
    EXPECT_EQ(records::ymd2rjd(1999, 1, 1), 51180);
    EXPECT_EQ(records::ymd2rjd(2000, 3, 1), 51605);
    EXPECT_EQ(records::ymd2rjd(2000, 2, 29), 51604);
    EXPECT_EQ(records::ymd2rjd(1901, 1, 0), 15385);
}

TEST(Rjd, OlderCountBothWays)
{
    // The edge cases of the Julian Dates, 2400000 lower.
    const struct {
        const char* what;
        records::dtrec dt;
        double rjd;
    } cases[] = {
        {"1999 January 1, noon", {1999, 1, 1, 21, 0, 0}, 51180.0},
        {"hour 09 is 0 h UT", {1999, 1, 1, 9, 0, 0}, 51179.5},
        {"hour 32 is 23 h UT", {1999, 1, 1, 32, 0, 0}, 51180.0 + 11.0 / 24},
        {"minute and second", {1999, 1, 1, 21, 30, 15}, 51180.0 + 1815 / 86400.0},
        {"leap day of 2000", {2000, 2, 29, 21, 0, 0}, 51604.0},
        {"1901 January 1", {1901, 1, 1, 21, 0, 0}, 15386.0},
        {"2099 December 31", {2099, 12, 31, 21, 0, 0}, 88069.0},
    };
    // Each row is run both ways: the record to the count, then the count back to the same date and
    // time. The time is packed like the date, so hour 32 reads 320000.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(records::dt2rjd(c.dt), c.rjd) << c.what;
        records::dtrec back{};
        records::rjd2dt(c.rjd, &back);
        EXPECT_EQ(back.year * 10000 + back.month * 100 + back.day,
                  c.dt.year * 10000 + c.dt.month * 100 + c.dt.day)
            << c.what;
        EXPECT_EQ(back.hour * 10000 + back.minute * 100 + back.second,
                  c.dt.hour * 10000 + c.dt.minute * 100 + c.dt.second)
            << c.what;
    }
    // Day 0 is the last day of the month before; month 0 counts as January.
    EXPECT_DOUBLE_EQ(records::dt2rjd(records::dtrec{2000, 3, 0, 21, 0, 0}), 51604.0);
    // 2000 January 1 is day 51545, and hour 09 lies half a day before its noon.
    EXPECT_DOUBLE_EQ(records::dt2rjd(records::dtrec{2000, 0, 1, 9, 0, 0}), 51544.5);

    // Only the direction from count to record can be tried here, since these counts need rounding
    // or lie outside 1901 to 2099. Rounding can itself leave the range: 0.25 s before the end of
    // 2099 becomes the next day, so the date is zero while the time is still 09:00:00.
    const struct {
        const char* what;
        double rjd;
        records::dtrec dt;
    } times[] = {
        {"rounded to the nearest second", 51180.0 + 59.6 / 86400, {1999, 1, 1, 21, 1, 0}},
        {"0.6 s before UT midnight", 51180.5 - 0.6 / 86400, {1999, 1, 1, 32, 59, 59}},
        {"0.25 s before UT midnight: hour 09 of the next day",
         51180.5 - 0.25 / 86400,
         {1999, 1, 2, 9, 0, 0}},
        {"0.25 s before the end of 2099: out of the range",
         88069.5 - 0.25 / 86400,
         {0, 0, 0, 9, 0, 0}},
        {"1900 December 31: out of the range", 15385.0, {0, 0, 0, 21, 0, 0}},
        {"not a number", std::nan(""), {0, 0, 0, 21, 0, 0}},
    };
    for (const auto& c : times) {
        records::dtrec back{};
        records::rjd2dt(c.rjd, &back);
        // Both records are written as 14 digits, so a failure prints two strings that can be
        // compared by eye.
        char got[15], want[15];
        records::dtfmt(got, back);
        records::dtfmt(want, c.dt);
        EXPECT_STREQ(got, want) << c.what;
    }
    // A null record is accepted; the calls only have to return.
    records::rjd2dt(51180.0, nullptr);
    records::rjd2ymd(51180, nullptr);
}

// The loop runs over day numbers and takes the expected date from jd2ymd, which the Calendar tests
// check on their own. The range is narrower than theirs because the older count has dates only
// from 1901 to 2099.
TEST(Rjd, EveryDayFrom1901To2099RoundTrips)
{
    for (int32_t n = records::ymd2jd(1901, 1, 1); n <= records::ymd2jd(2099, 12, 31); ++n) {
        records::dtrec dt{}, older{};
        records::jd2ymd(n, &dt);
        records::rjd2ymd(n - 2400000, &older);
        ASSERT_EQ(older.year * 10000 + older.month * 100 + older.day,
                  dt.year * 10000 + dt.month * 100 + dt.day)
            << n;
        ASSERT_EQ(older.hour, 21);
        ASSERT_EQ(records::ymd2rjd(dt.year, dt.month, dt.day), n - 2400000) << n;
    }
    // The first two values lie one day outside each end of the range, and the last is a full
    // Julian day number where the older count is expected. The date must come back as zeros over
    // the 9s, with hour 21.
    const int32_t outside[] = {15385, 88070, 0, -1, 2451180};
    for (int32_t n : outside) {
        records::dtrec dt{9, 9, 9, 9, 9, 9};
        records::rjd2ymd(n, &dt);
        EXPECT_EQ(dt.year + dt.month + dt.day, 0) << n;
        EXPECT_EQ(dt.hour, 21) << n;
    }
}

// Only the leading two or four characters are read; what follows them is ignored.
TEST(Digits, Dig2AndGetyear)
{
    EXPECT_EQ(records::dig2("07"), 7);
    EXPECT_EQ(records::dig2("99x"), 99);
    EXPECT_EQ(records::getyear("199912"), 1999);
    EXPECT_EQ(records::getyear("2100"), 2100);
}

}  // namespace
