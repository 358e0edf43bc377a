// The line filters: shiftobs, uniqname, lineprefix, lineappend, linecount.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/runprog.h"

using kittest::runprog;

namespace {

// The arguments are part of the case here, because the offset, prefix or suffix changes from row
// to row.
struct filtercase {
    const char* what;
    std::vector<std::string> args;
    std::string in, out;
};

void runcases(const char* program, const std::vector<filtercase>& cases)
{
    for (const filtercase& c : cases) {
        auto r = runprog(program, {c.args, {}, c.in});
        EXPECT_EQ(r.out, c.out) << program << ": " << c.what;
        EXPECT_EQ(r.err, "") << program << ": " << c.what;
        EXPECT_EQ(r.status, 0) << program << ": " << c.what;
    }
}

TEST(Shiftobs, AddsTheOffset)
{
    // The line is rebuilt from four words, the third being its number plus the offset with three
    // decimals: 12.3 + 0.5 gives 12.800. A '<' value counts as 0, so only the offset remains, and
    // 123 is not read as tenths. An offset that is no decimal number adds 0.
    runcases("shiftobs",
             {
                 {"mark dropped", {"0.5"}, "CYGSS 20000101 12.3 Abc V\n", "CYGSS 20000101 12.800 Abc\n"},
                 {"negative offset", {"-0.25"}, "X 20000101 10.0 Abc\n", "X 20000101 9.750 Abc\n"},
                 {"fainter-than is 0", {"0.5"}, "X 20000101 <14.0 Abc\n", "X 20000101 0.500 Abc\n"},
                 {"tenths at face value", {"0.5"}, "X 20000101 123 Abc\n", "X 20000101 123.500 Abc\n"},
                 {"uncertainty and mode dropped", {"1"}, "X 20000101 12.34:V Abc\n", "X 20000101 13.340 Abc\n"},
                 {"offset without a number", {"abc"}, "X 20000101 12.5 Abc\n", "X 20000101 12.500 Abc\n"},
                 {"no hexadecimal", {"0x10"}, "X 20000101 12.5 Abc\n", "X 20000101 12.500 Abc\n"},
                 {"white space", {"0"}, "X\t20000101  12.5 Abc\r\n", "X 20000101 12.500 Abc\n"},
                 {"not four words: unchanged", {"1"}, "# comment\n\nX 1 2\n", "# comment\n\nX 1 2\n"},
             });
    // A missing offset ends with status 1, which runcases would reject, so this run is checked by
    // hand.
    auto r = runprog("shiftobs", {{}, {}, "X 20000101 12.5 Abc\n"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "usage: shiftobs mag [<.std]\n");
    EXPECT_EQ(r.out, "");
}

TEST(Uniqname, FirstWordOncePerRun)
{
    // A name is compared only with the one before it, so A is printed again after B. An empty line
    // does not end a run.
    runcases("uniqname",
             {
                 {"runs", {}, "A 1\nA 2\nB 3\nA 4\n", "A\nB\nA\n"},
                 {"empty line inside a run", {}, "A 1\n\nA 2\n", "A\n"},
                 {"leading white space", {}, "  A 1\nA 2\n", "A\n"},
                 {"empty input", {}, "", ""},
             });
}

TEST(Lineprefix, PrefixAndEndMark)
{
    // The arguments are joined without a blank, and lines that begin with # stay as they are. The
    // 0x1A is written even when there is no input.
    runcases("lineprefix",
             {
                 {"words", {"X", "Y"}, "abc\n#abc\n\nd\n", "XYabc\n#abc\nXY\nXYd\n\x1a"},
                 {"last line without newline", {"X"}, "abc", "Xabc\n\x1a"},
                 {"empty input", {"X"}, "", "\x1a"},
                 {"no arguments", {}, "abc\n", "abc\n\x1a"},
                 {"CR LF", {"P "}, "a\r\nb\r\n", "P a\nP b\n\x1a"},
             });
}

TEST(Lineappend, Suffix)
{
    // Each argument gets a blank before it, and unlike lineprefix no end mark follows.
    runcases("lineappend",
             {
                 {"words", {"X", "Y"}, "abc\n#abc\n\n", "abc X Y\n#abc\n X Y\n"},
                 {"no arguments", {}, "abc\n", "abc\n"},
                 {"last line without newline", {"S"}, "abc", "abc S\n"},
             });
}

TEST(Linecount, CountsLineEnds)
{
    // The end mark case splits its literal after \x1a because the b is a hexadecimal digit and
    // would become part of the escape.
    runcases("linecount",
             {
                 {"three lines", {}, "a\nb\nc\n", "3 lines\n"},
                 {"empty", {}, "", "0 lines\n"},
                 {"last line without newline", {}, "a\nb", "1 lines\n"},
                 {"CR LF counts once", {}, "a\r\nb\r\n", "2 lines\n"},
                 {"end mark", {}, "a\n\x1a" "b\nc\n", "1 lines\n"},
             });
    // More lines than a 16-bit count holds.
    std::string big;
    // A signed 16-bit count ends at 32767, so 40000 lines would show up as -25536.
    for (int i = 0; i < 40000; ++i)
        big += "x\n";
    auto r = runprog("linecount", {{}, {}, big});
    EXPECT_EQ(r.out, "40000 lines\n");
}

}  // namespace
