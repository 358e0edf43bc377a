// repval2: stars known through VARTYPE alone, magnitudes against the previous input line of
// the same star, the time sequence warning, and what it does not print.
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

kittest::progrun repval2(const std::vector<std::string>& args, const std::string& input,
                         const filemap& files = {})
{
    progcase c;
    c.args = args;
    c.input = input;
    c.files = files;
    c.faketime = "1990-01-01 12:00:00";  // long before the dates: there is no future-date check
    return runprog("repval2", c);
}

filemap vartype()
{
    return makedb("VARTYPE", {"AQLeta DCEP", "CETomicron M", "CYGSS UGSS", "UMASU UGSU", "XBE BE",
                              "XOTH XYZ"});
}

TEST(Repval2, KnowsStarsThroughVartypeOnly)
{
    // The observation database holds NOTYPED; repval2 never opens it.
    auto files = vartype() + makedb("OBS", {"NOTYPED 20000101 80 Abc"});
    auto r = repval2(
        {"-W2"},
        joined({"NOTYPED 20000102 80 Abc", "CYGSS 20000102 80 Abc", "CYGSS 20000102 80 Con"}),
        files);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "line 1 new star: NOTYPED 20000102 80 Abc\n"
              "line 3 warning 3: CYGSS 20000102 80 Con\n");
    EXPECT_EQ(r.err, "");
}

TEST(Repval2, MagnitudesAgainstThePreviousLineOfTheStar)
{
    const std::vector<std::string> in = {
        "CETomicron 20000101210000 80 Abc",  // 1 first of its star
        "CETomicron 20000101210000 80 Abc",  // 2 same time
        "CETomicron 20000101200000 80 Abc",  // 3 earlier than line 2
        "CETomicron 20000101200001 80 Abc",  // 4 one second after line 3: row test, no jump
        "CETomicron 20000101200002 95 Abc",  // 5 1.5 in a second
        "AQLeta 20000102 19 Abc",            // 6 first line of its star, too bright
        "CETomicron 20000103 200 Abc",       // 7 first again after another typed star: no jump
        "NOSUCH 20000104 80 Abc",            // 8 untyped: leaves the kept line
        "CETomicron 20000104 300 Abc",       // 9 against line 7
        "CETomicron 20000105 12.3 Abc",      // 10 syntax error: leaves the kept line
        "CETomicron 20000105 300 Abc",       // 11 against line 9: 0.0
        "XBE 20000101 19 Abc",               // 12 BE: no row in this build
        "XBE 20000102 190 Abc",              // 13
        "XOTH 20000101 19 Abc",              // 14 no row
        "XOTH 20000102 190 Abc",             // 15
        "UMASU 20000101 99 Abc",             // 16 dwarf nova: bright limit only
        "UMASU 20000102 240 Abc",            // 17 no note
        "CYGSS 20000101 99 Abc",             // 18 exempt
    };
    auto r = repval2({"-W3", "-M"}, joined(in), vartype());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "line 2 time sequence warning: CETomicron 20000101210000 80 Abc\n"
              "line 3 time sequence warning: CETomicron 20000101200000 80 Abc\n"
              "line 5 mag warning 2: CETomicron 20000101200002 95 Abc\n"
              "line 6 mag warning 1: AQLeta 20000102 19 Abc\n"
              "line 8 new star: NOSUCH 20000104 80 Abc\n"
              "line 9 mag warning 2: CETomicron 20000104 300 Abc\n"
              "line 10 error 13: CETomicron 20000105 12.3 Abc\n"
              "line 16 mag warning 1: UMASU 20000101 99 Abc\n");
}

TEST(Repval2, OptionsHelpAndMonth)
{
    auto r = repval2({"-H"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.substr(0, 41), "Usage: repval [options] <infile >outfile\n");
    // Other month, but no future date and no database findings.
    r = repval2({"-W"}, joined({"CYGSS 20000101 80 Abc", "CYGSS 20000201 80 Abc"}));
    EXPECT_EQ(r.out, "line 2 other month: CYGSS 20000201 80 Abc\n");
    EXPECT_EQ(r.status, 0);
    // CR LF and the end mark.
    r = repval2({"-W"},
                "CYGSS 20000101 80 Abc\r\nCYGSS 20000101 80 Aux\r\n\x1a"
                "CYGSS 1 2 3\r\n");
    EXPECT_EQ(r.out, "line 2 warning 3: CYGSS 20000101 80 Aux\n");
    EXPECT_EQ(r.status, 0);
    // Only '-' or '/' followed by a letter is an option; other such arguments pass silently.
    const std::string aux = joined({"CYGSS 20000101 80 Aux"});
    for (std::vector<std::string> args : {std::vector<std::string>{"-1", "-W"},
                                          {"--W3", "-W"},
                                          {"-", "-W"},
                                          {"/3", "-W"},
                                          {"-W", "/"}}) {
        r = repval2(args, aux);
        EXPECT_EQ(r.out, "line 1 warning 3: CYGSS 20000101 80 Aux\n") << args[0];
        EXPECT_EQ(r.err, "") << args[0];
    }
    r = repval2({"-q", "-W"}, aux);
    EXPECT_EQ(r.err, "unknown option q\n");
}

}  // namespace
