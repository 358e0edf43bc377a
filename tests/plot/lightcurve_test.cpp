/*
 * Checks how a star's observations become symbols on an in-memory screen, and how magnitudes and
 * date spans are read from the text records. Observations come from memobs, symbols from a scratch
 * pattern.lst that is read when the drawing first looks up an observer, and pictures are compared
 * as lists of coloured pixels written "x,y=colour". Places on the plot are worked out with jdtox
 * and magtoy rather than written as numbers, so these tests fix what is drawn and in which colour,
 * not the arithmetic of the scale.
 */
#include <gtest/gtest.h>

#include "pc98/graph.h"
#include "pc98/mouse.h"
#include "plot/lightcurve.h"
#include "plot/pattern.h"
#include "tests/plot/plottest.h"
#include "tests/support/doubles.h"
#include "tests/support/files.h"

using plottest::frameof;
using plottest::LCWIN;
using plottest::memobs;

namespace {

using pixels = std::vector<std::string>;

// The cells are size * size colour digits row by row, where 0 shows nothing: "1234" with size 2 is
// 1 2 above 3 4. The empty braces zero the count, and snprintf cuts a text too long for its array
// instead of running past it.
plot::patrec pat(const char* code, int size, const char* cells)
{
    plot::patrec p{};
    std::snprintf(p.code, sizeof p.code, "%s", code);
    p.size = int16_t(size);
    std::snprintf(p.cells, sizeof p.cells, "%s", cells);
    return p;
}

// Lists of these strings run row by row from the top, and left to right within a row, so expected
// pixels must be written in that order.
std::string px(int x, int y, int c)
{
    return std::to_string(x) + "," + std::to_string(y) + "=" + std::to_string(c);
}

// A pattern file in a scratch directory, for SYS2 to name, and the list that reads it.
struct patfile {
    // The file is opened at the first lookup, not in the constructor, so the object must live
    // until then. SYS2 has to be this path with a slash added, because the file name is appended
    // without a separator.
    kittest::scopeddir dir;
    plot::patlist pats;
    explicit patfile(const std::string& text)
    {
        kittest::writefile(dir.path() + "/pattern.lst", text);
    }
};

}  // namespace

// The top left cell lies (size - 1) / 2 whole pixels left of and above the point: 0 for size 2, 1
// for sizes 3 and 4. Size 4 at 100 therefore covers 99 to 102.
TEST(Lightcurve, PutpatternCentresOddSizesAndPutsTheExtraRowRightAndBelow)
{
    kittest::memscreen s;
    pc98::rect win{39, 600, 40, 358};
    plot::patrec two = pat("A", 2, "1234");
    EXPECT_EQ(s.drawn([&] { plot::putpattern(win, 100, 100, &two); }),
              (pixels{px(100, 100, 1), px(101, 100, 2), px(100, 101, 3), px(101, 101, 4)}));
    plot::patrec three = pat("B", 3, "707070707");
    EXPECT_EQ(
        s.drawn([&] { plot::putpattern(win, 100, 100, &three); }),
        (pixels{px(99, 99, 7), px(101, 99, 7), px(100, 100, 7), px(99, 101, 7), px(101, 101, 7)}));
    plot::patrec four = pat("C", 4, "6000000000000006");
    EXPECT_EQ(s.drawn([&] { plot::putpattern(win, 100, 100, &four); }),
              (pixels{px(99, 99, 6), px(102, 102, 6)}));
    // The size decides how many cells are used, so nothing appears although the text holds a 7.
    plot::patrec none = pat("D", 0, "7");
    EXPECT_TRUE(s.drawn([&] { plot::putpattern(win, 100, 100, &none); }).empty());
}

// A cell must lie strictly between x0 and x1 and between y0 and y1, or symbols would break the
// frame line. At x = 39 the columns are 38, 39 and 40, and only 40 is inside.
TEST(Lightcurve, SymbolCellsOnTheOutlineAreNotDrawn)
{
    kittest::memscreen s;
    pc98::rect win{39, 600, 40, 358};
    plot::patrec full = pat("A", 3, "777777777");
    // At the left edge only the column right of x0 remains; at the bottom only the row above.
    EXPECT_EQ(s.drawn([&] { plot::putpattern(win, 39, 100, &full); }),
              (pixels{px(40, 99, 7), px(40, 100, 7), px(40, 101, 7)}));
    EXPECT_EQ(s.drawn([&] { plot::putpattern(win, 300, 358, &full); }),
              (pixels{px(299, 357, 7), px(300, 357, 7), px(301, 357, 7)}));
    // At a corner both limits apply: of columns 599 to 601 and rows 39 to 41 one cell is left.
    EXPECT_EQ(s.drawn([&] { plot::putpattern(win, 600, 40, &full); }), (pixels{px(599, 41, 7)}));
}

// The tip is the observation's own place and the arms rise two pixels to either side. At 40,42 the
// pixels 38,40, 39,41 and 42,40 would fall on or beyond x0 = 39 or y0 = 40, which leaves two.
TEST(Lightcurve, FainterIsARedVOpeningUpwardsOnBlackPixelsInsideTheWindow)
{
    kittest::memscreen s;
    pc98::rect win{39, 600, 40, 358};
    EXPECT_EQ(
        s.drawn([&] { plot::fainter(win, 100, 100); }),
        (pixels{px(98, 98, 2), px(102, 98, 2), px(99, 99, 2), px(101, 99, 2), px(100, 100, 2)}));
    // Over an earlier symbol only the black pixels are added.
    plot::patrec sq = pat("A", 2, "5555");
    // The symbol has to come first. It covers 99 to 100 both ways, so the V's pixels at 99,99 and
    // 100,100 keep colour 5 and its other three turn red.
    EXPECT_EQ(s.drawn([&] {
        plot::putpattern(win, 99, 99, &sq);
        plot::fainter(win, 100, 100);
    }),
              (pixels{px(98, 98, 2), px(102, 98, 2), px(99, 99, 5), px(100, 99, 5), px(101, 99, 2),
                      px(99, 100, 5), px(100, 100, 5)}));
    // On the outline and outside nothing.
    EXPECT_EQ(s.drawn([&] { plot::fainter(win, 40, 42); }), (pixels{px(41, 41, 2), px(40, 42, 2)}));
}

// Three digits without a point are tenths, so 115 is 11.5, and one decimal is kept, so 12.34 gives
// 12.3. Records with no observer or with mark E or Eh count neither for the extremes nor for nobs,
// while mark X does not exclude one. A star with nothing usable still returns 0, with the range
// 0.0 to 10.0.
TEST(Lightcurve, MagrangeReadsTheMagnitudeWordsAsText)
{
    // clang-format off
    struct {
        std::vector<std::string> keys;
        double min, max;
        int nobs;
    } cases[] = {
        {{"CYGSS 19990101 <11.5 ABC", "CYGSS 19990102 115 ABC"}, 11.5, 11.5, 2},
        {{"CYGSS 19990101 -0.5 ABC", "CYGSS 19990102 .5 ABC"}, -0.5, 0.5, 2},
        {{"CYGSS 19990101 123 A.B", "CYGSS 19990102 12.3 A.B"}, 12.3, 12.3, 2},
        {{"CYGSS 19990101 12.34 ABC"}, 12.3, 12.3, 1},
        {{"CYGSS 19990101 9.9 ABC", "CYGSS 19990102 14.1 ABC E", "CYGSS 19990103 14.0"}, 9.9, 9.9, 1},
        {{"CYGSS 19990101 14.1 ABC E", "CYGSS 19990102 8.0 ABC Eh"}, 0.0, 10.0, 0},
        {{"CYGSS 19990101 12.0 ABC", "CYGSS 19990102 13.0 ABC X", "CYGSX 19990103 3.0 ABC"}, 12.0, 13.0, 2},
    };
    // clang-format on
    for (const auto& c : cases) {
        memobs db(c.keys);
        plot::starsum sum{};
        EXPECT_EQ(plot::magrange(db.h, &sum, "CYGSS"), 0) << c.keys[0];
        EXPECT_NEAR(sum.magmin, c.min, 1e-9) << c.keys[0];
        EXPECT_NEAR(sum.magmax, c.max, 1e-9) << c.keys[0];
        EXPECT_EQ(sum.nobs, c.nobs) << c.keys[0];
    }
    // CYGS begins a stored name but is not a whole one, so the lookup must fail, and magmin
    // changes from 0.0 to the no-value mark -10000.0.
    memobs db({"CYGSS 19990101 12.0 ABC"});
    plot::starsum sum{};
    EXPECT_EQ(plot::magrange(db.h, &sum, "CYGS"), -1);
    EXPECT_EQ(sum.magmin, -10000.0);
}

// Four of the nine CYGSS records leave a mark. Comparing whole pixel lists also proves that the
// other five, and the record of CYGSSX, draw nothing.
TEST(Lightcurve, PlotobsDrawsTheStarsObservationsInTheDateSpan)
{
    kittest::memscreen s;
    patfile pf("ABC 1 3\nXYZ 1 5\nHID 1 0\n* 1 6\n");
    memobs db(
        {
            "CYGSS 19990101 100 ABC",    // before the span: x0 is 19990102 21 h
            "CYGSS 19990103 100 ABC",    // drawn in ABC's colour 3
            "CYGSS 19990104 110 XYZ",    // colour 5
            "CYGSS 19990105 <120 ABC",   // a red V
            "CYGSS 19990106 110 HID",    // hidden observer
            "CYGSS 19990107 110 NEW",    // the "*" pattern
            "CYGSS 19990108 110 ABC E",  // mark E: left out
            "CYGSS 19990109 1x0 ABC",    // does not parse
            "CYGSS 19990120 100 ABC",    // after the span
            "CYGSSX 19990105 100 ABC",   // another star
        },
        {{"SYS2", pf.dir.path() + "/"}});
    double jd0 = records::str2jd("19990102"), jd1 = records::str2jd("19990112");
    plot::plotscale f = frameof(LCWIN, jd0, jd1, 8.0, 14.0);
    // The patterns here have one cell, which falls exactly on this point, so a single gpset stands
    // for a whole symbol.
    auto at = [&](const char* date, double mag) {
        return std::make_pair(plot::jdtox(&f, records::str2jd(date)), plot::magtoy(&f, mag));
    };
    pixels got = s.drawn([&] { plot::plotobs(&pf.pats, db.h, &f, "CYGSS", 1); });
    auto a = at("19990103", 10.0), b = at("19990104", 11.0), v = at("19990105", 12.0),
         n = at("19990107", 11.0);
    // Each drawn call lists just the pixels of its own callback, so the real and the expected
    // picture can share one screen.
    pixels want = s.drawn([&] {
        pc98::gpset(a.first, a.second, 3);
        pc98::gpset(b.first, b.second, 5);
        plot::fainter(f.r, v.first, v.second);
        pc98::gpset(n.first, n.second, 6);
    });
    EXPECT_EQ(got, want);
    // Without fainter-than marks the V is gone.
    got = s.drawn([&] { plot::plotobs(&pf.pats, db.h, &f, "CYGSS", 0); });
    want = s.drawn([&] {
        pc98::gpset(a.first, a.second, 3);
        pc98::gpset(b.first, b.second, 5);
        pc98::gpset(n.first, n.second, 6);
    });
    EXPECT_EQ(got, want);
}

// The default symbol is two by two cells of colour 7. Its size is even, so the observation's point
// is its top left cell.
TEST(Lightcurve, WithoutAPatternFileEveryObserverIsAWhiteSquare)
{
    kittest::memscreen s;
    kittest::scopeddir dir;
    plot::patlist pats;
    memobs db({"CYGSS 19990103 100 ABC"});
    plot::plotscale f =
        frameof(LCWIN, records::str2jd("19990102"), records::str2jd("19990112"), 8.0, 14.0);
    int x = plot::jdtox(&f, records::str2jd("19990103")), y = plot::magtoy(&f, 10.0);
    EXPECT_EQ(s.drawn([&] { plot::plotobs(&pats, db.h, &f, "CYGSS", 1); }),
              (pixels{px(x, y, 7), px(x + 1, y, 7), px(x, y + 1, 7), px(x + 1, y + 1, 7)}));
}

TEST(Lightcurve, DrawlcClearsTheUpperScreenDrawsFrameAxesAndSymbols)
{
    kittest::memscreen s;
    kittest::logmouse mouse;
    patfile pf("ABC 1 3\n");
    memobs db({"CYGSS 19990103 100 ABC"}, {{"SYS2", pf.dir.path() + "/"}});
    double jd0 = records::str2jd("19990102"), jd1 = records::str2jd("19990112");
    plot::plotrange range{jd0, jd1, 8.0, 14.0};
    plot::plotscale f{};
    pc98::gcls();
    pc98::gpset(5, 5, 4);    // cleared (rows 0 to 299)
    pc98::gpset(5, 395, 4);  // stays
    pc98::pcstate pc;
    // The pointer must be on beforehand, or there would be nothing to hide. Emptying the log
    // afterwards makes its first entry one that drawlc caused.
    pc98::mson(pc);
    mouse.calls.clear();
    ASSERT_EQ(plot::drawlc(&pf.pats, pc, db.h, &f, &range, LCWIN, "CYGSS", 1), 0);
    // Taken now, because the same screen is cleared below for the expected picture.
    pixels got = s.setpixels();
    // The pointer is hidden for the drawing and shown again.
    EXPECT_EQ(mouse.log().substr(0, 4), "hide");
    EXPECT_NE(mouse.log().find("show"), std::string::npos);
    EXPECT_EQ(pc98::msshown(pc), 1);
    // The pixel at 5,395 is put back because drawlc must leave it. The one at 5,5 is not, so the
    // comparison fails if the upper rows were not cleared.
    pc98::gcls();
    pc98::gpset(5, 395, 4);
    plot::plotscale g = frameof(LCWIN, jd0, jd1, 8.0, 14.0);
    plot::drawaxes(&g);
    pc98::gpset(plot::jdtox(&g, records::str2jd("19990103")), plot::magtoy(&g, 10.0), 3);
    EXPECT_EQ(got, s.setpixels());
    EXPECT_EQ(s.pixel(39, 40), 7);  // the frame's corners
    EXPECT_EQ(s.pixel(600, 358), 7);

    // A range starting at magnitude -100 is refused before even the frame is drawn.
    plot::plotrange bad{jd0, jd1, -100.0, 14.0};
    pc98::gcls();
    EXPECT_EQ(plot::drawlc(&pf.pats, pc, db.h, &f, &bad, LCWIN, "CYGSS", 1), -1);
    EXPECT_TRUE(s.setpixels().empty());
}

// recmag gives -10000.0 when the magnitude is missing or not a number, when no observer follows
// it, or when the mark is E. A fainter-than sign does not change the number.
TEST(Lightcurve, RecmagAndJdrange)
{
    struct {
        const char* line;
        double mag;
    } cases[] = {{"CYGSS 19990101 <11.5 ABC", 11.5},
                 {"CYGSS 19990101 115 ABC", 11.5},
                 {"CYGSS 19990101 -0.5 ABC", -0.5},
                 {"CYGSS 19990101 115", -10000.0},
                 {"CYGSS 19990101 x15 ABC", -10000.0},
                 {"CYGSS 19990101 115 ABC E", -10000.0},
                 {"CYGSS", -10000.0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(plot::recmag(c.line), c.mag) << c.line;

    memobs db({"CYGSS 19990101 120 ABC", "CYGSS 19990301 130 ABC", "CYGSX 20000101 30 ABC"});
    plot::starsum sum;
    // The sum is declared without values, so it is cleared before its first use.
    plot::clrrange(&sum);
    EXPECT_EQ(sum.nobs, 0);
    // Taking CYGSX for this star would move jdlast to 2000.
    EXPECT_EQ(plot::starrange(db.h, &sum, "CYGSS"), 0);
    EXPECT_DOUBLE_EQ(sum.jdfirst, records::str2jd("19990101"));
    EXPECT_DOUBLE_EQ(sum.jdlast, records::str2jd("19990301"));
    EXPECT_DOUBLE_EQ(sum.magmax, 13.0);
    // The sum still holds the dates of CYGSS. A failed lookup must overwrite them, or a caller
    // could go on with another star's span.
    EXPECT_EQ(plot::jdrange(db.h, &sum, "CYG"), -1);
    EXPECT_EQ(sum.jdfirst, -10000.0);
}
