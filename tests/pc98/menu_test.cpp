/*
 * Checks the button menu: the hit test for rectangles, the search for the button under a point,
 * and the drawing of frame and label. Drawing goes to a memscreen and pointer calls to logmouse,
 * so a flash can be checked by both its pixels and its hiding of the pointer. The fixture starts
 * the mouse before each test and resets it afterwards.
 */
#include <gtest/gtest.h>

#include "pc98/menu.h"
#include "pc98/text.h"
#include "tests/support/doubles.h"

namespace {

const menuitem items[] = {
    {10, 60, 5, 20, 1, "Star"},
    {70, 120, 5, 20, 2, "Zoom"},
    {100, 150, 10, 30, 3, "Over"},  // overlaps Zoom
    {200, 250, 5, 20, 4, ""},
};
// The count must equal the length of items, and their order decides which button wins where two
// overlap.
const menubar bar{4, items};

struct Menu : ::testing::Test {
    kittest::memscreen screen;
    kittest::logmouse drv;
    Menu()
    {
        msreset();
        msinit();
    }
    ~Menu() override { msreset(); }
};

TEST_F(Menu, InrectIncludesEdgesAndNeverHitsAnUnorderedRect)
{
    rect r{10, 60, 5, 20};
    struct {
        int x, y, hit;
    } cases[] = {{10, 5, -1}, {60, 20, -1}, {35, 12, -1}, {9, 12, 0}, {61, 12, 0}, {35, 4, 0}, {35, 21, 0}};
    // A hit is -1, not 1, and an unordered rectangle is never hit, since no x is both at least 60
    // and at most 10.
    for (const auto& c : cases) EXPECT_EQ(inrect(int16_t(c.x), int16_t(c.y), r), c.hit) << c.x << "," << c.y;
    EXPECT_EQ(inrect(30, 10, rect{60, 10, 5, 20}), 0);
    EXPECT_EQ(inrect(-5, -5, rect{-10, 0, -10, 0}), -1);
}

TEST_F(Menu, HitmenuFindsTheFirstButtonAndFlashesIt)
{
    drawmenu(bar, 7);
    std::vector<uint8_t> drawn = screen.mem;
    drv.calls.clear();
    // hits on buttons that overlap no other leave the screen exactly as drawn
    EXPECT_EQ(hitmenu(35, 12, bar), 1);
    EXPECT_EQ(hitmenu(250, 20, bar), 4);
    EXPECT_EQ(screen.mem, drawn);
    drv.calls.clear();
    struct {
        // The point (110, 15) lies in Zoom and Over, and Zoom comes first. Five of the seven
        // points hit, which gives the five flashes in the log; a miss returns -1 and leaves the
        // pointer alone.
        int x, y, code;
    } cases[] = {{10, 5, 1}, {60, 20, 1}, {61, 12, -1}, {110, 15, 2}, {140, 25, 3}, {225, 12, 4}, {0, 0, -1}};
    for (const auto& c : cases) EXPECT_EQ(hitmenu(int16_t(c.x), int16_t(c.y), bar), c.code) << c.x << "," << c.y;
    // five flashes, each inside one hide and show; after a flash the frame is back in colour 3
    EXPECT_EQ(drv.log(), "reset 13h 1 reset 13h 1 reset 13h 1 reset 13h 1 reset 13h 1");
    for (int x = 70; x <= 120; x++) EXPECT_EQ(gpoint(int16_t(x), 5), 3) << x;
    for (int y = 10; y <= 30; y++) EXPECT_EQ(gpoint(150, int16_t(y)), 3) << y;
}

TEST_F(Menu, DrawbtnFramesInMagentaWithTheLabelInside)
{
    drawbtn(items[0], 6);
    EXPECT_EQ(gpoint(10, 5), 3);
    EXPECT_EQ(gpoint(60, 20), 3);
    kittest::memscreen label;
    // The label starts two pixels inside the frame, at 10 + 2 and 5 + 2.
    gputss("Star", 12, 7, 6);
    std::vector<std::string> want = label.setpixels();
    kittest::memscreen again;
    drawbtn(items[0], 6);
    std::vector<std::string> got;
    // The last character of a pixel text is its colour, so this separates the label in 6 from the
    // frame in 3.
    for (const auto& p : again.setpixels())
        if (p.back() == '6') got.push_back(p);
    EXPECT_EQ(got, want);
    kittest::memscreen bare;
    drawbtn(items[3], 6);
    for (const auto& p : bare.setpixels()) EXPECT_EQ(p.back(), '3');
}

TEST(Waitloop, ReturnsForNonPositiveCounts)
{
    waitloop(0);
    waitloop(-5);
    waitloop(10000);
    SUCCEED();
}

}  // namespace
