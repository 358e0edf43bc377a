// The viewer window under a virtual X server: a click and a key in the window reach the
// shared state block. Skipped when Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/vram.h"
#include "tests/support/files.h"
#include "tests/support/runprog.h"
#include "tests/support/xserver.h"

namespace {

TEST(Viewer, ClickAndKeyReachTheSharedState)
{
    if (!kittest::installed("Xvfb") || !kittest::installed("xdotool")) GTEST_SKIP() << "Xvfb or xdotool not installed";
    std::string dir = kittest::mktempdir();
    std::string vram = dir + "/screen";
    // The test maps the file before the viewer starts, so both work on the same memory and the
    // test can watch the viewer's writes directly.
    uint8_t* mem = platform::mapvram(vram, true);
    ASSERT_NE(mem, nullptr);
    // The state block follows the screen planes in the same mapping.
    uint8_t* st = mem + platform::PLANEBYTES;

    kittest::xserver x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";

    pid_t view = kittest::startproc({kittest::binpath("pc98view"), vram},
                       {"DISPLAY=" + x.display, "ASAN_OPTIONS=detect_leaks=0", "SDL_VIDEODRIVER=x11"});
    bool up = kittest::waitfor([&] { return st[platform::ST_VIEWER] == 1; });
    EXPECT_TRUE(up) << "the viewer did not attach";
    // Without an attached viewer the input steps are skipped, but the process is still stopped and
    // the directory removed.
    if (up) {
        // The window shows the screen at twice its size, so window position 200, 100 must be
        // stored as 100, 50.
        ASSERT_EQ(x.xdotool("search --sync --name pc98view windowfocus --sync %1 mousemove --window %1 200 100"), 0);
        EXPECT_TRUE(kittest::waitfor([&] { return platform::st16(st, platform::ST_MOUSEX) == 100; }));
        EXPECT_EQ(platform::st16(st, platform::ST_MOUSEY), 50);
        ASSERT_EQ(x.xdotool("mousedown 3"), 0);
        // X button 3, the right one, is stored as 2. The cast makes a failure print a number
        // instead of a character.
        EXPECT_TRUE(kittest::waitfor([&] { return st[platform::ST_BUTTONS] == 2; })) << int(st[platform::ST_BUTTONS]);
        // The right button is released before the left is pressed, so a value of 1 also shows that
        // the 2 was cleared.
        ASSERT_EQ(x.xdotool("mouseup 3 mousemove --window $(xdotool search --name pc98view | head -1) 640 300 mousedown 1"), 0);
        EXPECT_TRUE(kittest::waitfor([&] { return st[platform::ST_BUTTONS] == 1; }));
        EXPECT_EQ(platform::st16(st, platform::ST_MOUSEX), 320);
        EXPECT_EQ(platform::st16(st, platform::ST_MOUSEY), 150);
        ASSERT_EQ(x.xdotool("mouseup 1 key a Up Escape"), 0);
        EXPECT_TRUE(kittest::waitfor([&] { return st[platform::ST_BUTTONS] == 0; }));
        uint32_t w = 0;
        EXPECT_TRUE(kittest::waitfor([&] {
            // The counter is copied out because st is a plain byte pointer. Waiting for three keys
            // keeps the ring from being compared half filled.
            std::memcpy(&w, st + platform::ST_KEYWRITE, 4);
            return w >= 3;
        }));
        // The file is new, so the ring fills from its start: a, then 0x0b for Up and 0x1b for
        // Escape.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(st + platform::ST_KEYRING), 3), "a\x0b\x1b");
    }
    kittest::stopproc(view);
    // The mapping outlives the viewer, so the test can still see that the flag was taken back on
    // exit.
    EXPECT_EQ(st[platform::ST_VIEWER], 0);
    kittest::rmtree(dir);
}

}  // namespace
