/*
 * Feeds byte strings to the line reader through in-memory streams and compares the lines that come
 * out. The cases fix the DOS text rules: which line ends are dropped, where the text stops, and
 * how a last line without a line end is reported.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/textio.h"

namespace {

struct linescase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};

std::vector<std::string> readall(const std::string& bytes)
{
    FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    std::vector<std::string> got;
    {
        // The block ends the reader's life before the stream it reads from is closed.
        platform::LineReader r(f);
        std::string line;
        while (r.next(line)) got.push_back(line);
    }
    std::fclose(f);
    return got;
}

TEST(LineReader, DosTextMode)
{
    const std::string sjis = "\x83\xbf\x83\xc0 \x93\xfa\x96\x7b";
    // The literals are split after \x1a because the b or c that follows is a hex digit and would
    // be read as part of the escape.
    const linescase cases[] = {
        {"LF lines", "a\nbb\n", {"a", "bb"}},
        {"CR LF reads as LF", "a\r\nbb\r\n", {"a", "bb"}},
        {"a lone CR stays", "a\rb\n", {"a\rb"}},
        {"last line without line end", "a\nb", {"a", "b"}},
        {"0x1A ends the text", "a\nb\x1a" "c\nd\n", {"a", "b"}},
        {"0x1A at a line start", "a\n\x1a" "b\n", {"a"}},
        {"empty lines", "\n\r\n\n", {"", "", ""}},
        {"Shift-JIS bytes unchanged", sjis + "\r\n", {sjis}},
        {"empty input", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(readall(c.bytes), c.lines) << c.what;
}

TEST(LineReader, LongLinesComeWhole)
{
    std::string longline(100000, 'x');
    auto got = readall(longline + "\r\nshort\n");
    // Stops the test here on a wrong count, since the checks below index got.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], longline);
    EXPECT_EQ(got[1], "short");
}

TEST(LineReader, TellsWhetherTheLineEnded)
{
    std::string bytes = "a\nb";
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    platform::LineReader r(f);
    std::string line;
    // Starting from false, the first check shows that next sets the flag, and the second that it
    // clears it again for a line cut off by the end of the input.
    bool nl = false;
    ASSERT_TRUE(r.next(line, &nl));
    EXPECT_TRUE(nl);
    ASSERT_TRUE(r.next(line, &nl));
    EXPECT_FALSE(nl);
    EXPECT_FALSE(r.next(line, &nl));
    std::fclose(f);
}

}  // namespace
