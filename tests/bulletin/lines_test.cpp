// The routines the bulletins share, in the process: line layout and wrapping, observer codes
// and the key, day summaries and entries, state words, the peculiar objects' forms and the
// cells of the long-period and pulsating variables.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bulletin/bltnline.h"
#include "bulletin/daysum.h"
#include "bulletin/lpv.h"
#include "bulletin/obscodes.h"
#include "bulletin/pecobj.h"
#include "db/db.h"
#include "tests/bulletin/fixture.h"
#include "tests/support/files.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

using bltntest::tinydb;

// The name field is padded to 11 columns: 10 characters and a blank still give 11, and a name of
// 11 characters pushes the field to 12. For the 13-character nova name 14 characters are printed
// but the count is 12, so the count is not the printed length there.
TEST(Lines, NameAndTypeFields)
{
    struct {
        const char* disp;
        std::string out;
        int count;
    } names[] = {
        {"SS Cyg", "SS Cyg     ", 11},
        {"V1500 Cygn", "V1500 Cygn ", 11},
        {"V1500 Cygni", "V1500 Cygni ", 12},
        {"N AQL 1999 22", "N AQL 1999 22 ", 12},
    };
    for (const auto& c : names) {
        CaptureStdout();
        int n = bulletin::putname(c.disp);
        EXPECT_EQ(GetCapturedStdout(), c.out) << c.disp;
        EXPECT_EQ(n, c.count) << c.disp;
    }
    // A type costs its length plus 3 for the parentheses and the blank, so UGSS gives 4 + 3 = 7
    // and an empty type 3. An underscore, which lets a type stay one word, is printed as a blank.
    struct {
        std::string type, out;
        int count;
    } types[] = {{"UGSS", "(UGSS) ", 7}, {"", "() ", 3}, {"BE_UMa", "(BE UMa) ", 9}};
    for (auto& c : types) {
        CaptureStdout();
        int n = bulletin::puttype(c.type);
        EXPECT_EQ(GetCapturedStdout(), c.out);
        EXPECT_EQ(n, c.count);
    }
}

// An item may end exactly in column 77: 70 + 7 stays on the line. 70 + 8 = 78 does not, so a new
// line with 11 blanks, the width of the name field, comes first and the count restarts at 11 + 8 =
// 19.
TEST(Lines, WrapBefore77)
{
    struct {
        int count;
        std::string item;
        std::string out;
        int after;
    } cases[] = {
        {70, "1234567", "1234567", 77},
        {70, "12345678", "\n           12345678", 19},
        {0, "abc", "abc", 3},
    };
    for (const auto& c : cases) {
        CaptureStdout();
        int n = bulletin::putitem(c.item, c.count);
        EXPECT_EQ(GetCapturedStdout(), c.out) << c.count << " " << c.item;
        EXPECT_EQ(n, c.after);
    }
}

TEST(Lines, KeyRanges)
{
    // The records of CYGSS for May 1999 lie after CYGSS 199905 and below it followed by 0x7F.
    tinydb db({"CYGSS 19990430 100 A", "CYGSS 19990501 101 B", "CYGSS 19990531 102 C",
               "CYGSS 19990601 103 D", "CYGSSX 19990501 104 E"});
    std::string key = bulletin::monthkey("CYGSS", "199905");
    EXPECT_EQ(key, "CYGSS 199905");
    // CYGSSX must not fall into the range: its X stands where the key of CYGSS has a blank, and
    // sorts above it, so the key lies beyond the upper bound. The keys of 30 April and 1 June lie
    // just outside on either side.
    std::string upper = bulletin::upperof(key);
    db::cursor c;
    std::vector<std::string> got;
    ASSERT_EQ(bulletin::seekabove(db.h, c, key), 0);
    while (bulletin::below(c, upper)) {
        got.push_back(c.key);
        // The cursor may run off the end of the database before it reaches the upper key, so a
        // failed getnext has to end the loop as well.
        if (db::getnext(db.h, &c) != 0) break;
    }
    EXPECT_EQ(got, (std::vector<std::string>{"CYGSS 19990501 101 B", "CYGSS 19990531 102 C"}));
    EXPECT_EQ(bulletin::keyday("CYGSS 19990531 102 C"), 31);
    // A date word of seven digits has no whole day, and the answer is 0, which is no day of a
    // month.
    EXPECT_EQ(bulletin::keyday("CYGSS 1999053"), 0);
    // The upper key of a day of a name of 50 characters is longer than a key: the first key
    // above the whole text.
    std::string name(50, 'N');
    tinydb longdb({name + " 19990501", name + " 19990502"});
    ASSERT_EQ(bulletin::seekabove(longdb.h, c, bulletin::upperof(name + " 19990501")), 0);
    EXPECT_EQ(std::string(c.key), name + " 19990502");
    // Nothing lies above the last record's day, and seekabove reports that with -1.
    EXPECT_EQ(bulletin::seekabove(longdb.h, c, bulletin::upperof(name + " 19990502")), -1);
}

// Codes come out sorted and without duplicates, and an item is measured with its comma. From
// column 70, "ABC," ends at 74 and "DEF," would end at 78, so it moves to an indented line. From
// 71, "ABC," ends at 75 and the last item "DE", having no comma, ends at 77 and stays. With no
// codes the line end is still written.
TEST(Codes, StarLineEnd)
{
    struct {
        const char* what;
        std::vector<const char*> codes;
        int column;
        std::string out;
    } cases[] = {
        {"sorted once", {"XYZ", "ABC", "ABC"}, 20, "ABC,XYZ\n"},
        {"wrap after 74", {"ABC", "DEF", "GHI"}, 70, "ABC,\n           DEF,GHI\n"},
        {"last item without comma fits 77", {"ABC", "DE"}, 71, "ABC,DE\n"},
        {"no codes", {}, 30, "\n"},
    };
    for (const auto& c : cases) {
        bulletin::obscodes codes;
        for (const char* code : c.codes) bulletin::addcode(&codes, code);
        CaptureStdout();
        bulletin::putobslist(&codes, c.column);
        EXPECT_EQ(GetCapturedStdout(), c.out) << c.what;
    }
}

// addcode feeds two lists, one for the current star and one for the closing key, and each holds at
// most 100 codes. The lists must keep copies, because the test reuses one buffer for its codes.
TEST(Codes, HundredCodesAtMost)
{
    bulletin::obscodes codes;
    char code[8];
    for (int i = 0; i < 101; ++i) {
        std::snprintf(code, sizeof code, "%03d", i);
        bulletin::addcode(&codes, code);
    }
    EXPECT_EQ(codes.obslist.codes.size(), 100u);
    EXPECT_EQ(codes.keylist.codes.size(), 100u);
    EXPECT_EQ(codes.obslist.codes.back(), "099");
    EXPECT_EQ(codes.keylist.codes.back(), "099") << "the 101st reaches neither list";

    // The key list keeps filling from later stars while it has room, and then stops.
    bulletin::obscodes run;
    for (int i = 0; i < 60; ++i) {
        std::snprintf(code, sizeof code, "A%02d", i);
        bulletin::addcode(&run, code);
    }
    // Clearing the star's list leaves the 60 codes of the key list in place. Of the next 60 the
    // key list has room for 40, B00 to B39, while the star's list takes them all: a full key list
    // must not keep a code from the star's line.
    bulletin::clearcodes(run.obslist);
    for (int i = 0; i < 60; ++i) {
        std::snprintf(code, sizeof code, "B%02d", i);
        bulletin::addcode(&run, code);
    }
    EXPECT_EQ(run.obslist.codes.size(), 60u);
    EXPECT_EQ(run.keylist.codes.size(), 100u);
    EXPECT_EQ(run.keylist.codes.back(), "B39");
}

// Codes and file lines are both in ascending order, so putkey can match them in one pass. For QQQ
// the pass meets the line of XYZ, which is already beyond it; QQQ is printed alone, and that line
// must still be there for the next code. AB must not match the line of ABC, of which it is only
// the beginning.
TEST(Codes, KeyToObservers)
{
    kittest::scopeddir dir;
    kittest::writefile("OBSER.LST", "ABC Name\nABD Other\nXYZ Third\n");
    struct {
        const char* what;
        std::vector<const char*> codes;
        bool file;
        std::string out;
    } cases[] = {
        {"lines passed over and codes alone",
         {"XYZ", "QQQ", "ABD"},
         true,
         "\nKey to observers\n\nABD Other\nQQQ\nXYZ Third\n"},
        {"after the last line every code alone",
         {"ABC", "XYZ", "ZZ", "ZZZ"},
         true,
         "\nKey to observers\n\nABC Name\nXYZ Third\nZZ\nZZZ\n"},
        {"a short code matches only itself", {"AB"}, true, "\nKey to observers\n\nAB\n"},
        {"without the file", {"XYZ", "ABC", "QQQ"}, false, "\nKey to observers\n\nABC,QQQ,XYZ\n"},
    };
    for (const auto& c : cases) {
        bulletin::obscodes codes;
        for (const char* code : c.codes) bulletin::addkeycode(&codes, code);
        // A null file stands for a missing list, and then the codes come as one line joined by
        // commas instead of one line each.
        FILE* f = c.file ? std::fopen("OBSER.LST", "r") : nullptr;
        CaptureStdout();
        bulletin::putkey(&codes, f);
        EXPECT_EQ(GetCapturedStdout(), c.out) << c.what;
        // The file still belongs to the test after putkey, which must not close it.
        if (f) std::fclose(f);
    }
}

// The day entry of the records of one day, made through daysum.
TEST(Days, SummaryAndEntry)
{
    // An entry is the mean in tenths of a magnitude, then the day in parentheses. The width is
    // nominal: 3 for the value, 2 for the day, 2 for the parentheses and 1 for the blank make 8,
    // and each of the marks <, :, ?, * and ! adds 1. So "99(1) " counts 8 though it has 6
    // characters, and "<140:(12) " counts 10. A spread of 1.1 earns the !, one of 1.0 does not; a
    // fainter-than value 0.6 below the mean earns the *, one of 0.5 does not.
    struct {
        const char* what;
        std::vector<std::string> keys;
        std::string entry;
        int width;
    } cases[] = {
        {"mean of two", {"X 19990105 123 A", "X 19990105 125 B"}, "124(5) ", 8},
        {"fainter-than only, uncertain",
         {"X 19990112 <138: A", "X 19990112 <140: B"},
         "<140:(12) ",
         10},
        {"spread of exactly 1.0", {"X 19990101 110 A", "X 19990101 120 B"}, "115(1) ", 8},
        {"spread above 1.0",
         {"X 19990101 110 A", "X 19990101 115 B", "X 19990101 121 C"},
         "115(1)! ",
         9},
        {"fainter-than 0.5 below", {"X 19990101 120 A", "X 19990101 <125 B"}, "120(1) ", 8},
        {"fainter-than 0.6 below", {"X 19990101 120 A", "X 19990101 <126 B"}, "120(1)* ", 9},
        {"mean 12.0333",
         {"X 19990101 120 A", "X 19990101 120 B", "X 19990101 121 C"},
         "120(1) ",
         8},
        {"certain wins over uncertain", {"X 19990101 120: A", "X 19990101 120 B"}, "120(1) ", 8},
        {"uncertain wins over doubtful", {"X 19990101 120? A", "X 19990101 120: B"}, "120:(1) ", 9},
        {"doubtful only", {"X 19990101 120? A"}, "120?(1) ", 9},
        {"positives' mark, not the fainter-than one",
         {"X 19990101 120: A", "X 19990101 <125 B"},
         "120:(1) ",
         9},
        {"E and a band letter count", {"X 19990101 100V A E", "X 19990101 104B B"}, "102(1) ", 8},
        {"unparsed records passed over", {"X 19990101 1.2.3 A", "X 19990101 99 B"}, "99(1) ", 8},
        {"a time in the date word", {"X 1999010123 120 A", "X 19990101 130 B"}, "125(1) ", 8},
        {"bright and two-digit", {"X 19990120 85 A"}, "85(20) ", 8},
    };
    for (const auto& c : cases) {
        bulletin::obscodes codes;
        std::vector<std::string> keys = c.keys;
        keys.push_back("X 19990131 150 Z");  // a later day, not part of the summary
        // This record also gives getprev below something to step back to when the case's first key
        // is the lowest of its star.
        keys.push_back("W 19990101 150 Z");  // another star before
        tinydb db(keys);
        db::cursor cur;
        // Stepping back and forward again leaves the cursor on the stored record of the first
        // listed key. That need not be the first record of the day: "120 B" sorts before "120: A",
        // since a blank is lower than a colon. The case still expects the certain value to win, so
        // daysum has to take in the records before the cursor too.
        db::setkey(cur, c.keys.front().c_str());
        ASSERT_EQ(db::getprev(db.h, &cur), 0);
        ASSERT_EQ(db::getnext(db.h, &cur), 0) << c.what;
        bulletin::dayrec day;
        ASSERT_EQ(bulletin::daysum(&codes, db.h, cur, day), 0) << c.what;
        std::string text;
        EXPECT_EQ(bulletin::fmtday(text, day), c.width) << c.what;
        EXPECT_EQ(text, c.entry) << c.what;
        // putday must print exactly what fmtday builds and return the same nominal width, not the
        // number of characters written.
        CaptureStdout();
        EXPECT_EQ(bulletin::putday(day), c.width);
        EXPECT_EQ(GetCapturedStdout(), c.entry) << c.what;
    }
}

// The third record has a value that does not parse and the fourth a date word of four digits, so
// neither may add a code or count in the day.
TEST(Days, CodesAddedAndFailures)
{
    bulletin::obscodes codes;
    tinydb db({"X 19990101 120 A", "X 19990101 <130 B", "X 19990101 1.2.3 C", "X 1999 1 D"});
    db::cursor cur;
    db::setkey(cur, "X 19990101 120 A");
    bulletin::dayrec day;
    ASSERT_EQ(bulletin::daysumpos(&codes, db.h, cur, day), 0);
    EXPECT_EQ(codes.obslist.codes, (std::vector<std::string>{"A"})) << "positives only";
    // The same lists are used again without clearing: A is already there and stays single, and B,
    // the observer of the fainter-than value, joins it.
    ASSERT_EQ(bulletin::daysum(&codes, db.h, cur, day), 0);
    EXPECT_EQ(codes.obslist.codes, (std::vector<std::string>{"A", "B"})) << "every parsed record";
    ASSERT_EQ(bulletin::daysum(nullptr, db.h, cur, day), 0);
    EXPECT_EQ(day.npos + day.nlim, 2) << "the same summary without codes";
    EXPECT_EQ(std::string(cur.key), "X 19990101 120 A") << "the caller's cursor stays";
    // A key whose date word is short, and a key without a blank.
    db::setkey(cur, "X 1999");
    // -1 tells the caller that there is no summary: the key gives no whole date, or, in the last
    // case, no record carries the date.
    EXPECT_EQ(bulletin::daysum(nullptr, db.h, cur, day), -1);
    db::setkey(cur, "X");
    EXPECT_EQ(bulletin::daysum(nullptr, db.h, cur, day), -1);
    // A day without any key of its own.
    db::setkey(cur, "X 19990102 120 A");
    EXPECT_EQ(bulletin::daysum(nullptr, db.h, cur, day), -1);
}

// Makes a month summary by hand, with values in magnitudes. A count of 0 turns its range inside
// out, 1000.0 to -1000.0, so that no value lies in it. The fainter-than range has both ends at
// maxlim.
bulletin::monthrec summary(int npos, double minpos, double maxpos, int nlim, double maxlim)
{
    bulletin::monthrec mr{};
    mr.npos = static_cast<int16_t>(npos);
    mr.minpos = npos ? minpos : 1000.0;
    mr.maxpos = npos ? maxpos : -1000.0;
    mr.nlim = static_cast<int16_t>(nlim);
    mr.minlim = nlim ? maxlim : 1000.0;
    mr.maxlim = nlim ? maxlim : -1000.0;
    return mr;
}

TEST(Peculiar, StateWords)
{
    // Values are written as tenths times 0.1 because such a product need not equal the decimal
    // literal to the last bit, and the strict comparisons below turn on exact equality at 12.0 and
    // 15.0.
    bulletin::monthrec bright = summary(3, 110 * 0.1, 118 * 0.1, 0, 0);
    bulletin::monthrec faint = summary(2, 152 * 0.1, 156 * 0.1, 0, 0);
    bulletin::monthrec limonly = summary(0, 0, 0, 1, 155 * 0.1);
    // A clause is a digit that picks the word, one character that is ignored, and a threshold in
    // tenths. For 1 the faintest positive must be brighter than the threshold: values from 11.8 to
    // 12.0 fail 1:120, though 11.8 alone would pass. Clauses are tried from left to right and the
    // first that holds ends the search, so 1:120 4:100 2:100 gives the faint state for 15.2 to
    // 15.6. The number is kept in 16 bits: 65000 becomes 65000 - 65536 = -536, or -53.6
    // magnitudes, and nothing is that bright.
    struct {
        const char* what;
        bulletin::monthrec mr;
        const char* clauses;
        const char* word;
    } cases[] = {
        {"at maximum", bright, "1:120 2:150", "at maximum, "},
        {"at minimum", faint, "1:120 2:150", "at minimum, "},
        {"at minimum from fainter-than values", limonly, "1:120 2:150", "at minimum, "},
        {"possibly at minimum", limonly, "5:150", "possibly at minimum, "},
        {"possibly at minimum needs no positive", faint, "5:150", ""},
        {"bright state", bright, "3x125", "bright state, "},
        {"the digit alone chooses", bright, "1x125", "at maximum, "},
        {"faint state", faint, "4-150", "faint state, "},
        {"strictly below", summary(1, 118 * 0.1, 120 * 0.1, 0, 0), "1:120", ""},
        {"strictly above", summary(1, 150 * 0.1, 150 * 0.1, 0, 0), "2:150", ""},
        {"unknown first characters", bright, "6:200 x:200 0:200", ""},
        {"first that holds", faint, "1:120 4:100 2:100", "faint state, "},
        {"a failing clause passed over", bright, "2:150 1:120", "at maximum, "},
        {"a clause too short for a number is passed over", faint, "2 1:999", "at maximum, "},
        {"a last clause of one character", faint, "1:120 2", ""},
        {"a clause of two characters", faint, "2: 1:999", "at maximum, "},
        {"double blanks", faint, "1:120  2:150", "at minimum, "},
        {"a sign and blanks in the number", faint, "2:+150", "at minimum, "},
        {"a negative threshold", limonly, "4:-5", "faint state, "},
        {"digits up to the first other character", faint, "2:15x9", "at minimum, "},
        {"no number: threshold 0", limonly, "2:x", "at minimum, "},
        {"16-bit wrap: 65000 is -536", bright, "1:65000", ""},
        {"empty", bright, "", ""},
    };
    for (const auto& c : cases) {
        CaptureStdout();
        int n = bulletin::statewords(c.mr, c.clauses);
        std::string out = GetCapturedStdout();
        EXPECT_EQ(out, c.word) << c.what;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.word))) << c.what;
        // stateword returns the word with its comma but without the blank that statewords prints
        // after it, and null when no clause holds.
        const char* plain = bulletin::stateword(c.mr, c.clauses);
        EXPECT_EQ(plain ? std::string(plain) + " " : std::string(), c.word) << c.what;
    }
    EXPECT_EQ(bulletin::stateword(bright, nullptr), nullptr);
}

// The peculiar-object line of one star's month, through pecmonth.
TEST(Peculiar, Forms)
{
    struct {
        const char* what;
        std::vector<std::string> keys;
        std::string line;  // after the name and type fields "X          (T) "
    } cases[] = {
        {"fainter-than only, equal", {"X 19990103 <140: A", "X 19990105 <140: B"}, "<140: A,B\n"},
        {"one fainter-than value", {"X 19990103 <140 A"}, "<140(3) A\n"},
        {"fainter-than range", {"X 19990103 <135: A", "X 19990105 <142 B"}, "<135-<142 A,B\n"},
        {"one positive", {"X 19990117 123 A"}, "123(17) A\n"},
        {"one positive, uncertain, otherwise negative",
         {"X 19990117 123: A", "X 19990118 <140 B"},
         "123:(17) otherwise negative A,B\n"},
        {"a range below 1.5", {"X 19990101 120 A", "X 19990102 134: B"}, "120-134 A,B\n"},
        {"a spread of 1.5: the day list",
         {"X 19990101 120 A", "X 19990102 135 B"},
         "120(1) 135(2) A,B\n"},
        {"equal positives",
         {"X 19990101 120: A", "X 19990102 120: B", "X 19990103 <134 C"},
         "120: A,B,C\n"},
        {"a fainter-than value 1.6 below: the day list",
         {"X 19990101 120 A", "X 19990102 120 B", "X 19990103 <136 C"},
         "120(1) 120(2) <136(3) A,B,C\n"},
        {"last positive's day",
         {"X 19990101 <150 B", "X 19990109 124 A", "X 19990104 <130 C"},
         "124(9) otherwise negative A,B,C\n"},
        {"E and B, R, I left out of the summary",
         {"X 19990101 90 E E", "X 19990102 91B B", "X 19990103 92R R", "X 19990104 93I I",
          "X 19990105 123 A", "X 19990106 118V V"},
         "118-123 A,V\n"},
        {"the day list shows them and their positive codes",
         {"X 19990101 90 E E", "X 19990102 91B B", "X 19990105 123 A", "X 19990106 140V V",
          "X 19990107 <150 L"},
         "90(1) 91(2) 123(5) 140(6) <150(7) A,B,E,L,V\n"},
        {"only E and bands B, R, I: nothing", {"X 19990101 90 E E", "X 19990102 91R R"}, ""},
        {"no records in the month", {"X 19981231 90 A", "X 19990201 90 A"}, ""},
    };
    for (const auto& c : cases) {
        bulletin::obscodes codes;
        std::vector<std::string> keys = c.keys;
        // Another star follows directly, so reading past the last record of X would bring its code
        // Q into the line.
        keys.push_back("Y 19990101 100 Q");
        tinydb db(keys);
        CaptureStdout();
        bulletin::pecmonth(&codes, db.h, "X", "199901", "T", nullptr);
        // When nothing is to be reported, even the name and type fields must not appear, so they
        // cannot be printed before the records are looked at.
        std::string want = c.line.empty() ? "" : "X          (T) " + c.line;
        EXPECT_EQ(GetCapturedStdout(), want) << c.what;
    }
}

// The values run from 11.0 to 13.0, far enough apart to force the day list. The 18 columns are 11
// for the name field and 7 for "(UGWZ) ". Unlike putitem, this list breaks after an entry and does
// not indent the next line.
TEST(Peculiar, DayListBreaksPast80)
{
    // Nine days of nominal width 8 after 18 columns: 74 after the 7th, 82 after the 8th,
    // which ends the line and leaves 2; a day on which nothing parses shows nothing.
    std::vector<std::string> keys;
    // One digit is appended to the date, so this loop can only serve days 1 to 9; day 10 is added
    // in full below.
    for (int d = 1; d <= 8; ++d)
        keys.push_back("OPHV2051 1999010" + std::to_string(d) + (d == 1 ? " 110 A" : " 120 A"));
    keys.push_back("OPHV2051 19990109 1.2.3 A");
    keys.push_back("OPHV2051 19990110 130 A");
    bulletin::obscodes codes;
    tinydb db(keys);
    CaptureStdout();
    bulletin::pecmonth(&codes, db.h, "OPHV2051", "199901", "UGWZ", nullptr);
    EXPECT_EQ(GetCapturedStdout(),
              "V2051 Oph  (UGWZ) 110(1) 120(2) 120(3) 120(4) 120(5) 120(6) 120(7) 120(8) \n"
              "130(10) A\n");
}

// Days that do not parse leave no entry and no code: B is missing from the line of A and C. The
// key "X 1999011" sorts between 1 and 12 January and stops the reading, so the later day and its
// code C are not reached.
TEST(Dwarf, LineOfAStar)
{
    struct {
        const char* what;
        std::vector<std::string> keys;
        std::string out;
    } cases[] = {
        {"records only before the month, last star", {"X 19981231 120 A"}, ""},
        {"records only after the month", {"X 19990201 120 A"}, ""},
        {"only unparsed records", {"X 19990101 12.3 A", "X 19990102 <1.2.3 B"}, ""},
        {"an unparsed day between two",
         {"X 19990101 120 A", "X 19990102 12.3 B", "X 19990103 121 C"},
         "X          (T) 120(1) 121(3) A,C\n"},
        {"a key without a whole date ends the line",
         {"X 19990101 120 A", "X 1999011", "X 19990112 121 C"},
         "X          (T) 120(1) A\n"},
    };
    for (const auto& c : cases) {
        bulletin::obscodes codes;
        tinydb db(c.keys);
        CaptureStdout();
        bulletin::ugline(&codes, db.h, "X", "199901", "T");
        EXPECT_EQ(GetCapturedStdout(), c.out) << c.what;
        CaptureStdout();
        // The lists still hold the codes of the first call, and the line must come out the same,
        // A,C and not A,A,C,C.
        bulletin::starline(&codes, db.h, "X", "199901", "T", nullptr);
        EXPECT_EQ(GetCapturedStdout(), c.out) << c.what << " (bltn2)";
    }
}

TEST(Dwarf, OutburstListing)
{
    const std::string name = "X          ";  // the name field
    // The threshold is in tenths, and 0 accepts any positive. The listing begins with the day of
    // the first positive brighter than it, not marked E, and then runs on through the month
    // whatever the values: with 120 it begins at 11.5 and still lists 12.5. Before it goes the
    // nearest day within the seven before that has only fainter-than values, shown by its
    // faintest: <142 and not <140. From the 9th this reaches the 2nd but not the 1st, and it may
    // cross into the month before.
    struct {
        const char* what;
        int thres;
        std::vector<std::string> keys;
        std::string out;
    } cases[] = {
        {"from the first positive, with the look-back",
         0,
         {"X 19990103 <140 A", "X 19990105 123 B", "X 19990106 118 C", "X 19990108 <135 D"},
         name + "<140(3) 123(5) 118(6) <135(8) \n"},
        {"a threshold: the first record brighter than 12.0",
         120,
         {"X 19990102 130 A", "X 19990104 <135 B", "X 19990105 115 C", "X 19990106 125 D"},
         name + "<135(4) 115(5) 125(6) \n"},
        {"12.0 is not brighter than 120 tenths", 120, {"X 19990105 120 A"}, ""},
        {"a record marked E does not begin it",
         0,
         {"X 19990104 110 A E", "X 19990106 112 B"},
         name + "112(6) \n"},
        {"a fainter-than record does not begin it", 0, {"X 19990104 <110 A"}, ""},
        {"the whole day of the first record",
         0,
         {"X 19990105 <140 A", "X 19990105 110 B"},
         name + "110(5)* \n"},
        {"look-back: the nearest earlier day, its faintest value",
         0,
         {"X 19990101 <150 A", "X 19990103 <140 B", "X 19990103 <142 C", "X 19990104 110 D"},
         name + "<142(3) 110(4) \n"},
        {"look-back passes over a day with a positive",
         120,
         {"X 19990101 <140 A", "X 19990102 140 B", "X 19990103 110 C"},
         name + "<140(1) 110(3) \n"},
        {"look-back into the month before",
         0,
         {"X 19981229 <140 A", "X 19990102 110 B"},
         name + "<140(29) 110(2) \n"},
        {"look-back of exactly a week",
         0,
         {"X 19990102 <140 A", "X 19990109 110 B"},
         name + "<140(2) 110(9) \n"},
        {"look-back of eight days: none",
         0,
         {"X 19990101 <140 A", "X 19990109 110 B"},
         name + "110(9) \n"},
        {"look-back stays with the star",
         0,
         {"W 19990104 <140 A", "X 19990105 110 B"},
         name + "110(5) \n"},
        {"records only before the month", 0, {"X 19981231 110 A"}, ""},
        {"records only after the month", 0, {"X 19990201 110 A", "Y 19990101 110 A"}, ""},
    };
    for (const auto& c : cases) {
        tinydb db(c.keys);
        CaptureStdout();
        bulletin::ugburst(db.h, "X", "199901", c.thres);
        EXPECT_EQ(GetCapturedStdout(), c.out) << c.what;
        CaptureStdout();
        // For a name without a Greek letter both listings must agree to the byte, so one expected
        // text serves for the two.
        bulletin::ugburstplain(db.h, "X", "199901", c.thres);
        EXPECT_EQ(GetCapturedStdout(), c.out) << c.what << " (bltn2)";
    }
}

TEST(Dwarf, OutburstListingNamesAndWrap)
{
    std::vector<std::string> keys;
    for (int d = 1; d <= 20; ++d) keys.push_back(bulletin::strfmt("LYRalpha 199901%02d 110 A", d));
    tinydb db(keys);
    // Eight entries of nominal width 8 after the name field fill 75 columns; the ninth wraps.
    std::string entries;
    // The break follows the nominal widths, not the printed ones: by its characters the ninth
    // entry would still fit, 11 + 9 * 7 = 74, but it is counted as 75 + 8 = 83. The second line is
    // counted the same way and also holds eight entries.
    for (int d = 1; d <= 20; ++d) {
        if (d == 9 || d == 17) entries += "\n           ";
        entries += bulletin::strfmt("110(%d) ", d);
    }
    CaptureStdout();
    bulletin::ugburst(db.h, "LYRalpha", "199901", 0);
    // The Greek letter takes two bytes here and is spelled out by the plain listing, yet both name
    // fields fill 11 bytes, 2 + 1 + 3 + 5 and 5 + 1 + 3 + 2, so the breaks fall in the same
    // places.
    EXPECT_EQ(GetCapturedStdout(), "\x83\xbf Lyr     " + entries + "\n");
    CaptureStdout();
    bulletin::ugburstplain(db.h, "LYRalpha", "199901", 0);
    EXPECT_EQ(GetCapturedStdout(), "alpha Lyr  " + entries + "\n");
}

// ugbefore needs only the star and a whole date from the key: no record has to exist for "X
// 19990104". A key without a whole date prints nothing and returns 0. The record is uncertain, but
// its colon is not carried into the entry.
TEST(Dwarf, OutburstLookBack)
{
    tinydb db({"X 19990103 <140: A", "X 19990105 123 B"});
    struct {
        const char* key;
        std::string out;
    } cases[] = {
        {"X 19990105 123 B", "<140(3) "},
        {"X 19990104", "<140(3) "},
        {"X 19990103 <140: A", ""},  // the day itself is not before it
        {"X 19990111 123 B", ""},    // eight days on
        {"X 1999", ""},
        {"X", ""},
    };
    for (const auto& c : cases) {
        CaptureStdout();
        int n = bulletin::ugbefore(db.h, c.key);
        EXPECT_EQ(GetCapturedStdout(), c.out) << c.key;
        // The count here is the number of characters written, 8 for "<140(3) ", and not a nominal
        // width as for a day entry.
        EXPECT_EQ(n, static_cast<int>(c.out.size())) << c.key;
    }
}

TEST(Cells, BinsAndCells)
{
    // The month is cut into days 1 to 9, 10 to 19 and 20 to the end. Day 31 belongs to the last
    // bin, and days outside the month are held to the nearest bin, so the result can serve as an
    // index from 0 to 2 even for a bad date.
    struct {
        int day, bin;
    } bins[] = {{1, 0},  {9, 0},  {10, 1}, {19, 1},   {20, 2},
                {30, 2}, {31, 2}, {0, 0},  {-159, 0}, {99, 2}};
    for (const auto& c : bins) EXPECT_EQ(bulletin::binof(c.day), c.bin) << c.day;

    // A cell is 5 characters wide, so columns stay aligned. Positives are kept as a sum and a
    // count, (8.2 + 8.6) / 2 = 8.4 giving 84, and one positive is enough to hide the fainter-than
    // value. The -10000.0 goes with a count of 0 and lies below any real magnitude.
    struct {
        bulletin::cellrec cell;
        std::string out;
    } cells[] = {
        {{82 * 0.1 + 86 * 0.1, -10000.0, 2, 0}, "  84 "},
        {{0, 139 * 0.1, 0, 2}, "<139 "},
        {{101 * 0.1, 139 * 0.1, 1, 1}, " 101 "},
        {{0, -10000.0, 0, 0}, " --- "},
    };
    for (const auto& c : cells) {
        std::string line;
        bulletin::fmtcell(line, c.cell);
        EXPECT_EQ(line, c.out);
    }
    records::magrec m{};
    // The whole band text is compared, with case: B, I, R and C are not visual, while an empty
    // band, PV and a small b are taken as visual.
    struct {
        const char* mode;
        int vis;
    } bands[] = {{"", 1}, {"V", 1}, {"B", 0}, {"I", 0}, {"R", 0}, {"C", 0}, {"PV", 1}, {"b", 1}};
    for (const auto& c : bands) {
        std::strcpy(m.mode, c.mode);
        EXPECT_EQ(bulletin::visband(m), c.vis) << c.mode;
    }
}

// The twelve months end with the given one, the oldest at index 0. For March 1995 the first is 3 -
// 11 = -8, which is April 1994. Month 0 of 1995 is taken as December 1994, so a caller may step
// back one month from January without adjusting the year.
TEST(Cells, TwelveMonths)
{
    struct {
        int year, month;
        int y0, m0, y11, m11;
    } cases[] = {
        {1995, 3, 1994, 4, 1995, 3}, {1995, 12, 1995, 1, 1995, 12}, {1995, 11, 1994, 12, 1995, 11},
        {1995, 1, 1994, 2, 1995, 1}, {1995, 0, 1994, 1, 1994, 12},
    };
    for (const auto& c : cases) {
        int years[12], months[12];
        bulletin::pulsmonths(c.year, c.month, years, months);
        EXPECT_EQ(years[0], c.y0) << c.year << c.month;
        EXPECT_EQ(months[0], c.m0) << c.year << c.month;
        EXPECT_EQ(years[11], c.y11) << c.year << c.month;
        EXPECT_EQ(months[11], c.m11) << c.year << c.month;
        // Neighbouring months must follow on across the year's end: 12 % 12 + 1 = 1.
        for (int i = 1; i < 12; ++i) EXPECT_EQ(months[i], months[i - 1] % 12 + 1);
    }
}

TEST(Cells, PulsatingSecondLine)
{
    std::vector<const char*> twenty;
    // The cases keep pointers to these codes, so each needs a row of its own that outlives the
    // loop; three characters and the terminating zero fill the 4 bytes.
    static char codes[20][4];
    for (int i = 0; i < 20; ++i) {
        std::snprintf(codes[i], sizeof codes[i], "A%02d", i + 1);
        twenty.push_back(codes[i]);
    }
    // The type is padded so that the codes begin in column 8, and a wrapped line is indented by
    // the same 8. The line is ended after a comma, not before an item. With exactly 17 codes the
    // last has no comma: 8 + 4 * 16 + 3 = 75, and no empty line follows.
    struct {
        const char* what;
        const char* type;
        std::vector<const char*> codes;
        std::string out;
    } cases[] = {
        {"type of two: three blanks", "SR", {"XYZ", "ABC"}, " (SR)   ABC,XYZ\n"},
        {"type of five: no blanks", "DCEPS", {"ABC"}, " (DCEPS)ABC\n"},
        {"empty type", "", {}, " ()     \n"},
        // 8 + 4 * 17 = 76 after the 17th comma: the line ends after it.
        {"wrap after the comma past 75", "Mira", twenty,
         " (Mira) A01,A02,A03,A04,A05,A06,A07,A08,A09,A10,A11,A12,A13,A14,A15,A16,A17,\n"
         "        A18,A19,A20\n"},
        {"the last code never wraps", "Mira",
         std::vector<const char*>(twenty.begin(), twenty.begin() + 17),
         " (Mira) A01,A02,A03,A04,A05,A06,A07,A08,A09,A10,A11,A12,A13,A14,A15,A16,A17\n"},
    };
    for (const auto& c : cases) {
        bulletin::lpvcodes star;
        for (const char* code : c.codes) bulletin::addcode4(&star, code);
        CaptureStdout();
        bulletin::putpulsobs(&star, c.type);
        EXPECT_EQ(GetCapturedStdout(), c.out) << c.what;
    }
    bulletin::lpvcodes full;
    char code[8];
    for (int i = 0; i < 101; ++i) {
        std::snprintf(code, sizeof code, "%03d", i);
        bulletin::addcode4(&full, code);
    }
    EXPECT_EQ(full.lpvobs.codes.size(), 100u) << "the 101st observer is not listed";
}

TEST(Lists, LinesAndWords)
{
    // clang-format off
    struct {
        const char* what;
        std::string text;
        std::vector<bulletin::listline> stars;
    } cases[] = {
        {"name, type and the rest", "CYGSS UGSS 1\n", {{"CYGSS", "UGSS", "1", "UGSS 1"}}},
        {"no blank", "LEOT\n", {{"LEOT", "", "", ""}}},
        {"one blank", "CAMZ UGZ\n", {{"CAMZ", "UGZ", "", "UGZ"}}},
        {"clauses", "PERGK NL 1:120 2:150\n", {{"PERGK", "NL", "1:120 2:150", "NL 1:120 2:150"}}},
        {"CR LF and a last line without a line end", "A B\r\nC D",
         {{"A", "B", "", "B"}, {"C", "D", "", "D"}}},
        {"a carriage return inside the line", "A B\rC D\n", {{"A", "B", "", "B"}}},
        {"0x1A ends the file", "A B\n\x1a" "C D\n", {{"A", "B", "", "B"}}},
        {"empty line", "\nA\n", {{"", "", "", ""}, {"A", "", "", ""}}},
        {"a long line is one star", "A B " + std::string(251, 'c') + "D E\nF\n",
         {{"A", "B", std::string(251, 'c'), "B " + std::string(251, 'c')}, {"F", "", "", ""}}},
        {"name and type held to 79", std::string(90, 'n') + " " + std::string(85, 't') + "\n",
         {{std::string(79, 'n'), std::string(79, 't'), "", std::string(85, 't')}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        kittest::scopeddir dir;
        kittest::writefile("L", c.text);
        FILE* f = std::fopen("L", "r");
        platform::LineReader in(f);
        std::vector<bulletin::listline> got;
        // One record serves for the whole file, so nextstar must set all four fields: after the
        // long line, the star F may not keep its type, clauses or comment.
        bulletin::listline star;
        while (bulletin::nextstar(in, star)) got.push_back(star);
        std::fclose(f);
        // The sizes must agree before the loop, which indexes both vectors by the count of the
        // stars read.
        ASSERT_EQ(got.size(), c.stars.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, c.stars[i].name) << c.what;
            EXPECT_EQ(got[i].type, c.stars[i].type) << c.what;
            EXPECT_EQ(got[i].clauses, c.stars[i].clauses) << c.what;
            EXPECT_EQ(got[i].comment, c.stars[i].comment) << c.what;
        }
    }
}

}  // namespace
