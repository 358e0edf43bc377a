/*
 * Pins down how command text becomes numbers, words and keys: numbers stop at the 32-bit limits
 * instead of wrapping, and text without digits gives 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "dbcmd/cmdutil.h"

namespace {

TEST(Atoi32, CountsInThirtyTwoBits)
{
    struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"10", 10},
        {"65546", 65546},  // 10 in 16 bits
        {"65537", 65537},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"99999999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-99999999999", INT32_MIN},
        {"-3", -3},
        {"  +7", 7},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
    };
    for (auto& c : cases) EXPECT_EQ(dbcmd::atoi32(c.text), c.value) << c.text;
}

TEST(Lines, WordsAndKeys)
{
    std::string l = "KEY\rrest\nmore";
    dbcmd::chopline(l);
    EXPECT_EQ(l, "KEY");
    // A space alone ends a headword, so a leading one leaves it empty and a tab stays inside;
    // spaceword skips and stops at both.
    EXPECT_EQ(dbcmd::headword(" CYGSS x"), "");
    EXPECT_EQ(dbcmd::headword("CYGSS\tx y"), "CYGSS\tx");
    EXPECT_EQ(dbcmd::spaceword(" \tCYGSS\tx"), "CYGSS");
    EXPECT_EQ(dbcmd::spaceword(" \t "), "");
    EXPECT_TRUE(dbcmd::keytext(std::string(59, 'K')));
    EXPECT_FALSE(dbcmd::keytext(std::string(60, 'K')));
    // The explicit length 5 carries the zero byte into the string.
    EXPECT_FALSE(dbcmd::keytext(std::string("AB\0CD", 5)));
    EXPECT_TRUE(dbcmd::keytext(""));
}

}  // namespace
