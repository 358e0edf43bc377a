/*
 * Checks the drawing functions against a screen held in memory, with three colour planes of 32768
 * bytes followed by a state block. A memscreen is set up first, the functions draw on it, and the
 * result is read back as pixels, as a list of set pixels or as raw plane bytes. Of each plane 80 *
 * 400 = 32000 bytes are shown; the remaining 768 serve to reveal writes past the visible rows.
 * Lines, erasing and scrolling are tested at screen edges and at byte edges, where clipping and
 * masks matter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "pc98/graph.h"
#include "tests/support/doubles.h"

namespace {

using pixels = std::vector<std::string>;

// Gives the text form in which setpixels reports a pixel, for example "3,1=7", so that whole lists
// can be compared.
std::string px(int x, int y, int c)
{
    return std::to_string(x) + "," + std::to_string(y) + "=" + std::to_string(c);
}

// Fills every byte of the three planes, unshown bytes included.
void fill(kittest::memscreen& s, uint8_t b, uint8_t r, uint8_t g)
{
    std::memset(s.plane(0), b, 32768);
    std::memset(s.plane(1), r, 32768);
    std::memset(s.plane(2), g, 32768);
}

TEST(Graph, GrinitSetsModeDisplayAndPaletteInOrder)
{
    kittest::memscreen s;
    kittest::logbios bios;
    pc98::grinit();
    EXPECT_EQ(bios.calls,
              (std::vector<std::string>{"42 C0", "40", "43 00000000 67452301", "out A8 0037",
                                        "out AA 0015", "out AC 0026", "out AE 0004"}));
    struct {
        // The area is worth 40 hex per step, and opt1 and opt2 add 20 and 10 when they are 1. Thus
        // 3, 1, 1 gives C0 + 20 + 10 = F0. Area 7 and options of 2 add nothing.
        int area, opt1, opt2;
        const char* mode;
    } cases[] = {{1, 0, 0, "42 40"},
                 {2, 1, 0, "42 A0"},
                 {3, 1, 1, "42 F0"},
                 {0, 0, 1, "42 10"},
                 {7, 2, 2, "42 00"}};
    for (const auto& c : cases) {
        bios.calls.clear();
        pc98::grmode(int16_t(c.area), int16_t(c.opt1), int16_t(c.opt2));
        EXPECT_EQ(bios.calls.at(0), c.mode) << c.area << c.opt1 << c.opt2;
    }
}

TEST(Graph, HostBiosMakesEveryColourItsOwn)
{
    kittest::memscreen s;
    // A state block whose colours were scrambled is put right by grinit's palette.
    for (int c = 0; c < 8; c++) s.mem[98304 + 24 + c] = uint8_t(7 - c);
    pc98::grinit();
    for (int c = 0; c < 8; c++) EXPECT_EQ(s.mem[98304 + 24 + c], c);
    // The state block begins after the three planes, at 3 * 32768 = 98304. Its byte 4 holds the
    // same C0 that grinit passes in its mode call.
    EXPECT_EQ(s.mem[98304 + 4], 0xC0);
    EXPECT_EQ(s.mem[98304 + 5], 1);
}

TEST(Graph, GpsetSetsExactlyTheColourAndDropsOffScreen)
{
    kittest::memscreen s;
    fill(s, 0xFF, 0x00, 0xFF);  // every pixel colour 5
    struct {
        // The low three bits of the colour are what counts: 15 and -1 show as 7, and 8 shows as 0.
        int x, y, colour, shown;
    } cases[] = {{0, 0, 2, 2},   {639, 399, 7, 7}, {10, 10, 15, 7},
                 {11, 10, 8, 0}, {12, 10, -1, 7},  {13, 10, 0, 0}};
    for (const auto& c : cases) pc98::gpset(int16_t(c.x), int16_t(c.y), int16_t(c.colour));
    int changed = 0;
    for (int y = 0; y < 400; y++)
        for (int x = 0; x < 640; x++)
            if (s.pixel(x, y) != 5) changed++;
    // All six colours drawn differ from the background 5, so six changed pixels mean that each
    // call changed its own pixel and no other.
    EXPECT_EQ(changed, 6);
    for (const auto& c : cases)
        EXPECT_EQ(pc98::gpoint(int16_t(c.x), int16_t(c.y)), c.shown) << c.x << "," << c.y;

    // The whole memory is compared, because an address computed from a coordinate off the screen
    // could land in another row or plane.
    std::vector<uint8_t> before = s.mem;
    for (auto p :
         {std::pair<int, int>{-1, 10}, {640, 10}, {10, -1}, {10, 400}, {-32768, 0}, {0, 32767}}) {
        pc98::gpset(int16_t(p.first), int16_t(p.second), 7);
        EXPECT_EQ(pc98::gpoint(int16_t(p.first), int16_t(p.second)), -1);
    }
    EXPECT_EQ(s.mem, before);
}

TEST(Graph, GclsErasesUnshownBytesToo)
{
    kittest::memscreen s;
    fill(s, 0xAA, 0x55, 0xFF);
    pc98::gcls();
    for (int p = 0; p < 3; p++)
        for (int i = 0; i < 32768; i++) ASSERT_EQ(s.plane(p)[i], 0) << p << " " << i;
}

TEST(Graph, OutcodeBits)
{
    struct {
        // The code is a sum of bits: 1 left of the screen, 2 right, 4 above and 8 below. The point
        // (700, 450) lies right and below and gives 2 + 8 = 10.
        int x, y, code;
    } cases[] = {{0, 0, 0},  {639, 399, 0}, {-1, 0, 1},  {640, 0, 2},
                 {0, -1, 4}, {0, 400, 8},   {-5, -5, 5}, {700, 450, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(pc98::outcode(int16_t(c.x), int16_t(c.y)), c.code) << c.x << "," << c.y;
}

// The expected pixels stand in the order of setpixels, row by row from the top and left to right,
// and not in drawing order. That is why "diagonal up" begins with (3, 0).
struct linecase {
    const char* what;
    int x1, y1, x2, y2;
    pixels expect;
};

// From (0, 0) to (4, 1) the line passes y = 0.5 at x = 2, halfway between two pixels, and the
// lower y is expected. A line drawn plainly from the other end could choose y = 1 there, so both
// directions are compared with the same list.
TEST(Graph, LinesAreTheSameInBothDirectionsAndFollowTheTieRule)
{
    // clang-format off
    const linecase cases[] = {
        {"diagonal down", 0, 0, 3, 3, {px(0, 0, 7), px(1, 1, 7), px(2, 2, 7), px(3, 3, 7)}},
        {"diagonal up", 0, 3, 3, 0, {px(3, 0, 7), px(2, 1, 7), px(1, 2, 7), px(0, 3, 7)}},
        {"error exactly 0 takes no step", 0, 0, 4, 1, {px(0, 0, 7), px(1, 0, 7), px(2, 0, 7), px(3, 1, 7), px(4, 1, 7)}},
        {"steep, error 0 at y = 2", 5, 0, 6, 4, {px(5, 0, 7), px(5, 1, 7), px(5, 2, 7), px(6, 3, 7), px(6, 4, 7)}},
        {"single point", 9, 9, 9, 9, {px(9, 9, 7)}},
    };
    // clang-format on
    for (const auto& c : cases) {
        for (int dir = 0; dir < 2; dir++) {
            kittest::memscreen s;
            if (dir == 0)
                pc98::gline(int16_t(c.x1), int16_t(c.y1), int16_t(c.x2), int16_t(c.y2), 7);
            else
                pc98::gline(int16_t(c.x2), int16_t(c.y2), int16_t(c.x1), int16_t(c.y1), 7);
            EXPECT_EQ(s.setpixels(), c.expect) << c.what << (dir ? " reversed" : "");
        }
    }
}

TEST(Graph, LinesAreClippedToTheScreen)
{
    {
        kittest::memscreen s;
        pc98::gline(700, 10, -50, 10, 6);
        pixels row = s.setpixels();
        ASSERT_EQ(row.size(), 640u);
        EXPECT_EQ(row.front(), px(0, 10, 6));
        EXPECT_EQ(row.back(), px(639, 10, 6));
    }
    {
        kittest::memscreen s;
        // Each of these lines lies wholly beyond one edge, left, right or above, so no part of it
        // may appear.
        pc98::gline(-10, -10, -1, 500, 7);
        pc98::gline(700, -3, 900, 800, 7);
        pc98::gline(-100, -1, 800, -1, 7);
        EXPECT_TRUE(s.setpixels().empty());
    }
    {
        // Both ends off the screen on different sides: the visible part only, each pixel on it.
        kittest::memscreen s;
        pc98::gline(-100, 200, 1000, 200, 1);
        EXPECT_EQ(s.setpixels().size(), 640u);
        kittest::memscreen s2;
        pc98::gline(320, -1000, 320, 1000, 4);
        pixels col = s2.setpixels();
        ASSERT_EQ(col.size(), 400u);
        EXPECT_EQ(col.front(), px(320, 0, 4));
        EXPECT_EQ(col.back(), px(320, 399, 4));
    }
    {
        // A clipped diagonal keeps its slope: its visible pixels are those of the whole line.
        kittest::memscreen s;
        pc98::gline(-10, -10, 20, 20, 7);
        pixels want;
        for (int i = 0; i <= 20; i++) want.push_back(px(i, i, 7));
        EXPECT_EQ(s.setpixels(), want);
    }
}

TEST(Graph, ClippingEndsForLinesAcrossTheWholeCoordinateRange)
{
    kittest::memscreen s;
    // The fixed seed gives the same 20000 lines in each run, and unsigned arithmetic makes the
    // overflow well defined. The loop checks no pixels; it shows that clipping comes to an end for
    // each line.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return int16_t(seed >> 16);
    };
    for (int i = 0; i < 20000; i++) {
        int16_t x1 = next(), y1 = next(), x2 = next(), y2 = next();
        // In every fourth round x1 is brought into -699 to 699, and in another fourth y2 into -449
        // to 449, so that more lines have an end near the screen.
        if (i % 4 == 1) x1 = int16_t(x1 % 700);
        if (i % 4 == 2) y2 = int16_t(y2 % 450);
        pc98::gline(x1, y1, x2, y2, 7);
    }
    // extremes, where the spans' products need more than 31 bits
    pc98::gline(-32768, -32768, 32767, 32767, 7);
    pc98::gline(32767, -32768, -32768, 32767, 7);
    pc98::gline(-32768, 200, 32767, 201, 7);
    EXPECT_EQ(s.pixel(0, 200), 7);
    EXPECT_EQ(s.plane(0)[32767], 0);  // nothing beyond the shown rows
}

TEST(Graph, PatternLinesRepeatWithTheSamePhaseBothWays)
{
    for (int dir = 0; dir < 2; dir++) {
        kittest::memscreen s;
        if (dir == 0)
            pc98::glinec(0, 0, 4, 0, "70");
        else
            pc98::glinec(4, 0, 0, 0, "70");
        // The two characters repeat along the line, giving 7, 0, 7, 0, 7 for x = 0 to 4. Pixels of
        // colour 0 do not appear in the list.
        EXPECT_EQ(s.setpixels(), (pixels{px(0, 0, 7), px(2, 0, 7), px(4, 0, 7)})) << dir;
    }
    kittest::memscreen s;
    fill(s, 0xFF, 0xFF, 0xFF);
    pc98::glinep(0, 5, 3, 5, "12");  // '1' and '2' by their low bits; colour 2 clears blue
    EXPECT_EQ(s.pixel(0, 5), 1);
    EXPECT_EQ(s.pixel(1, 5), 2);
    EXPECT_EQ(s.pixel(2, 5), 1);
    EXPECT_EQ(s.pixel(3, 5), 2);
    EXPECT_EQ(s.pixel(4, 5), 7);
}

TEST(Graph, GclrrectMasksAtByteEdges)
{
    struct {
        const char* what;
        int xa, ya, xb, yb;
        // The limits are inclusive. For x from 5 to 34 the erased part is three pixels of byte 0,
        // the whole bytes 1 to 3 and three pixels of byte 4, so both edge masks and the middle are
        // used.
        int left, top, right, bottom;  // what must be erased; -1: nothing
    } cases[] = {
        {"corners in any order", 10, 5, 3, 2, 3, 2, 10, 5},
        {"one whole byte", 8, 0, 15, 0, 8, 0, 15, 0},
        {"within one byte", 1, 1, 6, 1, 1, 1, 6, 1},
        {"one pixel", 7, 3, 7, 3, 7, 3, 7, 3},
        {"edge bytes and middle", 5, 0, 34, 1, 5, 0, 34, 1},
        {"clipped", -20, -20, 3, 2, 0, 0, 3, 2},
        {"clipped at the far corner", 636, 397, 900, 900, 636, 397, 639, 399},
        {"right of the screen", 700, 10, 800, 20, -1, 0, 0, 0},
        {"below the screen", 10, 450, 20, 420, -1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        kittest::memscreen s;
        fill(s, 0xFF, 0x00, 0xFF);
        pc98::gclrrect(int16_t(c.xa), int16_t(c.ya), int16_t(c.xb), int16_t(c.yb));
        int wrong = 0;
        for (int y = 0; y < 400; y++)
            for (int x = 0; x < 640; x++) {
                bool in = c.left >= 0 && x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                // Pixels outside the rectangle are checked as well, so a mask that is too wide
                // counts as an error just like one that is too narrow.
                if (s.pixel(x, y) != (in ? 0 : 5)) wrong++;
            }
        EXPECT_EQ(wrong, 0) << c.what;
        // the unshown bytes are never touched
        EXPECT_EQ(s.plane(0)[32767], 0xFF) << c.what;
    }
}

TEST(Graph, GclrboxAndGframeTakeCornersInEitherOrder)
{
    {
        kittest::memscreen s;
        // The fields of rect are two x values followed by two y values, so this frame spans x = 50
        // to 100 and y = 10 to 20.
        pc98::gframe(pc98::rect{100, 50, 20, 10}, 3);
        pixels one = s.setpixels();
        pc98::gcls();
        pc98::gframe(pc98::rect{50, 100, 10, 20}, 3);
        EXPECT_EQ(s.setpixels(), one);
        // Top and bottom have 51 pixels each, and the sides add the 9 rows between them, which
        // makes 120 without counting a corner twice.
        EXPECT_EQ(one.size(), size_t(2 * 51 + 2 * 9));
        EXPECT_EQ(s.pixel(50, 10), 3);
        EXPECT_EQ(s.pixel(100, 20), 3);
        EXPECT_EQ(s.pixel(75, 15), 0);
        pc98::gclrbox(pc98::rect{100, 50, 20, 10});
        EXPECT_TRUE(s.setpixels().empty());
    }
    {
        // A frame that leaves the screen is drawn as far as it lies on it.
        kittest::memscreen s;
        pc98::gframe(pc98::rect{600, 700, 390, 420}, 7);
        // The top edge is visible from x = 600 to 639 and the left edge from y = 390 to 399; right
        // and bottom lie off the screen.
        EXPECT_EQ(s.setpixels().size(), size_t(40 + 10 - 1));  // top and left share a corner
    }
}

// A pattern of distinct bytes, to see where every byte went.
void stripes(kittest::memscreen& s)
{
    // One column to the right adds 1 and one row down adds 3, with wrapping at 256, so a byte
    // moved by a wrong distance shows up. The unshown bytes keep their old values.
    for (int p = 0; p < 3; p++)
        for (int i = 0; i < 32000; i++) s.plane(p)[i] = uint8_t((i % 80) + 3 * (i / 80) + p);
}

TEST(Graph, ScrollboxMovesWholeBytesAndErases)
{
    kittest::memscreen s;
    stripes(s);
    std::vector<uint8_t> before = s.mem;
    // x0 = 16, x1 = 63: byte columns 2..7; rows 10..13
    pc98::scrollbox(pc98::rect{16, 63, 10, 13}, 16, 1);  // two bytes right, one row down
    for (int p = 0; p < 3; p++)
        for (int y = 0; y < 400; y++)
            for (int col = 0; col < 80; col++) {
                uint8_t got = s.plane(p)[y * 80 + col];
                uint8_t old = before[p * 32768 + y * 80 + col];
                bool inbox = col >= 2 && col <= 7 && y >= 10 && y <= 13;
                // The box is checked in three parts: outside it nothing changes, the uncovered top
                // row and two left columns become 0, and the rest comes from one row up and two
                // columns to the left. Row 11, column 4 of plane 0 must hold the old byte of row
                // 10, column 2, which is 2 + 3 * 10 = 32.
                if (!inbox) {
                    ASSERT_EQ(got, old) << p << " " << y << " " << col;
                } else if (y == 10 || col < 4) {
                    ASSERT_EQ(got, 0) << p << " " << y << " " << col;
                } else {
                    ASSERT_EQ(got, before[p * 32768 + (y - 1) * 80 + col - 2])
                        << p << " " << y << " " << col;
                }
            }
}

TEST(Graph, ScrollboxIgnoresNarrowBoxesAndLargeShifts)
{
    kittest::memscreen s;
    stripes(s);
    std::vector<uint8_t> before = s.mem;
    // A box 16 dots wide is left alone, and so is one of 41 dots with a shift of 41 either way.
    // Gscroll differs here: it erases the box when the shift is that large.
    pc98::scrollbox(pc98::rect{0, 15, 0, 10}, 8, 1);
    pc98::scrollbox(pc98::rect{0, 40, 0, 10}, 41, 0);
    pc98::scrollbox(pc98::rect{0, 40, 0, 10}, -41, 0);
    EXPECT_EQ(s.mem, before);
}

TEST(Graph, GscrollClipsAndErasesOnLargeShifts)
{
    {
        // A box reaching past every edge touches only the planes' shown bytes.
        kittest::memscreen s;
        stripes(s);
        // These are the 768 bytes of plane 0 behind its last visible row, kept for comparison
        // after both scrolls.
        std::vector<uint8_t> unshown(s.mem.begin() + 32000, s.mem.begin() + 32768);
        pc98::gscroll(-100, -50, 1000, 1000, -16, -5);
        pc98::gscroll(-100, -50, 1000, 1000, 24, 7);
        EXPECT_EQ(std::vector<uint8_t>(s.mem.begin() + 32000, s.mem.begin() + 32768), unshown);
        EXPECT_EQ(s.plane(0)[0], 0);  // the top rows came from below and were then erased
    }
    {
        // A shift as large as the box erases the box, and only the box.
        kittest::memscreen s;
        stripes(s);
        std::vector<uint8_t> before = s.mem;
        pc98::gscroll(8, 5, 23, 8, 0, 100);
        // Scrolling works on whole bytes. The box begins at dot 100, inside byte column 12, and
        // columns 12 to 15 are expected to be erased, which are dots 96 to 127.
        pc98::gscroll(100, 5, 131, 8, -200, 0);
        for (int y = 0; y < 400; y++)
            for (int col = 0; col < 80; col++) {
                bool box = y >= 5 && y <= 8 && ((col >= 1 && col <= 2) || (col >= 12 && col <= 15));
                ASSERT_EQ(s.plane(1)[y * 80 + col], box ? 0 : before[32768 + y * 80 + col])
                    << y << " " << col;
            }
    }
}

}  // namespace
