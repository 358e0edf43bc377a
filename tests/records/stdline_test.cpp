/*
 * Tables of lines and date words pin down the codes of chkline and chkdateword. chkline gives 0
 * for a good line and otherwise the code of the first test that fails, so the order of its tests
 * is held here too. The helpers put one changed word into an otherwise good line, so that a code
 * can be traced to that word. The second test then holds chkdateword to the codes that chkline
 * gives, so the two have to change together.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "records/stdline.h"

namespace {

struct linecase {
    const char* what;
    std::string line;
    int code;
};

// A good line with one word replaced: the date, the magnitude or the observer part.
std::string withdate(const char* date) { return std::string("CYGSS ") + date + " 123 ABC"; }
std::string withmag(const char* mag) { return std::string("CYGSS 19990101 ") + mag + " ABC"; }
// obs may hold blanks and so add words: "ABC VV" makes a line of five words, and "ABC " one whose
// fifth word is empty.
std::string withobs(const char* obs) { return std::string("CYGSS 19990101 123 ") + obs; }

TEST(Chkline, EveryCodeInTestOrder)
{
    // The tail has 17 characters, so 58 - 17 = 41 N's make the longest line that passes, and 42
    // N's make one of 59, which gets code 1.
    const std::string tail = " 19990101 123 ABC";
    // Lines with two faults fix the order of the tests, which is not the numeric order of the
    // codes. 17991301 has a bad year and a bad month and gets 21, not 6; "ABCD VV" gets 17 for its
    // mark before 12 for its observer. 65659 is 65536 + 123: cut to 16 bits it would pass as 123,
    // so code 16 shows that the range test sees the full value.
    const linecase cases[] = {
        {"good", "CYGSS 19990101 123 ABC", 0},
        {"good with a mark", "CYGSS 19990101 123 ABC V", 0},
        {"58 characters", std::string(58 - tail.size(), 'N') + tail, 0},
        {"59 characters", std::string(59 - tail.size(), 'N') + tail, 1},
        {"too long comes before the blank count", std::string(70, 'x'), 1},
        {"two blanks", "CYGSS 19990101 123", 2},
        {"five blanks", "CYGSS 19990101 123 ABC V W", 2},
        {"a tab with the blank count right", "CYGSS 19990101 123 ABC\tV", 3},
        {"a tab in place of a blank", "CYGSS\t19990101 123 ABC", 2},
        {"byte 0x7F", "CYG\x7fSS 19990101 123 ABC", 3},
        {"byte 0x80 or more", "CYG\xb1SS 19990101 123 ABC", 3},
        {"a leading blank", " CYGSS 19990101 123 ABC", 4},
        {"empty date word", "CYGSS  19990101 123", 5},
        {"7 digits", withdate("1999010"), 5},
        {"15 digits", withdate("199901012100000"), 5},
        {"a letter in the date", withdate("1999010a"), 5},
        {"year 1799", withdate("17991231"), 21},
        {"year 2100", withdate("21000101"), 21},
        {"year before the month test", withdate("17991301"), 21},
        {"month 13", withdate("19991301"), 6},
        {"April 31", withdate("19990431"), 7},
        {"month 0 day 1", withdate("19990001"), 7},
        {"Feb 30 of a leap year", withdate("20000230"), 8},
        {"Feb 29 of a common year", withdate("19990229"), 9},
        {"1900 Feb 29 passes", withdate("19000229"), 0},
        {"1800 Feb 29 passes", withdate("18000229"), 0},
        {"day 0 passes", withdate("19990100"), 0},
        {"month and day 0 pass", withdate("19990000"), 0},
        {"full time passes", withdate("19990101215959"), 0},
        {"hour 09 passes", withdate("1999010109"), 0},
        {"hour 32 passes", withdate("1999010132"), 0},
        {"9 digits", withdate("199901010"), 10},
        {"13 digits", withdate("1999010121000"), 10},
        {"hour 08", withdate("1999010108"), 10},
        {"hour 33", withdate("1999010133"), 10},
        {"minute 60", withdate("199901012160"), 10},
        {"second 60", withdate("19990101215960"), 10},
        {"magnitude without a number", withmag("+5"), 11},
        {"empty magnitude word", "CYGSS 19990101  ABC V", 11},
        {"two points", withmag("1.2.3"), 11},
        {"one digit after the point", withmag("12.3"), 13},
        {"negative zero", withmag("-0"), 14},
        {"four letters", withmag("12VVVV"), 15},
        {"30.00 passes", withmag("30.00"), 0},
        {"-30.00 passes", withmag("-30.00"), 0},
        {"300 tenths passes", withmag("300"), 0},
        {"30.1", withmag("301"), 16},
        {"-30.1", withmag("-301"), 16},
        {"wide number is not wrapped", withmag("65659"), 16},
        {"negative wide number", withmag("-65659"), 16},
        {"a long run of digits", withmag("99999999999999999999"), 16},
        {"fifth word of two letters", withobs("ABC VV"), 17},
        {"fifth word a digit", withobs("ABC 1"), 17},
        {"a trailing blank", withobs("ABC "), 17},
        {"empty observer word before a word", withobs(" ABC"), 17},
        {"empty observer word before a letter", withobs(" A"), 12},
        {"observer of one character", withobs("A"), 0},
        {"observer of two characters", withobs("AB"), 0},
        {"observer of four characters", withobs("ABCD"), 12},
        {"four-character observer and a bad mark", withobs("ABCD VV"), 17},
        {"a point in the observer code", withobs("A.C"), 0},
        {"a point in the observer code and a mark", withobs("A. X"), 0},
    };
    for (const auto& c : cases) {
        // The check works on a copy, so the second comparison would show a byte that it changed in
        // its input.
        std::string copy = c.line;
        EXPECT_EQ(records::chkline(copy.c_str()), c.code) << c.what << ": " << c.line;
        EXPECT_EQ(copy, c.line) << c.what;
    }
}

// Four of these words, 19990200, 20000229, 20991231 and 1999010121x, are not in the table above,
// so for them only the agreement of the two functions is tested, not a fixed code.
TEST(Chkdateword, TheLineCheckOnItsDateWord)
{
    // The date word alone gives the code that the whole line gets for it.
    const char* dates[] = {
        "19990101",   "19990100",     "19990000",        "19990200",       "20000229",
        "19000229",   "18000229",     "20991231",        "19990101215959", "1999010109",
        "1999010132", "1999010",      "199901012100000", "1999010a",       "17991231",
        "21000101",   "17991301",     "19991301",        "19990431",       "19990001",
        "20000230",   "19990229",     "199901010",       "1999010121000",  "1999010108",
        "1999010133", "199901012160", "19990101215960",  "1999010121x",
    };
    for (const char* d : dates)
        EXPECT_EQ(records::chkdateword(d, std::strlen(d)), records::chkline(withdate(d).c_str()))
            << d;
    // Only len characters are read: a date word is tested as it stands in its line.
    EXPECT_EQ(records::chkdateword("19990101 123 ABC", 8), 0);
    // With length 7 the word is 1999010, one digit short, which gets the same code 5 as in a whole
    // line.
    EXPECT_EQ(records::chkdateword("1999010 123 ABC", 7), 5);
}

}  // namespace
