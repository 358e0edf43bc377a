/*
 * Checks hit testing, button drawing and the flash on a hit against one shared bar of four
 * buttons, with the screen held in memory. The fixture looks for the driver first, so a hide is
 * logged as a reset. Drawn buttons are compared pixel by pixel or with a saved copy of the whole
 * screen.
 */
#include <gtest/gtest.h>

#include "pc98/menu.h"
#include "pc98/text.h"
#include "tests/support/doubles.h"

namespace {

const pc98::menuitem items[] = {
    {10, 60, 5, 20, 1, "Star"},
    {70, 120, 5, 20, 2, "Zoom"},
    {100, 150, 10, 30, 3, "Over"},  // overlaps Zoom
    {200, 250, 5, 20, 4, ""},
};
const pc98::menubar bar{4, items};

struct Menu : ::testing::Test {
    kittest::memscreen screen;
    kittest::logmouse drv;
    pc98::pcstate pc;
    Menu() { pc98::msinit(pc); }
};

TEST_F(Menu, InrectIncludesEdgesAndNeverHitsAnUnorderedRect)
{
    pc98::rect r{10, 60, 5, 20};
    struct {
        int x, y, hit;
    } cases[] = {{10, 5, -1}, {60, 20, -1}, {35, 12, -1}, {9, 12, 0},
                 {61, 12, 0}, {35, 4, 0},   {35, 21, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(pc98::inrect(int16_t(c.x), int16_t(c.y), r), c.hit) << c.x << "," << c.y;
    // 30 would have to be at least 60 and at most 10, so swapped edges hit nothing.
    EXPECT_EQ(pc98::inrect(30, 10, pc98::rect{60, 10, 5, 20}), 0);
    EXPECT_EQ(pc98::inrect(-5, -5, pc98::rect{-10, 0, -10, 0}), -1);
}

TEST_F(Menu, HitmenuFindsTheFirstButtonAndFlashesIt)
{
    pc98::drawmenu(bar, 7);
    std::vector<uint8_t> drawn = screen.mem;
    drv.calls.clear();
    // hits on buttons that overlap no other leave the screen exactly as drawn
    EXPECT_EQ(pc98::hitmenu(pc, 35, 12, bar), 1);
    EXPECT_EQ(pc98::hitmenu(pc, 250, 20, bar), 4);
    EXPECT_EQ(screen.mem, drawn);
    drv.calls.clear();
    // (110, 15) lies in both Zoom and Over and goes to Zoom, which comes first in the table; (140,
    // 25) lies in Over alone. The counter goes 0, -1, 0 on each of the five hits, so the log holds
    // resets and no show.
    struct {
        int x, y, code;
    } cases[] = {{10, 5, 1},   {60, 20, 1},  {61, 12, -1}, {110, 15, 2},
                 {140, 25, 3}, {225, 12, 4}, {0, 0, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(pc98::hitmenu(pc, int16_t(c.x), int16_t(c.y), bar), c.code) << c.x << "," << c.y;
    // five flashes, each inside one hide and show; after a flash the frame is back in colour 3
    EXPECT_EQ(drv.log(), "reset 13h 1 reset 13h 1 reset 13h 1 reset 13h 1 reset 13h 1");
    for (int x = 70; x <= 120; x++) EXPECT_EQ(pc98::gpoint(int16_t(x), 5), 3) << x;
    for (int y = 10; y <= 30; y++) EXPECT_EQ(pc98::gpoint(150, int16_t(y)), 3) << y;
}

TEST_F(Menu, DrawbtnFramesInMagentaWithTheLabelInside)
{
    pc98::drawbtn(items[0], 6);
    EXPECT_EQ(pc98::gpoint(10, 5), 3);
    EXPECT_EQ(pc98::gpoint(60, 20), 3);
    kittest::memscreen label;
    pc98::gputss("Star", 12, 7, 6);
    std::vector<std::string> want = label.setpixels();
    kittest::memscreen again;
    pc98::drawbtn(items[0], 6);
    std::vector<std::string> got;
    // Entries end in the colour digit, so this keeps the label in 6 and drops the frame in 3.
    for (const auto& p : again.setpixels())
        if (p.back() == '6') got.push_back(p);
    EXPECT_EQ(got, want);
    kittest::memscreen bare;
    pc98::drawbtn(items[3], 6);
    for (const auto& p : bare.setpixels()) EXPECT_EQ(p.back(), '3');
}

}  // namespace
