/*
 * Checks the calendar steps on dtrec with tables of a start, a step and the expected result. Each
 * row is copied, stepped in place and compared in all six fields. The rows fix the convention that
 * the last day of a month is written as day 0 of the next month, so January 31 appears as February
 * 0. They also fix that a carry drops the remainder and that February 1900 has 29 days here,
 * unlike in the Gregorian calendar.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "records/calstep.h"

using records::adddays;
using records::DTDAY;
using records::DTHOUR;
using records::DTMINUTE;
using records::DTMONTH;
using records::dtrec;
using records::DTSECOND;
using records::DTYEAR;

namespace {

// One row serves both tables: the dtceil rows use unit and n, the others call step with n. The
// step functions therefore need the same signature, a record changed in place and a count.
struct stepcase {
    const char* what;
    dtrec from;
    void (*step)(dtrec&, int);
    int unit;  // for dtceil; -1 when step is used
    int n;
    dtrec to;
};

// Fills the step column of the dtceil rows, whose loop does not call it.
void ceilstep(dtrec&, int) {}

// Compares the fields as written, so January 31 and February 0 count as different although they
// name the same day. That is what lets the tables check the day 0 form.
bool same(const dtrec& a, const dtrec& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
}

std::string show(const dtrec& d)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d-%d-%d %d:%d:%d", d.year, d.month, d.day, d.hour, d.minute,
                  d.second);
    return buf;
}

// The result lies strictly after the start: 12:34:55 with a step of 5 s gives 12:35:00. Fields
// below the unit are cleared, the day to 0 and the month to 1. Months count from 1, so a step of 3
// stops at 1, 4, 7 and 10, and May goes to July. Near the end of a month a day step goes to its
// end: January 27 with 5 days gives February 0, not January 30.
TEST(Dtceil, NextMultipleOfTheUnit)
{
    // clang-format off
    const stepcase cases[] = {
        {"10 s", {1999, 5, 10, 12, 34, 56}, ceilstep, DTSECOND, 10, {1999, 5, 10, 12, 35, 0}},
        {"15 min", {1999, 5, 10, 12, 34, 56}, ceilstep, DTMINUTE, 15, {1999, 5, 10, 12, 45, 0}},
        {"6 h", {1999, 5, 10, 12, 34, 56}, ceilstep, DTHOUR, 6, {1999, 5, 10, 18, 0, 0}},
        {"a multiple moves on", {1999, 5, 10, 12, 34, 55}, ceilstep, DTSECOND, 5,
         {1999, 5, 10, 12, 35, 0}},
        {"6 h past the day", {1999, 5, 10, 18, 0, 0}, ceilstep, DTHOUR, 6, {1999, 5, 11, 0, 0, 0}},
        {"5 days", {1999, 1, 12, 10, 0, 0}, ceilstep, DTDAY, 5, {1999, 1, 15, 0, 0, 0}},
        {"5 days near the month's end", {1999, 1, 27, 10, 0, 0}, ceilstep, DTDAY, 5,
         {1999, 2, 0, 0, 0, 0}},
        {"5 days in February", {1999, 2, 25, 0, 0, 0}, ceilstep, DTDAY, 5, {1999, 3, 0, 0, 0, 0}},
        {"3 months", {1999, 5, 10, 3, 4, 5}, ceilstep, DTMONTH, 3, {1999, 7, 0, 0, 0, 0}},
        {"3 months into the next year", {1999, 11, 10, 0, 0, 0}, ceilstep, DTMONTH, 3,
         {2000, 1, 0, 0, 0, 0}},
        {"6 months", {1999, 1, 5, 0, 0, 0}, ceilstep, DTMONTH, 6, {1999, 7, 0, 0, 0, 0}},
        {"10 years", {1995, 5, 10, 1, 2, 3}, ceilstep, DTYEAR, 10, {2000, 1, 0, 0, 0, 0}},
        {"10 years from a multiple", {2000, 1, 0, 0, 0, 0}, ceilstep, DTYEAR, 10,
         {2010, 1, 0, 0, 0, 0}},
        {"the last day becomes day 0 first", {1999, 1, 31, 12, 0, 0}, ceilstep, DTHOUR, 6,
         {1999, 2, 0, 18, 0, 0}},
        {"Dec 31 becomes day 0 of January", {1999, 12, 31, 12, 0, 0}, ceilstep, DTHOUR, 6,
         {2000, 1, 0, 18, 0, 0}},
        {"1900 Feb 29 is the last day there", {1900, 2, 29, 1, 0, 0}, ceilstep, DTHOUR, 1,
         {1900, 3, 0, 2, 0, 0}},
        {"an unknown unit moves no field but clears them all", {1999, 5, 10, 12, 34, 56}, ceilstep, 9, 1,
         {1999, 1, 0, 0, 0, 0}},
    };
    // clang-format on
    for (const auto& c : cases) {
        // dtceil changes its argument, so it gets a copy and the table row stays intact for the
        // comparison.
        dtrec d = c.from;
        records::dtceil(d, c.unit, c.n);
        EXPECT_TRUE(same(d, c.to)) << c.what << ": " << show(d);
    }
}

// A sum that comes too near the end of the month lands on day 0 of the next: 25 + 5 in January
// gives February 0, while 20 + 5 stays at 25. Day 0 counts as zero when added to, so February 0
// plus 10 is February 10. A carry loses the remainder: 10:50 plus 20 minutes is 11:00, not 11:10.
TEST(Steps, AddsWithCarriesAndDayZero)
{
    // clang-format off
    const stepcase cases[] = {
        {"5 days from 25 of 31", {1999, 1, 25, 0, 0, 0}, adddays, -1, 5, {1999, 2, 0, 0, 0, 0}},
        {"5 days from 20 of 31", {1999, 1, 20, 0, 0, 0}, adddays, -1, 5, {1999, 1, 25, 0, 0, 0}},
        {"10 days from 20 of 31", {1999, 1, 20, 0, 0, 0}, adddays, -1, 10, {1999, 2, 0, 0, 0, 0}},
        {"10 days from day 0", {1999, 2, 0, 0, 0, 0}, adddays, -1, 10, {1999, 2, 10, 0, 0, 0}},
        {"1 day reaches the last day as day 0", {1999, 4, 29, 0, 0, 0}, adddays, -1, 1,
         {1999, 5, 0, 0, 0, 0}},
        {"1999 February has 28 days", {1999, 2, 27, 0, 0, 0}, adddays, -1, 1,
         {1999, 3, 0, 0, 0, 0}},
        {"1900 February has 29 days here", {1900, 2, 27, 0, 0, 0}, adddays, -1, 1,
         {1900, 2, 28, 0, 0, 0}},
        {"3 months from 11", {1999, 11, 0, 0, 0, 0}, records::addmonths, -1, 3,
         {2000, 1, 0, 0, 0, 0}},
        {"years stop at 2100", {2095, 1, 0, 0, 0, 0}, records::addyears, -1, 10,
         {2100, 1, 0, 0, 0, 0}},
        {"6 hours from 18", {1999, 1, 5, 18, 0, 0}, records::addhours, -1, 6,
         {1999, 1, 6, 0, 0, 0}},
        {"a carry takes no remainder", {1999, 1, 5, 10, 50, 0}, records::addmins, -1, 20,
         {1999, 1, 5, 11, 0, 0}},
        {"a second carries up to the year", {1999, 12, 31, 23, 59, 59}, records::addsecs, -1, 1,
         {2000, 1, 0, 0, 0, 0}},
    };
    // clang-format on
    for (const auto& c : cases) {
        dtrec d = c.from;
        c.step(d, c.n);
        EXPECT_TRUE(same(d, c.to)) << c.what << ": " << show(d);
    }
}

// The limit of 2100 belongs to addyears; incyear and the carry out of December go past it, to 2101
// and 2102.
TEST(Steps, IncrementsAndTheYearLimit)
{
    dtrec d{2100, 12, 0, 0, 0, 0};
    records::incyear(d);
    EXPECT_EQ(d.year, 2101);
    records::incmonth(d);
    EXPECT_EQ(d.year, 2102);
    EXPECT_EQ(d.month, 1);
    // One minute carries through hour and day: March 30 23:59 becomes March 31, which is written
    // April 0. The next day step then gives April 1.
    dtrec e{1999, 3, 30, 23, 59, 0};
    records::incmin(e);
    EXPECT_TRUE(same(e, dtrec{1999, 4, 0, 0, 0, 0})) << show(e);
    records::inchour(e);
    records::incday(e);
    EXPECT_TRUE(same(e, dtrec{1999, 4, 1, 1, 0, 0})) << show(e);
}

// A count of 0 or below acts as 1. Day 5 becomes 6 and dtceil clears the hour from 10 to 0, so
// adding -3 hours ends at hour 1.
TEST(Steps, AStepBelowOneMovesByOne)
{
    dtrec d{1999, 1, 5, 10, 0, 0};
    records::dtceil(d, DTDAY, 0);
    EXPECT_EQ(d.day, 6);
    records::addhours(d, -3);
    EXPECT_EQ(d.hour, 1);
}

}  // namespace
