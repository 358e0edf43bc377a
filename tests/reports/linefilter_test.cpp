// The line filters: shiftobs, uniqname, lineprefix, lineappend, linecount.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/runprog.h"

using kittest::runcases;
using kittest::runprog;

namespace {

// The line is rebuilt from its first four words, one blank apart, with the sum written to three
// decimals: 12.3 plus 0.5 gives 12.800 and the trailing V is lost. Text that is no decimal number
// counts as 0, so <14.0 plus 0.5 gives 0.500 and the offset 0x10 adds nothing.
TEST(Shiftobs, AddsTheOffset)
{
    runcases(
        "shiftobs", {},
        {
            {"mark dropped", "CYGSS 20000101 12.3 Abc V\n", "CYGSS 20000101 12.800 Abc\n", {"0.5"}},
            {"negative offset", "X 20000101 10.0 Abc\n", "X 20000101 9.750 Abc\n", {"-0.25"}},
            {"fainter-than is 0", "X 20000101 <14.0 Abc\n", "X 20000101 0.500 Abc\n", {"0.5"}},
            {"tenths at face value", "X 20000101 123 Abc\n", "X 20000101 123.500 Abc\n", {"0.5"}},
            {"uncertainty and mode dropped",
             "X 20000101 12.34:V Abc\n",
             "X 20000101 13.340 Abc\n",
             {"1"}},
            {"offset without a number",
             "X 20000101 12.5 Abc\n",
             "X 20000101 12.500 Abc\n",
             {"abc"}},
            {"no hexadecimal", "X 20000101 12.5 Abc\n", "X 20000101 12.500 Abc\n", {"0x10"}},
            {"white space", "X\t20000101  12.5 Abc\r\n", "X 20000101 12.500 Abc\n", {"0"}},
            {"not four words: unchanged", "# comment\n\nX 1 2\n", "# comment\n\nX 1 2\n", {"1"}},
        });
    // Without an offset the valid input line is not copied either.
    auto r = runprog("shiftobs", {{}, {}, "X 20000101 12.5 Abc\n"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "usage: shiftobs mag [<.std]\n");
    EXPECT_EQ(r.out, "");
}

// A name is compared only with that of the line before, so A, A, B, A prints A twice. Only grouped
// input gives each name once.
TEST(Uniqname, FirstWordOncePerRun)
{
    runcases("uniqname", {},
             {
                 {"runs", "A 1\nA 2\nB 3\nA 4\n", "A\nB\nA\n"},
                 {"empty line inside a run", "A 1\n\nA 2\n", "A\n"},
                 {"leading white space", "  A 1\nA 2\n", "A\n"},
                 {"empty input", "", ""},
             });
}

// The arguments are joined without a blank, X and Y giving XY, and lines beginning with # pass
// unchanged. The closing 0x1A is written even for empty input.
TEST(Lineprefix, PrefixAndEndMark)
{
    runcases("lineprefix", {},
             {
                 {"words", "abc\n#abc\n\nd\n", "XYabc\n#abc\nXY\nXYd\n\x1a", {"X", "Y"}},
                 {"last line without newline", "abc", "Xabc\n\x1a", {"X"}},
                 {"empty input", "", "\x1a", {"X"}},
                 {"no arguments", "abc\n", "abc\n\x1a"},
                 {"CR LF", "a\r\nb\r\n", "P a\nP b\n\x1a", {"P "}},
             });
}

// Here a blank goes before each argument, even on an empty line, and no end mark follows.
TEST(Lineappend, Suffix)
{
    runcases("lineappend", {},
             {
                 {"words", "abc\n#abc\n\n", "abc X Y\n#abc\n X Y\n", {"X", "Y"}},
                 {"no arguments", "abc\n", "abc\n"},
                 {"last line without newline", "abc", "abc S\n", {"S"}},
             });
}

TEST(Linecount, CountsLineEnds)
{
    // The literal is split after \x1a because b is a hexadecimal digit and would otherwise become
    // part of the escape.
    runcases("linecount", {},
             {
                 {"three lines", "a\nb\nc\n", "3 lines\n"},
                 {"empty", "", "0 lines\n"},
                 {"last line without newline", "a\nb", "1 lines\n"},
                 {"CR LF counts once", "a\r\nb\r\n", "2 lines\n"},
                 {"end mark",
                  "a\n\x1a"
                  "b\nc\n",
                  "1 lines\n"},
             });
    // More lines than a 16-bit count holds.
    std::string big;
    // A signed 16-bit count ends at 32767 and would typically show 40000 as -25536.
    for (int i = 0; i < 40000; ++i) big += "x\n";
    auto r = runprog("linecount", {{}, {}, big});
    EXPECT_EQ(r.out, "40000 lines\n");
}

}  // namespace
