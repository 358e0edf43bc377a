#include <gtest/gtest.h>

#include <cstring>

#include "pc98/graph.h"
#include "pc98/mouse.h"
#include "tests/support/doubles.h"

namespace {

// A fresh program's mouse module over a logging driver and a screen in memory.
struct mousefixture : ::testing::Test {
    kittest::memscreen screen;
    kittest::logmouse drv;
    pc98::pcstate pc;
    void clearlog() { drv.calls.clear(); }
};

using Mouse = mousefixture;

TEST_F(Mouse, InitRecordsPresenceAndAlwaysReturnsMinusOne)
{
    EXPECT_EQ(pc98::msflag(pc), 0);
    EXPECT_EQ(pc98::msinit(pc), -1);
    EXPECT_EQ(pc98::msflag(pc), -1);
    EXPECT_EQ(drv.log(), "reset 13h 1");
    drv.present = false;
    EXPECT_EQ(pc98::msinit(pc), -1);
    EXPECT_EQ(pc98::msflag(pc), 0);
}

TEST_F(Mouse, FirstShowGivesShapeZeroAndShows)
{
    pc98::msinit(pc);
    clearlog();
    pc98::mson(pc);
    EXPECT_EQ(drv.log(), "shape 0 3 show");
    EXPECT_EQ(pc98::msshown(pc), 1);
}

TEST_F(Mouse, ShowHideNesting)
{
    pc98::msinit(pc);
    pc98::mson(pc);  // counter 1
    clearlog();
    // from a counter of 1: the first msoff hides (by reset), the second hides again, the first
    // mson shows nothing (counter 0 gives the shape back only), the second shows
    pc98::msoff(pc);
    EXPECT_EQ(drv.log(), "reset 13h 1");
    pc98::msoff(pc);
    EXPECT_EQ(drv.log(), "reset 13h 1 reset 13h 1");
    clearlog();
    pc98::mson(pc);
    EXPECT_EQ(drv.log(), "");
    EXPECT_EQ(pc98::msshown(pc), 0);
    pc98::mson(pc);
    EXPECT_EQ(drv.log(), "shape 0 3 show");
    EXPECT_EQ(pc98::msshown(pc), 1);
    // from a counter of 1: mson then msoff leaves the pointer shown throughout
    clearlog();
    pc98::mson(pc);
    pc98::msoff(pc);
    EXPECT_EQ(drv.log(), "show");
    EXPECT_EQ(pc98::msshown(pc), 1);
}

TEST_F(Mouse, WithoutADriverHidesUseFunctionTwoAndButtonsAreNotRead)
{
    // no msinit at all, as in a program that never looks for the driver
    pc98::msoff(pc);
    EXPECT_EQ(drv.log(), "hide");
    pc98::mson(pc);  // back to 0: nothing shown, nothing given
    EXPECT_EQ(drv.log(), "hide");
    EXPECT_EQ(pc98::msshown(pc), 0);
    pc98::msstate st{0, 0, 5, 6};
    drv.answers.push_back({100, 200, 3});
    pc98::msstat(pc, &st);
    EXPECT_EQ(st.x, 100);
    EXPECT_EQ(st.y, 200);
    EXPECT_EQ(st.left, 5);
    EXPECT_EQ(st.right, 6);
}

TEST_F(Mouse, MsstatReadsButtonsWithADriver)
{
    pc98::msinit(pc);
    struct {
        int buttons, left, right;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}};
    for (const auto& c : cases) {
        drv.answers.push_back({-5, 700, c.buttons});
        pc98::msstate st{0, 0, 9, 9};
        pc98::msstat(pc, &st);
        EXPECT_EQ(st.x, -5);
        EXPECT_EQ(st.y, 700);
        EXPECT_EQ(st.left, c.left) << c.buttons;
        EXPECT_EQ(st.right, c.right) << c.buttons;
    }
}

TEST_F(Mouse, SetmscurRules)
{
    pc98::msinit(pc);
    clearlog();
    pc98::setmscur(pc, 2);  // fresh: shape 0 whatever was asked
    EXPECT_EQ(drv.log(), "shape 0 3");
    pc98::setmscur(pc, 2);
    EXPECT_EQ(drv.log(), "shape 0 3 shape 0 4");
    clearlog();
    pc98::setmscur(pc, 8);
    pc98::setmscur(pc, -1);
    EXPECT_EQ(drv.log(), "");
    pc98::setmscur(pc, 2);  // the current shape while hidden: given again
    EXPECT_EQ(drv.log(), "shape 0 4");
    pc98::mson(pc);
    clearlog();
    pc98::setmscur(pc, 2);  // the current shape while shown: nothing
    EXPECT_EQ(drv.log(), "");
    pc98::remscur(pc);
    EXPECT_EQ(drv.log(), "");
    pc98::setmscur(pc, 4);
    EXPECT_EQ(drv.log(), "shape 7 15");
}

TEST_F(Mouse, ShapeTableIsPreparedOnce)
{
    pc98::msinit(pc);
    pc98::setmscur(pc, 0);
    uint8_t first[64];
    std::memcpy(first, drv.lastshape, 64);
    // sixteen picture words, then sixteen zero words
    bool picture = false;
    for (int i = 0; i < 32; i++) picture |= first[i] != 0;
    EXPECT_TRUE(picture);
    for (int i = 32; i < 64; i++) EXPECT_EQ(first[i], 0) << i;
    // row 3 holds the tip at column 0: as a little-endian word its high byte (byte 7) is 80h
    EXPECT_EQ(first[7], 0x80);
    EXPECT_EQ(first[6], 0x00);
    // a second preparation must not wipe the pictures
    pc98::cvmscur(pc);
    pc98::cvmscur(pc);
    pc98::setmscur(pc, 1);
    pc98::setmscur(pc, 0);
    EXPECT_EQ(std::memcmp(drv.lastshape, first, 64), 0);
}

// The state is the record's alone: a second program's record starts fresh whatever the first
// did, and prepares a table of its own that gives the driver the same shapes.
TEST_F(Mouse, EachRecordIsAProgramOfItsOwn)
{
    pc98::msinit(pc);
    pc98::setmscur(pc, 0);
    pc98::setmscur(pc, 2);
    uint8_t shape2[64];
    std::memcpy(shape2, drv.lastshape, 64);
    pc98::mson(pc);
    EXPECT_EQ(pc98::newmark(pc, 100, 50), 0);

    pc98::pcstate other;
    EXPECT_EQ(pc98::msflag(other), 0);
    EXPECT_EQ(pc98::msshown(other), 0);
    EXPECT_EQ(pc98::newmark(other, 200, 50), 0);
    pc98::msinit(other);
    clearlog();
    pc98::setmscur(other, 2);  // fresh: shape 0 first
    pc98::setmscur(other, 2);
    EXPECT_EQ(drv.log(), "shape 0 3 shape 0 4");
    EXPECT_EQ(std::memcmp(drv.lastshape, shape2, 64), 0);
    EXPECT_EQ(pc98::msshown(pc), 1);
}

TEST_F(Mouse, MarkersSaveAndRestoreTheirBackground)
{
    for (int p = 0; p < 3; p++)
        for (int i = 0; i < 32000; i++) screen.plane(p)[i] = uint8_t(i * (p + 3));
    std::vector<uint8_t> before = screen.mem;
    int16_t m = pc98::newmark(pc, 100, 50);
    EXPECT_EQ(m, 0);
    for (int d = -2; d <= 2; d++) {
        EXPECT_EQ(pc98::gpoint(int16_t(100 + d), 50), 7);
        EXPECT_EQ(pc98::gpoint(100, int16_t(50 + d)), 7);
    }
    pc98::setmark(pc, m, 103, 51);  // overlapping the old place
    int16_t x = 0, y = 0;
    pc98::getmark(pc, m, &x, &y);
    EXPECT_EQ(x, 103);
    EXPECT_EQ(y, 51);
    pc98::delmark(pc, m);
    EXPECT_EQ(screen.mem, before);
}

TEST_F(Mouse, MarkerAtTheCornerTouchesOnlyItsScreenPixels)
{
    pc98::newmark(pc, 0, 0);
    EXPECT_EQ(screen.setpixels(),
              (std::vector<std::string>{"0,0=7", "1,0=7", "2,0=7", "0,1=7", "0,2=7"}));
    pc98::delmark(pc, 0);
    EXPECT_TRUE(screen.setpixels().empty());
}

TEST_F(Mouse, ElevenMarkersAndInvalidSlots)
{
    for (int i = 0; i < 10; i++) EXPECT_EQ(pc98::newmark(pc, int16_t(20 * i + 10), 10), i);
    std::vector<uint8_t> drawn = screen.mem;
    EXPECT_EQ(pc98::newmark(pc, 300, 300), -1);
    EXPECT_EQ(screen.mem, drawn);
    pc98::delmark(pc, 10);
    pc98::delmark(pc, -1);
    pc98::setmark(pc, 10, 5, 5);
    EXPECT_EQ(screen.mem, drawn);
    pc98::delmark(pc, 3);
    std::vector<uint8_t> after = screen.mem;
    pc98::delmark(pc, 3);  // free now
    pc98::setmark(pc, 3, 200, 200);
    int16_t x = 77, y = 88;
    pc98::getmark(pc, 3, &x, &y);
    EXPECT_EQ(screen.mem, after);
    EXPECT_EQ(x, 77);
    EXPECT_EQ(y, 88);
    EXPECT_EQ(pc98::newmark(pc, 1, 1), 3);  // the lowest free slot
}

TEST_F(Mouse, MvmarkMovesByKeypadDirectionAndClamps)
{
    struct {
        int direction, x, y;
    } cases[] = {{1, 95, 55},  {2, 100, 55}, {3, 105, 55}, {4, 95, 50},  {5, 100, 50},
                 {6, 105, 50}, {7, 95, 45},  {8, 100, 45}, {9, 105, 45}, {0, 100, 50}};
    for (const auto& c : cases) {
        int16_t m = pc98::newmark(pc, 100, 50);
        pc98::mvmark(pc, m, int16_t(c.direction), 5);
        int16_t x, y;
        pc98::getmark(pc, m, &x, &y);
        EXPECT_EQ(x, c.x) << c.direction;
        EXPECT_EQ(y, c.y) << c.direction;
        pc98::delmark(pc, m);
    }
    int16_t m = pc98::newmark(pc, 637, 2);
    pc98::mvmark(pc, m, 9, 5);
    int16_t x, y;
    pc98::getmark(pc, m, &x, &y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 0);
}

TEST_F(Mouse, MousewinTakesTheCornersAsClicked)
{
    pc98::msinit(pc);
    pc98::setmscur(pc, 0);
    pc98::mson(pc);
    clearlog();
    drv.answers = {{300, 200, 0}, {300, 200, 1}, {310, 210, 2},  // left is ignored before right
                   {310, 210, 2}, {200, 100, 0}, {150, 90, 1}};
    std::vector<uint8_t> before = screen.mem;
    pc98::rect r{};
    pc98::mousewin(pc, &r);
    EXPECT_EQ(r.x0, 310);
    EXPECT_EQ(r.y0, 210);
    EXPECT_EQ(r.x1, 150);
    EXPECT_EQ(r.y1, 90);
    EXPECT_EQ(screen.mem, before);  // the corner's cross was removed
    EXPECT_EQ(pc98::msshown(pc), 1);
    EXPECT_EQ(drv.log(),
              "shape 0 4 reset 13h 1 shape 0 4 show shape 0 3 reset 13h 1 shape 0 3 show");
}

TEST_F(Mouse, MousewinWithoutADriverReturnsAtOnce)
{
    drv.present = false;
    pc98::msinit(pc);
    pc98::rect r{1, 2, 3, 4};
    pc98::mousewin(pc, &r);
    EXPECT_EQ(r.x0, 0);
    EXPECT_EQ(r.x1, 0);
    EXPECT_EQ(r.y0, 0);
    EXPECT_EQ(r.y1, 0);
}

TEST_F(Mouse, MsmoveMovesInsideAHideAndShow)
{
    pc98::msinit(pc);
    pc98::setmscur(pc, 0);
    clearlog();
    pc98::msmove(pc, 8, 40);  // hidden at the time (counter 0): stays hidden
    EXPECT_EQ(drv.log(), "reset 13h 1 move 8 40");
    EXPECT_EQ(pc98::msshown(pc), 0);
    clearlog();
    pc98::mson(pc);  // the first show gives the shape again after the reset
    EXPECT_EQ(drv.log(), "shape 0 3 show");
}

}  // namespace
