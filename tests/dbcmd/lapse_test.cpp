#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dbcmd/fixture.h"
#include "tests/support/runprog.h"

using dbfix::dbfiles;
using dbfix::with;
using kittest::progcase;
using kittest::runprog;

namespace {

// The window of 20240310 and 10 days runs from 20240229 21:00 (excluded) to the end of
// 20240310.
const std::vector<std::string> watched = {
    "AAA 20240315 100 XYZ",        // only after the window: the key before it is no AAA
    "CYGSS 20240101 111 OLD",      // before, but not the last record before the window
    "CYGSS 2024020122 12.3 ABC",   // the last record before the window
    "CYGSS 20240320 99 NEW",       // after the window
    "CYGSS2 20240305 100 ABC",     // a star whose name begins with CYGSS, observed
    "LYRalpha 20240201 45 KLM",    // Greek letter in the display name
    "STA 2024031032 100 ABC",      // on the day D at its last hour
    "STB 2024022922 100 ABC",      // on the first day at hour 22: inside
    "STC 20240229 100 ABC",        // on the first day, eight digits: outside
    "STD 2024022921 100 ABC",      // on the first day at hour 21: outside
    "STE 20240229210000 100 ABC",  // the lower key's date: the key sorts above it
    "STF 20240229210001 100 ABC",  // one second after it: inside
    "STG 20240311 100 ABC",        // only after the window
    "STK 20240101 100 ABC",        // before the window
    "STK 20240229210000",          // a key exactly the lower key: outside, and not "before"
};

progcase lapsecase(const std::vector<std::string>& args, const std::string& list,
                   const std::string& listname = "sys/LAPSE.LST")
{
    progcase c;
    c.args = args;
    c.env = {{"DB2", "OBS"}, {"SYS2", "sys"}};
    c.files = with(dbfiles(watched), {{listname, list}});
    return c;
}

TEST(Lapse, TheWindowAtItsEdges)
{
    struct {
        const char* what;
        std::string list;
        std::string out;
    } cases[] = {
        {"record on D at hour 32", "STA\n", ""},
        {"record on the first day at hour 22", "STB\n", ""},
        {"eight-digit date on the first day", "STC\n", "STC        | 240229 100 ABC\n"},
        {"hour 21 on the first day", "STD\n", "STD        | 240229 100 ABC\n"},
        {"date word equal to the lower key's: it sorts above it", "STE\n", ""},
        {"key exactly the lower key", "STK\n", "STK        | 240101 100 ABC\n"},
        {"a second after the lower bound", "STF\n", ""},
        {"last record before the window, not the newest", "CYGSS\n",
         "SS Cyg     | 240201 12.3 ABC\n"},
        {"a prefix star's records do not count", "CYGSS2\nCYGSS\n",
         "SS Cyg     | 240201 12.3 ABC\n"},
        {"Shift-JIS glyph padded by bytes", "LYRalpha\n", "\x83\xbf Lyr     | 240201 45 KLM\n"},
        {"no record before the window (first star)", "AAA\n", ""},
        {"no record before the window", "STG\n", ""},
        {"star not in the database, empty and blank lines", "NOSTAR\n\n   \n\t\n", ""},
        {"first word after white space, rest ignored", "  STC  comment words\n",
         "STC        | 240229 100 ABC\n"},
        {"word longer than a key", std::string(60, 'S') + "\n", ""},
        {"list order, each line once", "STD\nSTC\nSTD\n",
         "STD        | 240229 100 ABC\nSTC        | 240229 100 ABC\n"
         "STD        | 240229 100 ABC\n"},
        {"rest of an over-long line is no line", "STA" + std::string(300, ' ') + "STC\n", ""},
        {"CR LF list", "STC\r\n", "STC        | 240229 100 ABC\n"},
    };
    for (auto& c : cases) {
        auto r = runprog("lapse", lapsecase({"20240310", "10"}, c.list));
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
    }
}

TEST(Lapse, FourBuilds)
{
    struct {
        const char* prog;
        std::vector<std::string> args;
        std::string listname;
        std::string out;
    } cases[] = {
        {"lapse", {"20240310", "10"}, "sys/LAPSE.LST", "SS Cyg     | 240201 12.3 ABC\n"},
        {"lapsedate", {"20240310", "10"}, "sys/LAPSE.LST", "CYGSS 20240201\n"},
        {"lapsemir", {"20240310", "10"}, "sys/LAPSEMIR.LST", "CYGSS 20240201\n"},
        {"lapse2", {"my.lst", "20240310", "10"}, "my.lst", "SS Cyg     | 240201 12.3 ABC\n"},
    };
    for (auto& c : cases) {
        auto r = runprog(c.prog, lapsecase(c.args, "STA\n  CYGSS rest\n", c.listname));
        EXPECT_EQ(r.status, 0) << c.prog;
        EXPECT_EQ(r.out, c.out) << c.prog;
        EXPECT_EQ(r.err, "") << c.prog;
    }
    // lapsemir writes the name exactly as listed.
    auto r = runprog("lapsemir", lapsecase({"20240310", "10"}, "STC\n", "sys/LAPSEMIR.LST"));
    EXPECT_EQ(r.out, "STC 20240229\n");
}

TEST(Lapse, DayCountsBeyondSixteenBits)
{
    // 65546 would be 10 in 16 bits: STC's record lies inside the long window.
    auto r = runprog("lapsedate", lapsecase({"20240310", "65546"}, "STC\nCYGSS\n"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // Beyond 32 bits the count stays the largest: the window reaches back before any record.
    r = runprog("lapsedate", lapsecase({"20240310", "99999999999"}, "STC\nCYGSS\n"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // A window of one day: CYGSS2 (20240305) is reported.
    r = runprog("lapsedate", lapsecase({"20240310", "1"}, "CYGSS2\n"));
    EXPECT_EQ(r.out, "CYGSS2 20240305\n");
}

TEST(Lapse, Errors)
{
    // clang-format off
    struct {
        const char* what;
        const char* prog;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::string err;
    } cases[] = {
        {"no arguments", "lapse", {}, {}, "usage: lapse YYYYMMDD days\n"},
        {"one argument", "lapsemir", {"20240310"}, {}, "usage: lapse YYYYMMDD days\n"},
        {"lapse2 with two", "lapse2", {"20240310", "10"}, {},
         "usage: lapse2 filename YYYYMMDD days\n"},
        {"seven-character date", "lapse", {"2024031", "10"}, {}, "YYYYMMDD argument error\n"},
        {"nine-character date", "lapse", {"202403101", "10"}, {}, "YYYYMMDD argument error\n"},
        {"zero days", "lapse", {"20240310", "0"}, {}, "days should be plus\n"},
        {"negative days", "lapsedate", {"20240310", "-3"}, {}, "days should be plus\n"},
        {"days no number", "lapse", {"20240310", "abc"}, {}, "days should be plus\n"},
        {"database not defined", "lapse", {"20240310", "10"}, {}, "Database not defined\n"},
        {"missing LAPSE.LST in SYS2", "lapse", {"20240310", "10"},
         {{"DB2", "OBS"}, {"SYS2", "nosys"}}, "nosys\\LAPSE.LST not exist\n"},
        {"missing LAPSEMIR.LST, SYS2 unset", "lapsemir", {"20240310", "10"}, {{"DB2", "OBS"}},
         "LAPSEMIR.LST not exist\n"},
        {"missing lapse2 list", "lapse2", {"no\\such.lst", "20240310", "10"}, {{"DB2", "OBS"}},
         "no\\such.lst not exist\n"},
    };
    // clang-format on
    for (auto& c : cases) {
        progcase pc;
        pc.args = c.args;
        pc.env = c.env;
        pc.files = dbfiles(watched);
        auto r = runprog(c.prog, pc);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}

}  // namespace
