/*
 * These tests cover the small text helpers: first words, line ends, decimal reads, bounded copies,
 * key text and month names. Where a helper has a form for a char buffer and one for std::string,
 * both are held to the same rule, though only the string form can keep a NUL byte. Most checks run
 * from tables whose rows sit on the edges of a rule, such as 59 and 60 characters for a key.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "records/text.h"

namespace {

TEST(TextHelpers, FirstWords)
{
    char w[60];
    records::firstword(w, "CYGSS 19990101 123 ABC");
    EXPECT_STREQ(w, "CYGSS");
    records::firstword(w, " CYGSS");
    EXPECT_STREQ(w, "");
    records::firstword(w, "NOBLANK");
    EXPECT_STREQ(w, "NOBLANK");
    // The array starts without a NUL, so reading back "LON" shows that the last of its four bytes
    // was kept for the terminator.
    char small[4] = {'x', 'x', 'x', 'x'};
    records::firstword(small, "LONGWORD rest");
    EXPECT_STREQ(small, "LON");

    const struct {
        // firstword ends at a blank only and gives "" if the text begins with one. spaceword skips
        // leading white space and ends at a tab too. Text with a NUL inside is built with a
        // length, since a plain literal would end there.
        std::string text, first, spaced;
    } words[] = {
        {"CYGSS 19990101", "CYGSS", "CYGSS"},
        {"", "", ""},
        {" CYGSS x", "", "CYGSS"},
        {"CYGSS\tx y", "CYGSS\tx", "CYGSS"},  // only a blank ends the first word
        {" \tCYGSS\tx", "", "CYGSS"},
        {" \t ", "", ""},
        {std::string("AB\0CD E", 7), std::string("AB\0CD", 5), std::string("AB\0CD", 5)},
    };
    for (const auto& c : words) {
        EXPECT_EQ(records::firstword(c.text), c.first) << c.text;
        EXPECT_EQ(records::spaceword(c.text), c.spaced) << c.text;
    }
}

TEST(TextHelpers, ChopnlAndCountch)
{
    // The text is cut at the first CR or LF, whichever comes first, and not only at its end:
    // "KEY\rrest\nmore" leaves "KEY".
    const struct {
        std::string in, out;
    } chops[] = {
        {"line\n", "line"},         {"line\r\n", "line"}, {"li\rne\n", "li"},
        {"li\nne\r", "li"},         {"line", "line"},     {"", ""},
        {"KEY\rrest\nmore", "KEY"},
    };
    for (const auto& c : chops) {
        char buf[16];
        std::strcpy(buf, c.in.c_str());
        records::chopnl(buf);
        EXPECT_STREQ(buf, c.out.c_str()) << c.in;
        std::string s = c.in;
        records::chopnl(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
    // The string form keeps what lies before the line end, a NUL too.
    std::string nul("A\0B\nC", 5);
    records::chopnl(nul);
    EXPECT_EQ(nul, std::string("A\0B", 3));

    EXPECT_EQ(records::countch("CYGSS 19990101 123 ABC", ' '), 3);
    EXPECT_EQ(records::countch("", ' '), 0);
    EXPECT_EQ(records::countch("SS", 'S'), 2);
}

// The 16-bit reads keep the low 16 bits, while atoi32 stops at the ends of its range. 65546 is
// 65536 + 10 and so gives 10, and 32768 gives -32768. Reading ends at the first character that is
// no digit, and text without a number gives 0.
TEST(TextHelpers, DecimalReadsWrapOrSaturate)
{
    const struct {
        const char* text;
        int16_t a16, at16;
        int32_t a32;
    } cases[] = {
        {"10", 10, 10, 10},
        {"65546", 10, 10, 65546},  // 10 in 16 bits
        {"32768", -32768, -32768, 32768},
        {"-1", -1, -1, -1},
        {"2147483647", -1, -1, INT32_MAX},
        {"2147483648", 0, 0, INT32_MAX},
        {"4294967301", 5, 5, INT32_MAX},  // 2^32 + 5
        {"99999999999999999999999", -1, -1, INT32_MAX},
        {"-2147483648", 0, 0, INT32_MIN},
        {"-4294967301", -5, -5, INT32_MIN},
        {"-99999999999", 6145, 6145, INT32_MIN},
        {"  +7", 7, 0, 7},  // int16at takes no white space
        {"\t-3", -3, 0, -3},
        {"12abc", 12, 12, 12},
        {"12.5", 12, 12, 12},
        {"abc", 0, 0, 0},
        {"", 0, 0, 0},
        {"-", 0, 0, 0},
        {"+-1", 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(records::atoi16(c.text), c.a16) << c.text;
        EXPECT_EQ(records::int16at(c.text), c.at16) << c.text;
        EXPECT_EQ(records::atoi32(c.text), c.a32) << c.text;
    }

    // Within a length: nothing beyond it is read, not even white space.
    const struct {
        const char* text;
        // len counts the sign and white space as well: three characters of "-325" are "-32". A NUL
        // within len also ends the number.
        size_t len;
        int16_t value;
    } bounded[] = {
        {"-325", 3, -32},
        {"\t 25", 1, 0},
        {"  7x", 3, 7},
        {"123", 0, 0},
        {"12\0"
         "9",
         4, 12},
    };
    for (const auto& c : bounded)
        EXPECT_EQ(records::atoi16(c.text, c.len), c.value) << c.text << " " << c.len;
}

TEST(TextHelpers, CopiesKeysAndMonths)
{
    const struct {
        const char* text;
        size_t max;
        const char* out;
    } cuts[] = {
        {"CYGSS", 8, "CYGSS"},
        {"CYGSS 19990101", 8, "CYGSS 19"},
        {"", 8, ""},
        {"AB", 0, ""},
    };
    for (const auto& c : cuts) {
        // Room for the largest max, 8, and the NUL that copycut adds after it; with max 0 only the
        // NUL is written.
        char out[9];
        std::memset(out, 'x', sizeof out);
        records::copycut(out, c.text, c.max);
        EXPECT_STREQ(out, c.out) << c.text;
    }

    db::cursor c;
    db::setkey(c, "CYGSS 19990101 123 ABC");
    EXPECT_EQ(records::keystr(c), "CYGSS 19990101 123 ABC");
    std::memset(c.key, 'K', sizeof c.key);  // a key field without its NUL
    EXPECT_EQ(records::keystr(c), std::string(db::KEYLEN, 'K'));

    // A key text has at most 59 characters and no NUL inside; the empty text passes.
    EXPECT_TRUE(records::keytext(std::string(59, 'K')));
    EXPECT_FALSE(records::keytext(std::string(60, 'K')));
    EXPECT_FALSE(records::keytext(std::string("AB\0CD", 5)));
    EXPECT_TRUE(records::keytext(""));

    // Months outside 1 to 12 give the text that the caller passes as second argument.
    const struct {
        int month;
        const char* name;
    } months[] = {{1, "Jan"}, {2, "Feb"}, {9, "Sep"}, {12, "Dec"}, {0, "-"}, {13, "-"}, {-1, "-"}};
    for (const auto& m : months) EXPECT_STREQ(records::monthname(m.month, "-"), m.name) << m.month;
    EXPECT_STREQ(records::monthname(0, ""), "");
}

}  // namespace
