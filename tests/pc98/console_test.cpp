#include <gtest/gtest.h>

#include <cstdio>

#include "pc98/console.h"
#include "tests/support/doubles.h"
#include "tests/support/files.h"

namespace {

TEST(Console, ScrclearAndScrlocateBytesOnStandardError)
{
    struct {
        // Columns 0 to 79 and rows 0 to 23 count from zero, while the sequence has the row first
        // and counts from one: (5, 10) becomes 11;6. Positions outside send nothing.
        int x, y;
        const char* bytes;
    } cases[] = {{0, 0, "\x1b[1;1H"},
                 {79, 23, "\x1b[24;80H"},
                 {5, 10, "\x1b[11;6H"},
                 {80, 0, ""},
                 {0, -1, ""},
                 {0, 24, ""},
                 {-1, 5, ""}};
    for (const auto& c : cases) {
        kittest::capturefd err(stderr);
        kittest::capturefd out(stdout);
        pc98::scrlocate(int16_t(c.x), int16_t(c.y));
        EXPECT_EQ(err.text(), c.bytes) << c.x << "," << c.y;
        EXPECT_EQ(out.text(), "");
    }
    kittest::capturefd err(stderr);
    pc98::scrclear();
    EXPECT_EQ(err.text(), "\x1b[2J");
}

TEST(Console, FkeyoffGoesThroughTheConsoleServiceOnly)
{
    kittest::consolelog con;
    kittest::capturefd err(stderr);
    kittest::capturefd out(stdout);
    pc98::fkeyoff();
    EXPECT_EQ(con.bytes, "\x1b[>1h");
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(out.text(), "");
}

TEST(Console, KbflushDropsWaitingKeysOnly)
{
    kittest::keyqueue none;
    pc98::kbflush();  // returns at once with nothing waiting
    kittest::keyqueue keys("ab\x1b");
    pc98::kbflush();
    EXPECT_TRUE(keys.keys.empty());
}

TEST(Console, AskatClearsPlacesPromptsAndReads)
{
    kittest::keyqueue answers("CYGSS\r\nsecond\n");
    char small[4];
    char big[80];
    {
        kittest::capturefd err(stderr);
        pc98::askat(3, 2, "Star = ", big, sizeof big);
        EXPECT_EQ(err.text(), "\x1b[2J\x1b[3;4HStar = \x1b[2J");
    }
    EXPECT_STREQ(big, "CYGSS");
    // Three characters and the NUL fill the buffer. The rest of "second" must be dropped with its
    // line, since the next call would otherwise return "ond" and not an empty string.
    pc98::askat(0, 0, "", small, sizeof small);
    EXPECT_STREQ(small, "sec");
    pc98::askat(0, 0, "", big, sizeof big);
    EXPECT_STREQ(big, "");
}

}  // namespace
