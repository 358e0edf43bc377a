/*
 * Checks how a frame maps dates and magnitudes to pixels, how tick steps follow from its scale,
 * and what the axes draw. Arithmetic tests take a plotscale from frameof or fill one by hand.
 * Drawing tests pass the plot call and a reference built from pc98 lines and texts through
 * memscreen::drawn and compare the two lists. Reference positions often come from jdtox and
 * magtoy, so those drawings rely on the conversion tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "pc98/graph.h"
#include "pc98/text.h"
#include "plot/scale.h"
#include "records/calstep.h"
#include "tests/plot/plottest.h"
#include "tests/support/doubles.h"

using plottest::frameof;
using plottest::LCWIN;
using records::DTDAY;
using records::DTHOUR;
using records::DTMINUTE;
using records::DTMONTH;
using records::dtrec;
using records::DTSECOND;
using records::DTYEAR;

namespace {

using pixels = std::vector<std::string>;

void tick(int x, int ya, int yb)
{
    pc98::gline(int16_t(x), int16_t(ya), int16_t(x), int16_t(yb), 7);
}

}  // namespace

// A magnitude of -100 is refused on either side while -99.9 passes. A span of no days is refused
// too, as the date scale divides by it.
TEST(Scale, MkscaleRefusesNonPositiveDatesAndMagnitudesOfMinus100)
{
    struct {
        plot::plotrange r;
        int result;
    } cases[] = {
        {{2451180.0, 2451210.0, -100.0, 12.0}, -1}, {{2451180.0, 2451210.0, -99.9, 12.0}, 0},
        {{2451180.0, 2451210.0, 8.0, -100.0}, -1},  {{0.0, 2451210.0, 8.0, 12.0}, -1},
        {{2451180.0, -1.0, 8.0, 12.0}, -1},         {{2451180.0, 2451180.0, 8.0, 12.0}, -1},
    };
    for (const auto& c : cases) {
        plot::plotscale f{};
        f.jd0 = 123.0;
        EXPECT_EQ(plot::mkscale(&f, &c.r, LCWIN), c.result) << c.r.jd0 << " " << c.r.mag0;
        if (c.result != 0) {
            EXPECT_EQ(f.jd0, 123.0);  // left unchanged
        }
    }
    plot::plotscale f = frameof(LCWIN, 2451180.0, 2451210.0, 8.0, 16.0);
    // The scales use the distance between the edges, 600 - 39 = 561 columns and 358 - 40 = 318
    // rows, not the 562 and 319 pixels counted with both edges.
    EXPECT_DOUBLE_EQ(f.xscale, 561.0 / 30);
    EXPECT_DOUBLE_EQ(f.yscale, 318.0 / 8);
    EXPECT_EQ(f.r2.x0, 39);
    EXPECT_EQ(f.r2.x1, 600);
}

// Half a magnitude is added on both sides, since a zero span cannot be divided by. At 318 pixels a
// magnitude, 10.0 falls on row 40 + 0.5 * 318 = 199.
TEST(Scale, EqualMagnitudesAreWidenedToAScalableSpan)
{
    plot::plotscale f = frameof(LCWIN, 2451180.0, 2451210.0, 10.0, 10.0);
    EXPECT_DOUBLE_EQ(f.mag0, 9.5);
    EXPECT_DOUBLE_EQ(plot::magbottom(&f), 10.5);
    EXPECT_EQ(plot::magtoy(&f, 10.0), 199);
}

TEST(Scale, PixelConversionsRoundHalfAPixelUp)
{
    plot::plotscale f{};
    f.r = f.r2 = pc98::rect{39, 600, 40, 358};
    f.jd0 = 2451180.0;
    f.xscale = 10.0;
    f.mag0 = 8.0;
    f.yscale = 4.0;
    EXPECT_EQ(plot::jdtox(&f, 2451180.04), 39);
    // Half a pixel goes to the next one; 2451180.05 itself lies just below the half in binary.
    EXPECT_EQ(plot::jdtox(&f, 2451180.0500001), 40);
    EXPECT_EQ(plot::jdtox(&f, 2451180.05), 39);
    EXPECT_EQ(plot::jdtox(&f, 2451179.0), 29);
    EXPECT_DOUBLE_EQ(plot::xtojd(&f, 39), 2451180.0);
    EXPECT_NEAR(plot::jdright(&f), 2451236.1, 1e-6);
    EXPECT_EQ(plot::magtoy(&f, 8.0), 40);
    // 0.125 * 4 is exactly half a pixel and moves on to row 41; 0.124 * 4 = 0.496 stays on row 40.
    EXPECT_EQ(plot::magtoy(&f, 8.125), 41);
    EXPECT_EQ(plot::magtoy(&f, 8.124), 40);
    EXPECT_DOUBLE_EQ(plot::magbottom(&f), 87.5);
    // Far off the screen stays far off, never wrapped onto it.
    EXPECT_EQ(plot::jdtox(&f, 2451180.0 + 1e6), 32767);
    // Results are held at the 16-bit limits: -1e9 magnitudes would be about -4e9 rows, which plain
    // narrowing could bring back onto the screen.
    EXPECT_EQ(plot::magtoy(&f, -1e9), -32768);
}

// Splits x into m * 10^e with the size of m from 1 to below 10 and the sign kept in m. Zero has no
// such form and gives 0 and 0.
TEST(Scale, Decomp10)
{
    struct {
        double x, m;
        int e;
    } cases[] = {{0.0, 0.0, 0},   {32.09, 3.209, 1}, {1.0, 1.0, 0},
                 {0.05, 5.0, -2}, {-250.0, -2.5, 2}, {999.0, 9.99, 2}};
    for (const auto& c : cases) {
        int e = 99;
        EXPECT_NEAR(plot::decomp10(c.x, &e), c.m, 1e-9) << c.x;
        EXPECT_EQ(e, c.e) << c.x;
    }
}

// For 30 days the scale is 18.7 pixels a day, so v = 600 / 18.7 = 32.1 and the calendar step is 5
// days. The Julian day step is chosen separately: over 100 days it is 20 against 10 calendar days.
TEST(Scale, StepsForTheFramesOfTheExamples)
{
    // A 561-pixel frame over 30, 100, 400 and 1000 days.
    struct {
        double days, jdstep, jdminor;
        int unit, step, minorunit, minor;
    } cases[] = {
        {30, 5, 1, DTDAY, 5, DTDAY, 1},
        {100, 20, 10, DTDAY, 10, DTDAY, 5},
        {400, 50, 10, DTMONTH, 2, DTMONTH, 1},
        {1000, 200, 100, DTMONTH, 6, DTMONTH, 1},
    };
    for (const auto& c : cases) {
        plot::plotscale f = frameof(LCWIN, 2451180.0, 2451180.0 + c.days, 8.0, 16.0);
        EXPECT_DOUBLE_EQ(plot::jdstep(&f), c.jdstep) << c.days;
        int unit = -1;
        int step = plot::dtstep(&f, &unit);
        EXPECT_EQ(unit, c.unit) << c.days;
        EXPECT_EQ(step, c.step) << c.days;
        // dtminor reads the major unit and writes the minor one into the same variable, so it gets
        // a copy.
        int munit = unit;
        EXPECT_EQ(plot::dtminor(&munit, step), c.minor) << c.days;
        EXPECT_EQ(munit, c.minorunit) << c.days;
    }
}

// For example, 12.0 gives 2 days and 24.0 already 5. Past the last bound the step stays at 20
// years.
TEST(Scale, CalendarStepTableUsesStrictlyBelow)
{
    // v = 600 / xscale days; each bound itself falls into the next row.
    struct {
        double v;
        int unit, step;
    } cases[] = {
        {0.0007, DTSECOND, 10}, {0.0008, DTSECOND, 30}, {0.004, DTMINUTE, 1},  {0.039, DTMINUTE, 5},
        {0.08, DTMINUTE, 30},   {0.3, DTHOUR, 1},       {0.5, DTHOUR, 2},      {2.0, DTHOUR, 6},
        {5.0, DTHOUR, 12},      {6.0, DTDAY, 1},        {12.0, DTDAY, 2},      {24.0, DTDAY, 5},
        {60.0, DTDAY, 10},      {120.0, DTDAY, 15},     {180.0, DTMONTH, 1},   {366.0, DTMONTH, 2},
        {732.0, DTMONTH, 6},    {2160.0, DTYEAR, 1},    {4400.0, DTYEAR, 2},   {8800.0, DTYEAR, 5},
        {22000.0, DTYEAR, 10},  {44000.0, DTYEAR, 20},  {90000.0, DTYEAR, 20},
    };
    for (const auto& c : cases) {
        plot::plotscale f{};
        f.xscale = 600 / c.v;
        int unit = -1;
        EXPECT_EQ(plot::dtstep(&f, &unit), c.step) << c.v;
        EXPECT_EQ(unit, c.unit) << c.v;
    }
}

// A major step of 1 moves to the next finer unit, such as 1 day to 6 hours, except for 1 second,
// which stays. Larger steps keep their unit. Ten years get a minor step of ten years, so nothing
// falls between their major ticks. The pair 9 and 7 comes back unchanged.
TEST(Scale, MinorCalendarSteps)
{
    // clang-format off
    struct {
        int unit, step, minorunit, minor;
    } cases[] = {
        {DTSECOND, 10, DTSECOND, 2}, {DTSECOND, 30, DTSECOND, 10}, {DTMINUTE, 1, DTSECOND, 10},
        {DTMINUTE, 5, DTMINUTE, 1},  {DTMINUTE, 10, DTMINUTE, 2},  {DTMINUTE, 30, DTMINUTE, 10},
        {DTHOUR, 1, DTMINUTE, 10},   {DTHOUR, 2, DTHOUR, 1},       {DTHOUR, 6, DTHOUR, 1},
        {DTHOUR, 12, DTHOUR, 1},     {DTDAY, 1, DTHOUR, 6},        {DTDAY, 2, DTDAY, 1},
        {DTDAY, 5, DTDAY, 1},        {DTDAY, 10, DTDAY, 5},        {DTDAY, 15, DTDAY, 5},
        {DTDAY, 20, DTDAY, 10},      {DTMONTH, 1, DTDAY, 10},      {DTMONTH, 2, DTMONTH, 1},
        {DTMONTH, 6, DTMONTH, 1},    {DTYEAR, 1, DTMONTH, 1},      {DTYEAR, 2, DTYEAR, 1},
        {DTYEAR, 5, DTYEAR, 1},      {DTYEAR, 10, DTYEAR, 10},     {DTYEAR, 20, DTYEAR, 10},
        {DTSECOND, 1, DTSECOND, 1},  {9, 7, 9, 7},
    };
    // clang-format on
    for (const auto& c : cases) {
        int unit = c.unit;
        EXPECT_EQ(plot::dtminor(&unit, c.step), c.minor) << c.unit << " " << c.step;
        EXPECT_EQ(unit, c.minorunit) << c.unit << " " << c.step;
    }
}

// Labels are centred at 8 dots a character: five digits take 40 dots and start 20 left of x.
// 2451180.9999 rounds to 2451181 and is labelled as that whole date.
TEST(Scale, JdLabelsWholeDatesByFiveDigitsAndFractionsByTheirDecimals)
{
    kittest::memscreen s;
    struct {
        double jd;
        const char* text;
        int dx;
    } cases[] = {{2451180.0, "51180", -20},
                 {2451180.25, ".250", -16},
                 {2400123.0, "00123", -20},
                 {2451180.9999, "51181", -20}};
    for (const auto& c : cases) {
        pixels got = s.drawn([&] { plot::jdlabel(300, 100, c.jd); });
        pixels want = s.drawn([&] { pc98::gputs(c.text, int16_t(300 + c.dx), 100, 7); });
        EXPECT_FALSE(got.empty());
        EXPECT_EQ(got, want) << c.jd;
    }
}

TEST(Scale, JdAxisTicksLabelsAndMinorTicks)
{
    kittest::memscreen s;
    // 561 pixels over 30 days from 2451180.3: majors every 5 days from 2451185, minors daily.
    plot::plotscale f = frameof(LCWIN, 2451180.3, 2451210.3, 8.0, 16.0);
    pixels got = s.drawn([&] { plot::jdaxis(&f); });
    pixels want = s.drawn([&] {
        for (double t = 2451185.0; t < 2451210.3; t += 5) {
            int x = plot::jdtox(&f, t);
            tick(x, 359, 364);
            plot::jdlabel(int16_t(x), 367, t);
        }
        // Minor ticks on a major date fall inside the longer tick and add no pixel.
        for (double t = 2451181.0; t < 2451210.3; t += 1) tick(plot::jdtox(&f, t), 359, 361);
    });
    EXPECT_EQ(got, want);
    EXPECT_EQ(s.pixel(plot::jdtox(&f, 2451185.0), 364), 7);
    EXPECT_EQ(s.pixel(plot::jdtox(&f, 2451186.0), 364), 0);
    EXPECT_EQ(s.pixel(plot::jdtox(&f, 2451186.0), 361), 7);
}

// The label strip, rows 367 to 383, is 24 columns wider on both sides than the tick strip, rows
// 359 to 366, because a label centred on the frame's edge reaches 20 dots past it.
TEST(Scale, JdAxisClearsItsStripsOnly)
{
    kittest::memscreen s;
    plot::plotscale f = frameof(LCWIN, 2451180.3, 2451210.3, 8.0, 16.0);
    pc98::gcls();
    // Paint the strips and a pixel just outside each.
    for (int y = 350; y <= 390; y++)
        for (int x = 0; x < 640; x++) pc98::gpset(int16_t(x), int16_t(y), 4);
    plot::clrjdaxis(&f);
    EXPECT_EQ(s.pixel(15, 367), 0);  // x0 - 24, label strip
    EXPECT_EQ(s.pixel(14, 367), 4);
    EXPECT_EQ(s.pixel(624, 383), 0);  // x1 + 24, y1 + 25
    EXPECT_EQ(s.pixel(624, 384), 4);
    EXPECT_EQ(s.pixel(39, 359), 0);  // tick strip from x0
    EXPECT_EQ(s.pixel(38, 359), 4);
    EXPECT_EQ(s.pixel(600, 366), 0);
    EXPECT_EQ(s.pixel(601, 366), 4);
    EXPECT_EQ(s.pixel(300, 358), 4);  // the frame's own row stays
}

TEST(Scale, MagnitudeAxisSteps)
{
    kittest::memscreen s;
    struct {
        double mag0, mag1;
        int step, length;
    } cases[] = {{8.0, 16.0, 10, 5}, {10.0, 10.8, 1, 3}, {10.0, 11.5, 2, 3}};
    for (const auto& c : cases) {
        plot::plotscale f = frameof(LCWIN, 2451180.0, 2451210.0, c.mag0, c.mag1);
        pixels got = s.drawn([&] { plot::magaxis(&f); });
        pixels want = s.drawn([&] {
            // Rounding inwards keeps the ticks inside the frame. They sit on multiples of the
            // step, not on offsets from the edge: 10.0 to 11.5 gives 100, 102 up to 114, without
            // 115.
            int lo = int(std::ceil(c.mag0 * 10)), hi = int(std::floor(plot::magbottom(&f) * 10));
            for (int t = lo; t <= hi; t++)
                if (t % c.step == 0) plot::magtick(&f, t, c.length, 1);
        });
        EXPECT_EQ(got, want) << c.mag0 << " " << c.mag1;
    }
    // The labels themselves: "%3d" at x0 - 30 for whole magnitudes, "%4.1f" at x0 - 38.
    plot::plotscale f = frameof(LCWIN, 2451180.0, 2451210.0, 8.0, 16.0);
    // The value counts tenths, so 120 is magnitude 12, on row 40 + 4 * 39.75 = 199. Ticks point
    // outwards from both sides of the frame.
    pixels got = s.drawn([&] { plot::magtick(&f, 120, 5, 1); });
    int y = plot::magtoy(&f, 12.0);
    pixels want = s.drawn([&] {
        pc98::gline(38, int16_t(y), 34, int16_t(y), 7);
        pc98::gline(601, int16_t(y), 605, int16_t(y), 7);
        pc98::gputs(" 12", 9, int16_t(y - 8), 7);
    });
    EXPECT_EQ(got, want);
    got = s.drawn([&] { plot::magtick(&f, 125, 3, 1); });
    y = plot::magtoy(&f, 12.5);
    want = s.drawn([&] {
        pc98::gline(38, int16_t(y), 36, int16_t(y), 7);
        pc98::gline(601, int16_t(y), 603, int16_t(y), 7);
        pc98::gputs("12.5", 1, int16_t(y - 8), 7);
    });
    EXPECT_EQ(got, want);
}

// The level names the field shown, from 0 for seconds to 5 for years. A field at its start gives
// way to the next coarser one, but by one level at most: 5 h 0 min 0 s with unit second gives "
// 0m", not " 5h".
TEST(Scale, CalendarLabelLevels)
{
    kittest::memscreen s;
    auto rec = [](int y, int mo, int d, int h, int mi, int se) {
        return dtrec{int16_t(y), int16_t(mo), int16_t(d), int16_t(h), int16_t(mi), int16_t(se)};
    };
    struct {
        dtrec r;
        int unit, level;
        const char* text;
        int dx;
    } cases[] = {
        {rec(1999, 3, 5, 0, 0, 0), DTDAY, 3, " 5", 8},
        {rec(1999, 3, 0, 0, 0, 0), DTDAY, 4, "Mar", 12},
        {rec(2000, 1, 0, 0, 0, 0), DTDAY, 4, "Jan", 12},
        {rec(2000, 1, 0, 0, 0, 0), DTMONTH, 5, "2000", 16},
        {rec(1999, 3, 0, 0, 0, 0), DTHOUR, 3, " 0", 8},
        {rec(1999, 3, 4, 0, 0, 0), DTMINUTE, 2, " 0h", 12},
        {rec(1999, 3, 4, 5, 0, 0), DTSECOND, 1, " 0m", 12},
        {rec(1999, 3, 4, 5, 6, 30), DTSECOND, 0, "30s", 12},
        {rec(1999, 3, 4, 5, 6, 0), DTMINUTE, 1, " 6m", 12},
        {rec(1999, 3, 4, 18, 0, 0), DTHOUR, 2, "18h", 12},
    };
    for (const auto& c : cases) {
        int level = -1;
        pixels got = s.drawn([&] { level = plot::dtlabel(200, 16, c.r, c.unit); });
        EXPECT_EQ(level, c.level) << c.text;
        pixels want = s.drawn([&] { pc98::gputs(c.text, int16_t(200 - c.dx), 16, 7); });
        EXPECT_EQ(got, want) << c.text;
    }
}

// Level 2 labels show hours themselves, so their context stops after the day. Seconds appear at no
// level, and the trailing blanks of levels 2 to 4 are part of the result.
TEST(Scale, ContextTextHoldsTheFieldsCoarserThanTheLevel)
{
    dtrec r{1999, 3, 5, 7, 8, 9};
    const char* want[6] = {"1999 Mar  5  7h 8m", "1999 Mar  5  7h", "1999 Mar  5 ",
                           "1999 Mar ",          "1999 ",           ""};
    for (int level = 0; level <= 5; level++) {
        char text[96];
        plot::dtctext(text, r, level);
        EXPECT_STREQ(text, want[level]) << level;
    }
}

// Major ticks stand on multiples of 5 within a month, which begins with its day 0, the last day of
// the month before. So "Mar" follows 25 after three days, and March 5 comes five days later.
TEST(Scale, CalendarAxisOverThirtyDaysPutsTheMarchTickOnFebruary28)
{
    kittest::memscreen s;
    // 1999 February 21, 0 h UT, over 30 days: unit day, step 5, minor ticks daily.
    plot::plotscale f = frameof(LCWIN, 2451230.5, 2451260.5, 8.0, 16.0);
    pixels got = s.drawn([&] { plot::dtaxis(&f); });
    struct {
        double jd;
        const char* text;
        int dx;
    } majors[] = {{2451234.5, "25", 8}, {2451237.5, "Mar", 12}, {2451242.5, " 5", 8},
                  {2451247.5, "10", 8}, {2451252.5, "15", 8},   {2451257.5, "20", 8}};
    pixels want = s.drawn([&] {
        for (const auto& m : majors) {
            int x = plot::jdtox(&f, m.jd);
            tick(x, 39, 34);
            pc98::gputs(m.text, int16_t(x - m.dx), 16, 7);
        }
        pc98::gputs("1999 ", 39, 0, 7);
        // Neither end of the frame gets a tick although both are whole days, so the loop starts
        // one day in and stops before 2451260.5.
        for (double jd = 2451231.5; jd < 2451260.5; jd += 1) tick(plot::jdtox(&f, jd), 39, 37);
    });
    EXPECT_EQ(got, want);
}

// With no month label on the axis, the context line has to name the month; where one is drawn, it
// holds the year alone.
TEST(Scale, CalendarAxisContextWithDayLabelsOnlyShowsYearAndMonth)
{
    kittest::memscreen s;
    // 1999 March 2 to March 12: unit day, step 1 (v = 10.7), labels 3 .. 11, all level 3.
    plot::plotscale f = frameof(LCWIN, 2451239.5, 2451249.5, 8.0, 16.0);
    pixels got = s.drawn([&] { plot::dtaxis(&f); });
    pixels context = s.drawn([&] { pc98::gputs("1999 Mar ", 39, 0, 7); });
    pixels top;
    // The number after an entry's first comma is its row. Rows 0 to 15 hold the context line, as
    // labels start at 16.
    for (const auto& p : got)
        if (std::stoi(p.substr(p.find(',') + 1)) < 16) top.push_back(p);
    EXPECT_EQ(top, context);
}

TEST(Scale, CalendarAxisStopsAfter2099)
{
    kittest::memscreen s;
    // 2090 to 2110 over 561 pixels: unit year, step 2; ticks 2092 .. 2098 only.
    double jd0 = plot::caljd(dtrec{2090, 1, 0, 0, 0, 0});
    double jd1 = plot::caljd(dtrec{2110, 1, 0, 0, 0, 0});
    // Ten days are added so that the start of 2090 lies left of the frame and 2092 is the first
    // tick.
    plot::plotscale f = frameof(LCWIN, jd0 + 10, jd1, 8.0, 16.0);
    int unit;
    // The dates expected below hold for this step alone; v is about 7800, between the bounds 4400
    // and 8800.
    ASSERT_EQ(plot::dtstep(&f, &unit), 2);
    ASSERT_EQ(unit, DTYEAR);
    s.drawn([&] { plot::dtaxis(&f); });
    std::vector<int> majors;
    // Row 34 is the tip of a major tick; minor ticks end at row 37, so lit columns here are the
    // major ones.
    for (int x = 0; x < 640; x++)
        if (s.pixel(x, 34) == 7) majors.push_back(x);
    std::vector<int> want;
    for (int y = 2092; y <= 2098; y += 2)
        want.push_back(plot::jdtox(&f, plot::caljd(dtrec{int16_t(y), 1, 0, 0, 0, 0})));
    EXPECT_EQ(majors, want);
    // Minor ticks (every year) end at 2099 too.
    int last = plot::jdtox(&f, plot::caljd(dtrec{2099, 1, 0, 0, 0, 0}));
    EXPECT_EQ(s.pixel(last, 37), 7);
    for (int x = last + 1; x <= 600; x++) EXPECT_EQ(s.pixel(x, 37), 0) << x;
}

// The fields are read as UT. March 1 at 12 h is 1.5 days after day 0; nine hours left out would
// shift a result by 0.375 day.
TEST(Scale, CaljdAddsTheNineHoursBack)
{
    // Day 0 of March 1999, 0 h UT: February 28 at 0 h UT.
    EXPECT_DOUBLE_EQ(plot::caljd(dtrec{1999, 3, 0, 0, 0, 0}), 2451237.5);
    EXPECT_DOUBLE_EQ(plot::caljd(dtrec{1999, 3, 1, 12, 0, 0}), 2451239.0);
}
