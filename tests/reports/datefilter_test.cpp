// The date filters: olderthan, jd2date, date2jd, year19.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/runprog.h"

using kittest::runcases;
using kittest::runprog;

namespace {

// A line is kept if its date lies more than the given days before the reference date. Ten days
// before 20000131 is 20000121, so 20000120 is printed and 20000121 is not. Only the first two
// words are written, with one blank between them. Day 00 of March 2000 counts as February 29,
// which is after the limit. Nothing after the 0x1A byte is read, so the Y line there is lost
// although its date is old enough.
TEST(Olderthan, SelectsLinesOlderThanTheDays)
{
    runcases("olderthan", {"20000131", "10"},
             {
                 {"11 days before", "CYGSS 20000120\n", "CYGSS 20000120\n"},
                 {"10 days before", "CYGSS 20000121\n", ""},
                 {"after the date", "CYGSS 20000201\n", ""},
                 {"one word", "CYGSS\n", ""},
                 {"three words: the first two", "CYGSS 19991231 more words\n", "CYGSS 19991231\n"},
                 {"white space between words", "  CYGSS\t19991231\n", "CYGSS 19991231\n"},
                 {"date with an hour", "CYGSS 1999123121\n", "CYGSS 1999123121\n"},
                 {"across a year", "CYGSS 19991231\nAQLeta 20000125\nUMASU 19000101\n",
                  "CYGSS 19991231\nUMASU 19000101\n"},
                 // Day 00 passes the std line check in every month: the last day of the
                 // month before.
                 {"day 00 of January", "X 20000100\n", "X 20000100\n"},
                 {"month and day 00", "X 20000000\n", "X 20000000\n"},
                 {"day 00 of March in a leap year", "X 20000300\n", ""},
                 {"1900 February 29 is March 1", "X 19000229\n", "X 19000229\n"},
                 // Date words that the std line check refuses are passed over.
                 {"month 13", "X 19991301\nY 19991231\n", "Y 19991231\n"},
                 {"month 0", "X 19990001\n", ""},
                 {"day 32", "X 19991232\n", ""},
                 {"February 30", "X 19990230\n", ""},
                 {"February 29 of a common year", "X 19990229\n", ""},
                 {"short date", "X 1999123\n", ""},
                 {"letters", "X 1999ab01\n", ""},
                 {"letters after the date", "X 19991231ab\n", ""},
                 {"9 digits", "X 199912312\n", ""},
                 {"hour 08", "X 1999123108\n", ""},
                 {"15 digits", "X 199912312100000\n", ""},
                 {"year 1799", "X 17991231\n", ""},
                 {"CR LF and end mark", "X 19991231\r\n\x1aY 19991231\n", "X 19991231\n"},
             });
    // With the leap day counted, February 28 is two days before March 1 and is printed; without
    // it, it would be one day before and would not be.
    runcases("olderthan", {"20000301", "1"},
             {{"leap day", "X 20000229\nY 20000228\n", "Y 20000228\n"}});
    // The limit is February 1. Day 00 of February counts as January 31, which is 11 days before
    // the reference date.
    runcases("olderthan", {"20000211", "10"},
             {{"day 00 counts as the last day of the month before", "X 20000200\nY 20000201\n",
               "X 20000200\n"}});
    // The reference date may have day 00 too: 20000300 counts as February 29, so February 27 is
    // two days older and February 28 only one.
    runcases("olderthan", {"20000300", "1"},
             {{"a reference date of day 00", "X 20000227\nY 20000228\n", "X 20000227\n"}});
}

// The date argument has to be exactly eight digits and a date that the line check accepts, and
// days has to be above 0; "x" gets the same message as 0. Each error ends the run with status 1.
TEST(Olderthan, ArgumentErrors)
{
    struct acase {
        std::vector<std::string> args;
        const char* err;
    };
    const acase cases[] = {
        {{}, "usage: olderthan YYYYMMDD days\n"},
        {{"20000131"}, "usage: olderthan YYYYMMDD days\n"},
        {{"2000013", "10"}, "YYYYMMDD argument error\n"},
        {{"200001310", "10"}, "YYYYMMDD argument error\n"},
        {{"20001301", "10"},
         "YYYYMMDD argument error\n"},  // not a date: no table is indexed with it
        {{"2000ab31", "10"}, "YYYYMMDD argument error\n"},
        {{"20000230", "10"}, "YYYYMMDD argument error\n"},
        {{"20000001", "10"}, "YYYYMMDD argument error\n"},  // month 0 passes only with day 00
        {{"17991231", "10"}, "YYYYMMDD argument error\n"},
        {{"20000131", "0"}, "days should be plus\n"},
        {{"20000131", "-5"}, "days should be plus\n"},
        {{"20000131", "x"}, "days should be plus\n"},
    };
    for (const acase& c : cases) {
        // This input line is old enough to be printed by any run that gets as far as reading it,
        // so an empty output shows that the arguments were refused first.
        auto r = runprog("olderthan", {c.args, {}, "X 19000101\n"});
        EXPECT_EQ(r.status, 1) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

// Julian days begin at noon, and noon is written as hour 21 and midnight as hour 09, nine hours
// on: 2451545.0 gives 20000101210000. A number outside 2378496.0 to 2488069.0 becomes an empty
// word, and the rest of the line stays. A first word with anything but digits and points in it is
// left alone. A last line without a newline is given one.
TEST(Jd2date, FirstWordJulianDate)
{
    runcases("jd2date", {},
             {
                 {"noon", "2451545.0 CYGSS 123 Abc\n", "20000101210000 CYGSS 123 Abc\n"},
                 {"midnight", "2451544.5 x\n", "20000101090000 x\n"},
                 {"alone on its line", "2451545\n", "20000101210000\n"},
                 {"out of range vanishes", "1234 rest\n", " rest\n"},
                 {"range ends", "2378496.0\n2488069.0\n2488069.1\n2378495.9 a\n",
                  "00000000210000\n20991231210000\n\n a\n"},
                 {"two points: the number it begins with", "2451545.0.5 z\n", "20000101210000 z\n"},
                 {"other character", "2451545.0x rest\n", "2451545.0x rest\n"},
                 {"letter first", "CYGSS 2451545.0\n", "CYGSS 2451545.0\n"},
                 {"empty line", "\n", "\n"},
                 {"last line without newline", "2451545.0", "20000101210000\n"},
             });
}

// The other direction, with the same hours: a date of eight digits is taken as noon, so 20000101
// gives 2451545.0000, and hour 09 gives half a day less. A word of digits that is no date gives
// 0.0000, filled with blanks to ten characters, while a word with a point or a letter passes
// unchanged.
TEST(Date2jd, FirstWordDateString)
{
    runcases("date2jd", {},
             {
                 {"8 digits", "20000101 CYGSS\n", "2451545.0000 CYGSS\n"},
                 {"with hour", "2000010109 x\n", "2451544.5000 x\n"},
                 {"seven digits", "2000010 x\n", "    0.0000 x\n"},
                 {"point", "20000101.5 x\n", "20000101.5 x\n"},
                 {"letter first", "CYGSS 20000101\n", "CYGSS 20000101\n"},
                 {"alone", "20000101\n", "2451545.0000\n"},
                 {"empty line", "\n", "\n"},
             });
}

// "19" goes in right after the first blank, whatever follows, so with two blanks it stands as a
// word of its own. Lines without a blank, or with one at the start, are dropped.
TEST(Year19, InsertsTheCentury)
{
    runcases("year19", {},
             {
                 {"report line", "CYGSS 990101 123 Abc\n", "CYGSS 19990101 123 Abc\n"},
                 {"no blank", "CYGSS\n", ""},
                 {"leading blank", " CYGSS 990101\n", ""},
                 {"empty", "\n", ""},
                 {"two blanks", "CYGSS  990101\n", "CYGSS 19 990101\n"},
                 {"any second word", "A b\n", "A 19b\n"},
             });
}

}  // namespace
