// repval: options, the findings of every level in their order, the month and future-date
// checks against a pinned date, the lazy opening of the databases, and the line counter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reports/reptest.h"
#include "tests/support/files.h"

using kittest::filemap;
using kittest::joined;
using kittest::makedb;
using kittest::operator+;
using kittest::progcase;
using kittest::runprog;

namespace {

const char* const TODAY = "2000-01-20 12:00:00";

kittest::progrun repval(const std::vector<std::string>& args, const std::string& input,
                        const filemap& files = {}, std::map<std::string, std::string> env = {})
{
    progcase c;
    c.args = args;
    c.input = input;
    c.files = files;
    c.env = env;
    c.faketime = TODAY;
    return runprog("repval", c);
}

const std::string HELP =
    "Usage: repval [options] <infile >outfile\n"
    "options: -W list warnings (default level 1)\n"
    "         -W1 syntax warnings\n"
    "         -W2 star name check using VARTYPE\n"
    "         -W3 mag jump check\n"
    "         -M no check about month\n"
    "         -T no check about time\n"
    "         -H help message\n";

const std::string NODB = "Database not defined\nDB open error: no chekc will be made\n";

TEST(Repval, GoodLinesPrintNothingAndErrorsFailTheRun)
{
    std::string good =
        joined({"CYGSS 20000101 123 Abc", "CYGSS 2000010221 <140 Abc V", "AQLeta 20000103 39 Abc"});
    auto r = repval({}, good);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");

    r = repval({}, good + "CYGSS 20000104 12.3 Abc\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "line 4 error 13: CYGSS 20000104 12.3 Abc\n");

    // Warnings never fail the run.
    r = repval({"-W"}, joined({"CYGSS 2000010116 123 Abc", "CYGSS 20000101 123 Prn"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        r.out,
        "line 1 warning 2: CYGSS 2000010116 123 Abc\nline 2 warning 3: CYGSS 20000101 123 Prn\n");
}

TEST(Repval, LineCounterCountsEveryLine)
{
    auto r = repval(
        {"-W"}, joined({"", "bad", "CYGSS 20000101 12.3 Abc", "X  Y Z", "CYGSS 20000101 123 Ab"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "line 1 error 2: \n"
              "line 2 error 2: bad\n"
              "line 3 error 13: CYGSS 20000101 12.3 Abc\n"
              "line 4 error 5: X  Y Z\n"
              "line 5 warning 3: CYGSS 20000101 123 Ab\n");
}

TEST(Repval, Options)
{
    const std::string in = joined({"CYGSS 2000010116 123 Abc"});
    const std::string warn = "line 1 warning 2: CYGSS 2000010116 123 Abc\n";
    struct ocase {
        std::vector<std::string> args;
        std::string out, err;
        int status;
    };
    const ocase cases[] = {
        {{}, "", "", 0},
        {{"-W"}, warn, "", 0},
        {{"-w"}, warn, "", 0},
        {{"/W"}, warn, "", 0},
        {{"-Wx"}, warn, "", 0},
        {{"-W1"}, warn, "", 0},
        {{"-W0"}, "", "", 0},
        {{"-W", "-W0"}, "", "", 0},  // taken from left to right
        {{"-W", "-T"}, "", "", 0},   // hour check off
        {{"-t", "-W"}, "", "", 0},
        {{"-W", "-M"}, warn, "", 0},      // -M leaves the hour check on
        {{"W", "x", "-W"}, warn, "", 0},  // arguments without '-' or '/' are ignored
        {{"-1", "-W"}, warn, "", 0},      // so is '-' or '/' without a letter after it
        {{"--W3"}, "", "", 0},
        {{"-", "-W"}, warn, "", 0},
        {{"/3"}, "", "", 0},
        {{"/", "-W"}, warn, "", 0},
        {{"-\xe9"}, "", "", 0},  // a byte above 127 is no letter
        {{"-X", "-W"}, warn, "unknown option X\n", 0},
        {{"/q5"}, "", "unknown option q5\n", 0},
        // Level 2 and above open the database (none is named here) at the first good line.
        {{"-W2"}, warn, NODB, 0},
        {{"-w2"}, warn, NODB, 0},
        {{"/W2"}, warn, NODB, 0},
        {{"-W3"}, warn, NODB, 0},
        {{"-W32768"}, warn, NODB, 0},  // above 3 acts as 3, however large
        {{"-W99999"}, warn, NODB, 0},
        {{"-W", "-H"}, "", HELP, 0},
        {{"/h", "-W"}, "", HELP, 0},
    };
    for (const ocase& c : cases) {
        std::string what =
            c.args.empty() ? "(none)" : c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        auto r = repval(c.args, in);
        EXPECT_EQ(r.out, c.out) << what;
        EXPECT_EQ(r.err, c.err) << what;
        EXPECT_EQ(r.status, c.status) << what;
    }
    // -H ends at once, before any line is read: even a bad line gives status 0.
    auto r = repval({"-H"}, "bad\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // A level above 3 acts as 3: the level-2 open of the database is tried.
    r = repval({"-W7"}, in);
    EXPECT_NE(r.err.find("DB open error: no chekc will be made\n"), std::string::npos);
}

TEST(Repval, LevelOneWarnings)
{
    struct wcase {
        const char* line;
        int warning;  // 0 none
    };
    const wcase cases[] = {
        {"CYGSS 2000010116 123 Abc", 2},
        {"CYGSS 2000010131 123 Abc", 2},
        {"CYGSS 2000010117 123 Abc", 0},
        {"CYGSS 2000010130 123 Abc", 0},
        {"CYGSS 200001011659 123 Abc", 2},
        {"CYGSS 20000101 123 Abc", 0},  // an 8-digit date has no hour
        {"CYGSS 20000101 123 Con", 3},
        {"CYGSS 20000101 123 Prn V", 3},
        {"CYGSS 20000101 123 Aux", 3},
        {"CYGSS 20000101 123 Gcp", 3},
        {"CYGSS 20000101 123 CON", 0},
        {"CYGSS 20000101 123 prn", 0},
        {"CYGSS 20000101 123 ABC", 0},
        {"CYGSS 20000101 123 Ab", 3},
        {"CYGSS 20000101 123 A1b", 3},
        {"CYGSS 20000101 123 A.b", 3},
        {"SGR/N 20000101 123 Abc", 1},
        {"N/SGR 2000010116 123 Prn", 1},  // the first rule that applies gives the code
        {"N:SGR 20000101 123 Abc", 0},    // ':' is not one of the fourteen
        {"X!\"#$%&* 20000101 123 Abc", 1},
        {"X\\ 20000101 123 Abc", 1},
        {"X|@ 20000101 123 Abc", 1},
        {"N_SGR_1998+5-1.2 20000101 123 Abc", 0},
    };
    for (const wcase& c : cases) {
        auto r = repval({"-W"}, std::string(c.line) + "\n");
        std::string expect =
            c.warning ? "line 1 warning " + std::to_string(c.warning) + ": " + c.line + "\n" : "";
        EXPECT_EQ(r.out, expect) << c.line;
        EXPECT_EQ(r.status, 0) << c.line;
    }
    // -T switches warning 2 off and leaves the others.
    auto r = repval({"-W", "-T"}, joined({"CYGSS 2000010116 123 Abc", "CYGSS 2000010116 123 Con"}));
    EXPECT_EQ(r.out, "line 2 warning 3: CYGSS 2000010116 123 Con\n");
}

TEST(Repval, MonthAndFutureDates)
{
    // The first good line fixes the month, even when later lines are mostly of another.
    auto r = repval(
        {}, joined({"CYGSS 19991301 123 Abc", "CYGSS 19991231 123 Abc", "CYGSS 20000101 123 Abc",
                    "CYGSS 20000102 123 Abc", "CYGSS 19991230 123 Abc", "CYGSS 19981231 123 Abc"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "line 1 error 6: CYGSS 19991301 123 Abc\n"
              "line 3 other month: CYGSS 20000101 123 Abc\n"
              "line 4 other month: CYGSS 20000102 123 Abc\n"
              "line 6 other month: CYGSS 19981231 123 Abc\n");

    // Today (2000-01-20) at any hour is not in the future; tomorrow is.
    r = repval({}, joined({"CYGSS 2000012032 123 Abc", "CYGSS 20000121 123 Abc",
                           "CYGSS 2000012109 123 Abc", "CYGSS 20010101 123 Abc"}));
    EXPECT_EQ(r.out,
              "line 2 future date: CYGSS 20000121 123 Abc\n"
              "line 3 future date: CYGSS 2000012109 123 Abc\n"
              "line 4 other month: CYGSS 20010101 123 Abc\n"
              "line 4 future date: CYGSS 20010101 123 Abc\n");

    // -M: neither finding, at any level.
    r = repval({"-M", "-W"}, joined({"CYGSS 20000101 123 Abc", "CYGSS 20010101 123 Abc"}));
    EXPECT_EQ(r.out, "");
}

// The observation database and VARTYPE of the level-2 and level-3 cases.
filemap fixture()
{
    return makedb("OBS",
                  {"AQLeta 20000105 40 Abc", "CYGSS 20000101 120 Abc", "CYGSS 20000105 <140 Abc",
                   "CYGSS 20000110 125 Abc", "ORIalpha 20000101 5 Abc", "UMASU 20000101 150 Abc"}) +
           makedb("VARTYPE", {"AQLeta DCEP", "CYGSS UGSS", "NEWST M", "UMASU UGSU"});
}

TEST(Repval, StarAndMagnitudeChecks)
{
    const std::map<std::string, std::string> env = {{"DB2", "OBS"}};
    const std::vector<std::string> in = {
        "AQLeta 20000102 40 Abc",   // 1 no key sorts before it
        "CYGSS 19991231 120 Abc",   // 2 earliest of its star: the key before is another star's
        "CYGSS 20000107 120 Abc",   // 3 seen above the last limit
        "CYGSS 20000110 125 Abc",   // 4 already present: compared with the record before it
        "CYGSS 20000112 99 Abc",    // 5 exempt from the bright limit
        "UMASU 20000102 99 Abc",    // 6 too bright
        "UMASU 20000103 265 Abc",   // 7 a change of 11.5 magnitudes
        "AQLeta 20000106 70 Abc",   // 8 a jump of 3.0
        "NEWST 20000102 80 Abc",    // 9 typed, no record
        "NOSUCH 20000102 80 Abc",   // 10 neither
        "ORIalpha 20000102 5 Abc",  // 11 a record, no type
        "CYGSS 20000108 12.3 Abc",  // 12 syntax error: no further check
        "UMASU 2000010616 99 Con",  // 13 warnings first, then the star
    };
    auto r = repval({"-W3", "-M"}, joined(in), fixture(), env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "line 1 prev data error: AQLeta 20000102 40 Abc\n"
              "line 2 first obs: CYGSS 19991231 120 Abc\n"
              "line 3 possible new outburst: CYGSS 20000107 120 Abc\n"
              "line 4 possible new outburst: CYGSS 20000110 125 Abc\n"
              "line 6 mag warning 1: UMASU 20000102 99 Abc\n"
              "line 7 mag jump: UMASU 20000103 265 Abc\n"
              "line 8 mag warning 2: AQLeta 20000106 70 Abc\n"
              "line 9 new star: NEWST 20000102 80 Abc\n"
              "line 10 new star: NOSUCH 20000102 80 Abc\n"
              "line 11 object type not in DB: ORIalpha 20000102 5 Abc\n"
              "line 12 error 13: CYGSS 20000108 12.3 Abc\n"
              "line 13 warning 2: UMASU 2000010616 99 Con\n"
              "line 13 mag warning 1: UMASU 2000010616 99 Con\n");

    // Level 2 stops before the magnitudes.
    r = repval({"-W2", "-M"}, joined(in), fixture(), env);
    EXPECT_EQ(r.out,
              "line 9 new star: NEWST 20000102 80 Abc\n"
              "line 10 new star: NOSUCH 20000102 80 Abc\n"
              "line 11 object type not in DB: ORIalpha 20000102 5 Abc\n"
              "line 12 error 13: CYGSS 20000108 12.3 Abc\n"
              "line 13 warning 2: UMASU 2000010616 99 Con\n");
    // The databases are read, never changed.
    auto before = fixture();
    EXPECT_EQ(r.files["OBS.DBF"], before["OBS.DBF"]);
    EXPECT_EQ(r.files["OBS.CTL"], before["OBS.CTL"]);
}

TEST(Repval, LazyOpening)
{
    const std::string in = joined({"CYGSS 20000101 120 Abc", "CYGSS 2000010116 120 Abc"});
    // No database named: opened at the first line of level 2; then level 1 for the rest.
    auto r = repval({"-W3"}, in);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "line 2 warning 2: CYGSS 2000010116 120 Abc\n");
    EXPECT_NE(r.err.find("Database not defined"), std::string::npos) << r.err;
    const std::string dberr = "DB open error: no chekc will be made\n";
    ASSERT_GE(r.err.size(), dberr.size());
    EXPECT_EQ(r.err.substr(r.err.size() - dberr.size()), dberr);
    EXPECT_EQ(r.err.find("DB open error"), r.err.rfind("DB open error"));  // tried once

    // DB2 names a database that is not there.
    r = repval({"-W2"}, in, {}, {{"DB2", "NONE"}});
    EXPECT_NE(r.err.find("DB open error: no chekc will be made\n"), std::string::npos);

    // Level 1 never opens the database.
    r = repval({"-W1"}, in);
    EXPECT_EQ(r.err, "");

    // VARTYPE missing: every star of the database is untyped, and takes no level-3 check.
    auto files = makedb("OBS", {"CYGSS 20000101 120 Abc", "UMASU 20000101 150 Abc"});
    r = repval({"-W3"},
               joined({"CYGSS 20000102 120 Abc", "UMASU 20000102 99 Abc", "NEWX 20000102 99 Abc"}),
               files, {{"DB2", "OBS"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "line 1 object type not in DB: CYGSS 20000102 120 Abc\n"
              "line 2 object type not in DB: UMASU 20000102 99 Abc\n"
              "line 3 new star: NEWX 20000102 99 Abc\n");
    EXPECT_NE(r.err.find("VARTYPE"), std::string::npos) << r.err;  // the engine's message, once
    EXPECT_EQ(r.err.find("VARTYPE"), r.err.rfind("VARTYPE"));
    EXPECT_EQ(r.err.find("DB open error"), std::string::npos);

    // VARTYPE is found through SYS2.
    files = files + kittest::under("sys", makedb("VARTYPE", {"UMASU UGSU"}));
    r = repval({"-W3"}, joined({"UMASU 20000102 99 Abc"}), files,
               {{"DB2", "OBS"}, {"SYS2", "sys"}});
    EXPECT_EQ(r.out, "line 1 mag warning 1: UMASU 20000102 99 Abc\n");
}

TEST(Repval, DosTextInput)
{
    // CR LF line ends and a final 0x1A: lines as read, nothing after the end mark.
    auto r = repval({"-W"},
                    "CYGSS 20000101 123 Abc\r\nCYGSS 20000101 123 Con\r\n\x1a"
                    "bad line\r\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "line 2 warning 3: CYGSS 20000101 123 Con\n");
    // A last line without a line end is still checked; a NUL inside a line is a bad byte.
    r = repval({}, std::string("CYGSS 20000101 123 Abc\nCYGSS 20000101 123 Abc\0x", 47));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "line 2 error 3: CYGSS 20000101 123 Abc\n");
    // A very long line is one line, code 1.
    r = repval({}, std::string(600, 'A') + "\nCYGSS 20000101 12.3 Abc\n");
    EXPECT_EQ(r.out, "line 1 error 1: " + std::string(600, 'A') +
                         "\nline 2 error 13: CYGSS 20000101 12.3 Abc\n");
}

}  // namespace
