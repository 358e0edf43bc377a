/*
 * Checks how a magnitude word and a whole observation line are taken apart into records. parsemag
 * returns 0 or a code for the reason of refusal, while parseline and parseobs return 0 or -1. The
 * records are filled with junk before each call, so the tables show which fields are set, cleared
 * or left alone, also when a line is refused. The two line parsers share one row type because they
 * differ mainly in the date and in how short a line may be.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "records/obsrec.h"

namespace {

// The flag is '<' for fainter-than and '*' for a refused word, and unc is the ':' or '?' after the
// number. A blank means that neither was given.
struct magcase {
    const char* word;
    int code;
    char flag, unc;
    const char* mode;
    double mag;  // checked when code is 0 or 13
};

// Without a point the last digit is tenths, so 123 is 12.3 and 65659 is 6565.9; with a point the
// number is taken as written. A single digit after the point is refused with 13, although the
// magnitude is still stored. A minus sign before zero gives 14, a word that is not a number of the
// expected form 11, and too much or a wrong character after the number 15, with up to three mode
// letters kept.
TEST(Parsemag, MagnitudeWords)
{
    const magcase cases[] = {
        {"123", 0, ' ', ' ', "", 12.3},
        {"<145:", 0, '<', ':', "", 14.5},
        {"145?", 0, ' ', '?', "", 14.5},
        {"12.34V", 0, ' ', ' ', "V", 12.34},
        {"12.345", 0, ' ', ' ', "", 12.345},
        {"12.", 0, ' ', ' ', "", 12.0},
        {"123?Vis", 0, ' ', '?', "Vis", 12.3},
        {"123 rest of the line", 0, ' ', ' ', "", 12.3},
        {"123PEV 4.5.6", 0, ' ', ' ', "PEV", 12.3},
        {"0", 0, ' ', ' ', "", 0.0},
        {"<0", 0, '<', ' ', "", 0.0},
        {"<-5", 0, '<', ' ', "", -0.5},
        {"-123", 0, ' ', ' ', "", -12.3},
        {"65659", 0, ' ', ' ', "", 6565.9},
        {"12.3", 13, '*', ' ', "", 12.3},
        {"-0", 14, '*', ' ', "", 0.0},
        {"-0.00", 14, '*', ' ', "", 0.0},
        {"<-0", 14, '*', ' ', "", 0.0},
        {"+5", 11, '*', ' ', "", 0.0},
        {".5", 11, '*', ' ', "", 0.0},
        {"-.55", 11, '*', ' ', "", 0.0},
        {"1.2.3", 11, '*', ' ', "", 0.0},
        {"12.3V.", 11, '*', ' ', "", 0.0},
        {"", 11, '*', ' ', "", 0.0},
        {"-<5", 11, '*', ' ', "", 0.0},
        {"123VVVV", 15, '*', ' ', "VVV", 0.0},
        {"123:X1", 15, '*', ':', "X", 0.0},
        {"123::", 15, '*', ':', "", 0.0},
        {"123V.", 15, '*', ' ', "V", 0.0},
    };
    for (const auto& c : cases) {
        records::magrec m;
        // The fill of 'z' exposes a field that parsemag forgets to set. The date is not its
        // business, so the 7.0 put there must survive.
        std::memset(&m, 'z', sizeof m);
        m.jd = 7.0;
        std::string copy = c.word;
        EXPECT_EQ(records::parsemag(m, copy.c_str()), c.code) << c.word;
        EXPECT_EQ(m.flag, c.flag) << c.word;
        EXPECT_EQ(m.unc, c.unc) << c.word;
        EXPECT_STREQ(m.mode, c.mode) << c.word;
        // For the codes 11 and 15 the magnitude is not part of the contract checked here.
        if (c.code == 0 || c.code == 13 || c.code == 14) {
            EXPECT_DOUBLE_EQ(m.mag, c.mag) << c.word;
        }
        EXPECT_EQ(m.jd, 7.0) << c.word;
        EXPECT_EQ(copy, c.word);
    }
}

// One line and the whole record expected from it. A mark of 0 means that the line has none.
struct linecase {
    const char* what;
    const char* line;
    int result;
    const char* name;
    double jd;
    char flag, unc;
    const char* mode;
    double mag;
    const char* obs;
    char mark;
};

// The fields are filled from left to right, and a refused line keeps what was read before the
// stop. The name needs a second word and the date a third, so "CYGSS 19990101" leaves a name but a
// Julian Date of 0. An invalid date also gives 0 but does not refuse the line, so a result of 0
// does not prove the date. Names are cut to 39 characters and observers to 3.
TEST(Parseline, StdLines)
{
    // clang-format off
    const linecase cases[] = {
        {"plain", "CYGSS 19990101 123 ABC", 0, "CYGSS", 2451180.0, ' ', ' ', "", 12.3, "ABC", 0},
        {"fainter, uncertain, marked", "CYGSS 19990101 <145: ABC V", 0, "CYGSS", 2451180.0, '<',
         ':', "", 14.5, "ABC", 'V'},
        {"mode letters", "CYGSS 1999010109 12.34V ABC", 0, "CYGSS", 2451179.5, ' ', ' ', "V",
         12.34, "ABC", 0},
        {"short observer and a mark", "CYGSS 19990101 123 AB X", 0, "CYGSS", 2451180.0, ' ', ' ',
         "", 12.3, "AB", 'X'},
        {"observer cut to 3", "CYGSS 19990101 123 ABCD", 0, "CYGSS", 2451180.0, ' ', ' ', "",
         12.3, "ABC", 0},
        {"a point in the observer code", "CYGSS 19990101 123 A.C", 0, "CYGSS", 2451180.0, ' ',
         ' ', "", 12.3, "A.C", 0},
        {"a trailing blank gives no mark", "CYGSS 19990101 123 ABC ", 0, "CYGSS", 2451180.0,
         ' ', ' ', "", 12.3, "ABC", 0},
        {"an invalid date is no failure", "CYGSS 1999x101 123 ABC", 0, "CYGSS", 0.0, ' ', ' ',
         "", 12.3, "ABC", 0},
        {"three words", "CYGSS 19990101 123", -1, "CYGSS", 2451180.0, ' ', ' ', "", 0.0, "", 0},
        {"two words", "CYGSS 19990101", -1, "CYGSS", 0.0, ' ', ' ', "", 0.0, "", 0},
        {"one word", "CYGSS", -1, "", 0.0, ' ', ' ', "", 0.0, "", 0},
        {"refused magnitude", "CYGSS 19990101 12.3 ABC", -1, "CYGSS", 2451180.0, '*', ' ', "",
         12.3, "", 0},
        {"a name longer than 39 is cut", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrs 19990101 1 A",
         0, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklm", 2451180.0, ' ', ' ', "", 0.1, "A", 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        records::obsrec r;
        // Blanks and zeros expected over this fill mean that parseline resets the record before it
        // reads the words.
        std::memset(&r, 'z', sizeof r);
        std::string copy = c.line;
        EXPECT_EQ(records::parseline(r, copy.c_str()), c.result) << c.what;
        EXPECT_STREQ(r.name, c.name) << c.what;
        EXPECT_DOUBLE_EQ(r.m.jd, c.jd) << c.what;
        EXPECT_EQ(r.m.flag, c.flag) << c.what;
        EXPECT_EQ(r.m.unc, c.unc) << c.what;
        EXPECT_STREQ(r.m.mode, c.mode) << c.what;
        EXPECT_DOUBLE_EQ(r.m.mag, c.mag) << c.what;
        EXPECT_STREQ(r.obs, c.obs) << c.what;
        EXPECT_EQ(r.mark, c.mark) << c.what;
        EXPECT_EQ(copy, c.line) << c.what;
    }
}

// The date word is skipped without being read, so an "x" in its place does no harm. The observer
// may be missing, which parseline would refuse.
TEST(Parseobs, LeavesTheDateAndTakesAShortLine)
{
    const linecase cases[] = {
        {"plain", "CYGSS 19990101 123 ABC", 0, "CYGSS", 7.0, ' ', ' ', "", 12.3, "ABC", 0},
        {"marked", "CYGSS 19990101 <145: ABC V", 0, "CYGSS", 7.0, '<', ':', "", 14.5, "ABC", 'V'},
        {"ends after the magnitude", "CYGSS 19990101 123", 0, "CYGSS", 7.0, ' ', ' ', "", 12.3, "",
         0},
        {"ends after a mode", "CYGSS x 123V", 0, "CYGSS", 7.0, ' ', ' ', "V", 12.3, "", 0},
        {"two words", "CYGSS 19990101", -1, "CYGSS", 7.0, 'q', 'q', "", 3.5, "", 0},
        {"one word", "CYGSS", -1, "", 7.0, 'q', 'q', "", 3.5, "", 0},
        {"refused magnitude", "CYGSS 19990101 -0", -1, "CYGSS", 7.0, '*', ' ', "", 0.0, "", 0},
        {"magnitude without a number", "CYGSS 19990101 x ABC", -1, "CYGSS", 7.0, '*', ' ', "", 3.5,
         "", 0},
    };
    for (const auto& c : cases) {
        records::obsrec r;
        std::memset(&r, 'z', sizeof r);
        // These values show what parseobs leaves alone. With too few words the magnitude, flag and
        // unc stay as they were; a magnitude without a number sets the flag to '*' but keeps 3.5.
        r.m.jd = 7.0;
        r.m.mag = 3.5;
        r.m.flag = 'q';
        r.m.unc = 'q';
        std::string copy = c.line;
        EXPECT_EQ(records::parseobs(r, copy.c_str()), c.result) << c.what;
        EXPECT_STREQ(r.name, c.name) << c.what;
        // An exact comparison, since the date must be untouched and not merely close.
        EXPECT_EQ(r.m.jd, c.jd) << c.what;
        EXPECT_EQ(r.m.flag, c.flag) << c.what;
        EXPECT_EQ(r.m.unc, c.unc) << c.what;
        EXPECT_STREQ(r.m.mode, c.mode) << c.what;
        EXPECT_DOUBLE_EQ(r.m.mag, c.mag) << c.what;
        EXPECT_STREQ(r.obs, c.obs) << c.what;
        EXPECT_EQ(r.mark, c.mark) << c.what;
        EXPECT_EQ(copy, c.line) << c.what;
    }
}

}  // namespace
