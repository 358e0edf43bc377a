/*
 * Checks the list of observer symbols: parsing and loading pattern.lst, looking up, counting and
 * deleting entries, printing the legend and paging the strip viewer. A list starts empty and reads
 * its file at the first lookup, so the tests write the file and set SYS2 before they touch the
 * list. Looking up an unknown observer adds nothing, while counting one gives it an entry of its
 * own, with the "*" symbol or else the default square. The last tests join the list to plotted
 * observations, where the legend has to agree with what is drawn.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "pc98/graph.h"
#include "plot/lightcurve.h"
#include "plot/pattern.h"
#include "tests/plot/plottest.h"
#include "tests/support/doubles.h"
#include "tests/support/files.h"

using plottest::frameof;
using plottest::LCWIN;
using plottest::memobs;

namespace {

// The legend as prnpatcnt writes it.
std::string legend(plot::patlist* pl)
{
    // open_memstream allocates the buffer and sets both variables when the stream is flushed or
    // closed, so the text is read after fclose. The string copies it before free, which is the
    // caller's duty.
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    plot::prnpatcnt(pl, f);
    std::fclose(f);
    std::string s(buf, len);
    std::free(buf);
    return s;
}

// A fresh list for each test, and a scratch directory for the pattern file.
class Pattern : public ::testing::Test {
protected:
    // Tests that load from here set SYS2 to this path plus a slash, since the name pattern.lst is
    // appended as it stands.
    kittest::scopeddir dir;
    plot::patlist pl;
    void file(const std::string& text) { kittest::writefile(dir.path() + "/pattern.lst", text); }
};

}  // namespace

// A code has at most three characters and a size is 1 to 10. Missing cells are filled with 0 up to
// size * size, so "77" with size 2 becomes "7700", but one cell too many fails the line. The
// digits 8 and 9 are no colours and become 0, as in "123456700". A null cells entry stands for the
// 100 cells of size 10, a 7 and 99 zeros.
TEST_F(Pattern, ParsepatLimitsAndCells)
{
    struct {
        const char* line;
        int result;
        const char* code;
        int size;
        const char* cells;
    } cases[] = {
        {"ABC 3 123456789", 0, "ABC", 3, "123456700"},
        {"AB 2 77", 0, "AB", 2, "7700"},
        {"  X\t1   5", 0, "X", 1, "5"},
        {"* 1 0", 0, "*", 1, "0"},
        {"AB 10 7", 0, "AB", 10, nullptr},
        {"AB 2 77777", -1, "", 0, ""},
        {"ABCD 1 7", -1, "", 0, ""},
        {"AB 11 7", -1, "", 0, ""},
        {"AB 0 7", -1, "", 0, ""},
        {"AB -1 7", -1, "", 0, ""},
        {"AB 2", -1, "", 0, ""},
        {"AB x 77", -1, "", 0, ""},
        {"", -1, "", 0, ""},
    };
    for (const auto& c : cases) {
        plot::patrec p{};
        EXPECT_EQ(plot::parsepat(&p, c.line), c.result) << c.line;
        // After a failure only the result is checked, so the empty values in those rows are
        // placeholders.
        if (c.result != 0) continue;
        EXPECT_STREQ(p.code, c.code) << c.line;
        EXPECT_EQ(p.size, c.size) << c.line;
        EXPECT_EQ(p.count, 0);
        EXPECT_EQ(std::string(p.cells), c.cells ? c.cells : "7" + std::string(99, '0')) << c.line;
    }
    // Line length: 110 characters are read, 111 are not.
    std::string ok = "AB 2 77" + std::string(103, ' ');
    // The text "AB 2 77" has 7 characters and the padding 103, which makes 110; one more blank
    // passes the limit although it adds no cell.
    std::string longer = ok + " ";
    plot::patrec p{};
    EXPECT_EQ(plot::parsepat(&p, ok.c_str()), 0);
    EXPECT_EQ(plot::parsepat(&p, longer.c_str()), -1);
}

// SYS2 is the front part and PAT the file name, with pattern.lst when PAT is unset. A directory
// without its final backslash runs into the name, so "A:\SYS" gives "A:\SYSpattern.lst".
TEST_F(Pattern, DefaultPathJoinsSys2AndPatWithoutASeparator)
{
    struct {
        std::map<std::string, std::string> vars;
        const char* path;
    } cases[] = {
        {{{"SYS2", "A:\\SYS\\"}}, "A:\\SYS\\pattern.lst"},
        {{{"SYS2", "A:\\SYS"}}, "A:\\SYSpattern.lst"},
        {{{"SYS2", "A:\\SYS\\"}, {"PAT", "OBS.PAT"}}, "A:\\SYS\\OBS.PAT"},
        {{{"PAT", "OBS.PAT"}}, "OBS.PAT"},
        {{}, "pattern.lst"},
    };
    for (const auto& c : cases) {
        kittest::mapenv env(c.vars);
        char path[256];
        plot::patpath(path, sizeof path);
        EXPECT_STREQ(path, c.path);
    }
}

TEST_F(Pattern, LoadpatReadsGoodLinesAndLaterCodesReplaceEarlierOnes)
{
    // Three lines are skipped without ending the load: a size that is no number, a code that is
    // too long and a line of 120 characters. The carriage return after XYZ is not taken for a
    // cell, and Q is read although no newline ends it.
    file("ABC 1 1\nbad line\nXYZ 2 22\r\nABC 1 3\nTOOLONGCODE 1 1\n" + std::string(120, 'x') +
         "\nQ 1 4");
    kittest::mapenv env({{"SYS2", dir.path() + "/"}});
    // This first lookup loads the file. The second ABC line replaces the cells but keeps the first
    // one's place, so ABC is still entry 0 and the count is 3.
    EXPECT_EQ(plot::findpat(&pl, "ABC")->cells[0], '3');
    EXPECT_EQ(plot::patcount(&pl), 3);
    EXPECT_STREQ(plot::nthpat(&pl, 0)->code, "ABC");
    EXPECT_STREQ(plot::nthpat(&pl, 1)->code, "XYZ");
    EXPECT_STREQ(plot::nthpat(&pl, 1)->cells, "2200");
    EXPECT_STREQ(plot::nthpat(&pl, 2)->code, "Q");
    EXPECT_EQ(plot::nthpat(&pl, 3), nullptr);
    // The file has no "*" entry, so an unknown code gets the built-in square itself, and the same
    // pointer comes back.
    EXPECT_EQ(plot::findpat(&pl, "NONE"), plot::defpat());
    EXPECT_STREQ(plot::defpat()->cells, "7777");
    EXPECT_EQ(plot::defpat()->size, 2);
    // A reload replaces the list and reuses its blocks.
    file("K 1 5\n");
    // A null path means the default one built from SYS2.
    EXPECT_EQ(plot::loadpat(&pl, nullptr), 0);
    EXPECT_EQ(plot::patcount(&pl), 1);
    EXPECT_EQ(plot::lookpat(&pl, "ABC"), nullptr);
    // A failed load also empties the list, so K from the load before must be gone.
    EXPECT_EQ(plot::loadpat(&pl, (dir.path() + "/missing.lst").c_str()), -1);
    EXPECT_EQ(plot::patcount(&pl), 0);
}

TEST_F(Pattern, MissingFileLeavesTheListEmptyAndObserversGetTheDefaultSquare)
{
    kittest::mapenv env({{"SYS2", dir.path() + "/"}});
    // findpat returns the square without adding an entry, which is why the count stays 0 and the
    // legend is empty until cntpat is called.
    EXPECT_EQ(plot::findpat(&pl, "ABC"), plot::defpat());
    EXPECT_EQ(plot::patcount(&pl), 0);
    EXPECT_EQ(legend(&pl), "");
    EXPECT_EQ(plot::cntpat(&pl, "ABC"), 0);
    EXPECT_EQ(plot::cntpat(&pl, "ABC"), 0);
    // cntpat made an entry holding a copy of the default cells, and the second call raised its
    // count instead of adding another.
    EXPECT_STREQ(plot::lookpat(&pl, "ABC")->cells, "7777");
    EXPECT_EQ(plot::lookpat(&pl, "ABC")->count, 2);
    EXPECT_EQ(legend(&pl), "ABC     2 \n");
}

TEST_F(Pattern, ObserversWithoutAPatternGetTheStarSymbolAndStayInTheList)
{
    file("* 3 123456789\nABC 1 1\n");
    kittest::mapenv env({{"SYS2", dir.path() + "/"}});
    // NEW takes the size and cells of "*" but is stored and counted under its own code, which
    // makes three entries with "*" and ABC.
    EXPECT_EQ(plot::cntpat(&pl, "NEW"), 0);
    const plot::patrec* p = plot::lookpat(&pl, "NEW");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->size, 3);
    EXPECT_STREQ(p->cells, "123456700");
    EXPECT_EQ(p->count, 1);
    EXPECT_EQ(plot::patcount(&pl), 3);
    // Clearing sets counts to 0 and keeps the entries. A list with entries but no counts prints a
    // bare newline, unlike an empty list, which prints nothing.
    plot::clrpatcnt(&pl);
    EXPECT_EQ(plot::lookpat(&pl, "NEW")->count, 0);
    EXPECT_EQ(legend(&pl), "\n");
}

// An item is the code right-aligned in 3 columns, the count in 6 and a blank. A newline follows
// the sixth item and another ends the legend, so exactly six observers leave an empty line and a
// seventh fills it.
TEST_F(Pattern, LegendIsSortedByteWiseSixToALine)
{
    file("ABC 1 1\n");
    kittest::mapenv env({{"SYS2", dir.path() + "/"}});
    for (const char* code : {"ABC", "AB1", "AB", "Z", "ABC", "*", "M", "B"})
        plot::cntpat(&pl, code);
    // "*" is never listed; AB < AB1 < ABC.
    EXPECT_EQ(legend(&pl), " AB     1 AB1     1 ABC     2   B     1   M     1   Z     1 \n\n");
    plot::cntpat(&pl, "Q");
    EXPECT_EQ(legend(&pl),
              " AB     1 AB1     1 ABC     2   B     1   M     1   Q     1 \n  Z     1 \n");
    // An observer not counted this time drops out.
    plot::clrpatcnt(&pl);
    plot::cntpat(&pl, "Z");
    // With five digits the count still leaves one blank after the code. It is exactly 99999
    // because the earlier count of M was cleared.
    for (int i = 0; i < 99999; i++) plot::cntpat(&pl, "M");
    EXPECT_EQ(legend(&pl), "  M 99999   Z     1 \n");
}

TEST_F(Pattern, DeletedEntriesFreeTheirBlockForTheNextPattern)
{
    file("A 1 1\nB 1 2\nC 1 3\n");
    kittest::mapenv env({{"SYS2", dir.path() + "/"}});
    // Loads the file, so that there is something to delete.
    plot::findpat(&pl, "A");
    // Taking out the middle entry must close the gap in the numbering, so C moves from place 2 to
    // 1.
    EXPECT_EQ(plot::delpat(&pl, "B"), 0);
    EXPECT_EQ(plot::delpat(&pl, "B"), -1);
    EXPECT_EQ(plot::patcount(&pl), 2);
    EXPECT_STREQ(plot::nthpat(&pl, 0)->code, "A");
    EXPECT_STREQ(plot::nthpat(&pl, 1)->code, "C");
    plot::patrec d{};
    plot::parsepat(&d, "D 1 4");
    // D goes to the end of the list, not into B's old place, and C must keep its own cells when a
    // freed block is used again.
    EXPECT_EQ(plot::addpat(&pl, &d), 0);
    EXPECT_EQ(plot::patcount(&pl), 3);
    EXPECT_STREQ(plot::nthpat(&pl, 2)->code, "D");
    EXPECT_EQ(plot::lookpat(&pl, "C")->cells[0], '3');
}

// The same records must be skipped here as in the plot, or the legend would name observers who
// have no symbol on it.
TEST_F(Pattern, TallyCountsWhatThePlotDraws)
{
    file("ABC 1 3\nHID 1 0\n* 2 6666\n");
    memobs db(
        {
            "CYGSS 19990101 100 ABC",  // before the span
            "CYGSS 19990103 100 ABC",
            "CYGSS 19990104 <110 ABC",   // fainter than: only with fntflag 1
            "CYGSS 19990105 110 HID",    // hidden
            "CYGSS 19990106 110 NEW",    // "*" symbol, listed under its own code
            "CYGSS 19990107 110 ABC E",  // mark E
            "CYGSS 19990108 1x0 ABC",    // does not parse
            "CYGSSX 19990105 100 ZZZ",   // another star
        },
        {{"SYS2", dir.path() + "/"}});
    plot::plotscale f =
        frameof(LCWIN, records::str2jd("19990102"), records::str2jd("19990112"), 8.0, 14.0);
    char* buf = nullptr;
    size_t len = 0;
    FILE* out = open_memstream(&buf, &len);
    plot::tallyobs(&pl, db.h, &f, "CYGSS", 1, out);
    // Counts start afresh in each call: ABC falls from 2 to 1 when the fainter-than record is left
    // out, instead of growing to 3.
    plot::tallyobs(&pl, db.h, &f, "CYGSS", 0, out);
    std::fclose(out);
    EXPECT_EQ(std::string(buf, len), "ABC     2 NEW     1 \nABC     1 NEW     1 \n");
    std::free(buf);
}

// A symbol made of nothing but 0 cells hides its observer, and through "*" this reaches those
// without a pattern of their own. NEW is neither drawn nor given an entry, while ABC keeps its own
// symbol.
TEST_F(Pattern, AStarPatternOfOneBlankCellHidesEveryOtherObserver)
{
    file("* 1 0\nABC 1 3\n");
    kittest::memscreen s;
    memobs db({"CYGSS 19990103 100 ABC", "CYGSS 19990104 110 NEW"}, {{"SYS2", dir.path() + "/"}});
    plot::plotscale f =
        frameof(LCWIN, records::str2jd("19990102"), records::str2jd("19990112"), 8.0, 14.0);
    EXPECT_EQ(
        s.drawn([&] { plot::plotobs(&pl, db.h, &f, "CYGSS", 1); }),
        (std::vector<std::string>{std::to_string(plot::jdtox(&f, records::str2jd("19990103"))) +
                                  "," + std::to_string(plot::magtoy(&f, 10.0)) + "=3"}));
    EXPECT_EQ(plot::lookpat(&pl, "NEW"), nullptr);
    // With a null stream the observations are counted and nothing is printed; the legend is
    // fetched separately below.
    plot::tallyobs(&pl, db.h, &f, "CYGSS", 1, nullptr);
    EXPECT_EQ(plot::lookpat(&pl, "NEW"), nullptr);
    EXPECT_EQ(legend(&pl), "ABC     1 \n");
}

TEST_F(Pattern, StripViewerDrawsCodesAndCells)
{
    file("A 1 1\nB 2 2222\n");
    kittest::mapenv env({{"SYS2", dir.path() + "/"}});
    kittest::memscreen s;
    plot::findpat(&pl, "A");
    pc98::gcls();
    // The result is the number of entries shown. Places are 25 pixels wide and the cells begin 10
    // rows below the given y, so B's two by two square covers 25 to 26 and 321 to 322.
    EXPECT_EQ(plot::showpats(&pl, 0, 311, 0, 20), 2);
    EXPECT_EQ(s.pixel(0, 321), 1);
    EXPECT_EQ(s.pixel(25, 321), 2);
    EXPECT_EQ(s.pixel(26, 322), 2);
    EXPECT_EQ(s.pixel(1, 321), 0);
    // Starting from entry 1 leaves only B.
    EXPECT_EQ(plot::showpats(&pl, 0, 311, 1, 20), 1);
}

TEST_F(Pattern, StripViewerPagesARowOf20AtATime)
{
    // 45 entries: the codes 00 to 44, each one cell of colour i % 7 + 1.
    std::string text;
    // The codes are padded to two digits, within the limit of three. Colours run from 1 to 7, so 0
    // can mean an empty place, and rows differ: entries 0, 20 and 40 have colours 1, 7 and 6.
    for (int i = 0; i < 45; i++)
        text += (i < 10 ? "0" : "") + std::to_string(i) + " 1 " + std::to_string(i % 7 + 1) + "\n";
    file(text);
    kittest::mapenv env({{"SYS2", dir.path() + "/"}});
    kittest::memscreen s;
    plot::findpat(&pl, "00");
    // The cells of the 20 places of the strip row at y, and the colours of entries from on.
    auto row = [&](int y) {
        std::vector<int> cells;
        for (int k = 0; k < 20; k++) cells.push_back(s.pixel(25 * k, y + 10));
        return cells;
    };
    // Places past entry 44 are expected black, so the row from 40 has five colours and fifteen
    // zeros.
    auto entries = [](int from) {
        std::vector<int> cells;
        for (int i = from; i < from + 20; i++) cells.push_back(i < 45 ? i % 7 + 1 : 0);
        return cells;
    };
    pc98::gcls();
    plot::showpat0(&pl);
    EXPECT_EQ(row(311), entries(0));
    EXPECT_EQ(row(336), entries(20));
    // Two rows are in view and a step moves by one, so the lower row becomes the upper one.
    plot::patnext(&pl);
    EXPECT_EQ(row(311), entries(20));
    EXPECT_EQ(row(336), entries(40));
    plot::patnext(&pl);  // the last entries are in view: nothing moves
    EXPECT_EQ(row(311), entries(20));
    EXPECT_EQ(row(336), entries(40));
    plot::patprev(&pl);
    EXPECT_EQ(row(311), entries(0));
    EXPECT_EQ(row(336), entries(20));
    // Going back stops at entry 0 and must not run to a negative start.
    plot::patprev(&pl);  // at the first row already
    EXPECT_EQ(row(311), entries(0));
}
