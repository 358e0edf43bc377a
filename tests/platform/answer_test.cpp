#include "platform/answer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "tests/support/doubles.h"

namespace {

// What one number read leaves: the result, the value and the input not read.
struct numread {
    int result;
    double v;
    std::string rest;
};

numread viareadnumber(const std::string& input)
{
    kittest::keyqueue in(input);
    numread r{0, -7.0, ""};
    r.result = platform::readnumber(&r.v);
    for (int c : in.keys) r.rest += char(c);
    return r;
}

// The same input read by the C library's scanf "%lf" from a stream.
numread viascanf(const std::string& input)
{
    std::string copy = input;
    FILE* f = copy.empty() ? std::fopen("/dev/null", "r") : fmemopen(&copy[0], copy.size(), "r");
    numread r{0, -7.0, ""};
    r.result = std::fscanf(f, "%lf", &r.v);
    for (int c; (c = std::fgetc(f)) != EOF;) r.rest += char(c);
    std::fclose(f);
    return r;
}

bool same(const numread& a, const numread& b)
{
    bool v = (std::isnan(a.v) && std::isnan(b.v)) || std::memcmp(&a.v, &b.v, sizeof a.v) == 0;
    return a.result == b.result && v && a.rest == b.rest;
}

TEST(Readnumber, ReadsAsScanfDoes)
{
    // Numbers, several on a line, and texts that begin a number and stop short of one.
    // clang-format off
    const char* rows[] = {
        "5 15 0.01\n", "\n\n  -2.5e-3x", "1.2.3", "1e", "1e+", "1e+x", "1e5e", "1ee", "5.e3",
        ".5", ".", ".e1", "-.5", "+", "-\n", "+x", "1,5", "x", "", "  \n\t", "0", "00x1",
        "0x", "0x\n", "0xg", "0x1p", "0x1p+3", "0x.8", "0x1.8p1q", "0X1P-1", "1p3", "e5",
        "nan", "+nAn(1)", "na\n5", "nax", "n", "inf", "-INFx", "infinity7", "infinix", "i",
        "in", "1e300000", "-0", "4999.99999999999999999",
    };
    // clang-format on
    for (const char* in : rows) {
        numread a = viareadnumber(in), b = viascanf(in);
        EXPECT_TRUE(same(a, b)) << "[" << in << "]: " << a.result << " " << a.v << " [" << a.rest
                                << "], scanf " << b.result << " " << b.v << " [" << b.rest << "]";
    }
    // Short texts of the bytes that can make or end a number, every one of up to four bytes
    // and seeded longer ones.
    const std::string alphabet = "0 1.9eE+-xXpPaAnNiIfFtyY\n,g";
    std::vector<std::string> texts = {""};
    for (size_t i = 0; i < texts.size() && texts[i].size() < 4; i++)
        for (char c : alphabet) texts.push_back(texts[i] + c);
    uint32_t seed = 2024;
    for (int i = 0; i < 50000; i++) {
        std::string t;
        for (int n = 4 + int(seed % 9); n > 0; n--) {
            seed = seed * 1103515245u + 12345u;
            t += alphabet[(seed >> 16) % alphabet.size()];
        }
        texts.push_back(t);
    }
    int differ = 0;
    for (const std::string& t : texts) {
        numread a = viareadnumber(t), b = viascanf(t);
        if (!same(a, b) && differ++ < 10)
            ADD_FAILURE() << "[" << t << "]: " << a.result << " " << a.v << " [" << a.rest
                          << "], scanf " << b.result << " " << b.v << " [" << b.rest << "]";
    }
    EXPECT_EQ(differ, 0);
}

TEST(Readnumber, Byte1AEndsTheInput)
{
    struct row {
        const char* what;
        std::string input;
        int result;
        std::string rest;
    };
    // clang-format off
    const row rows[] = {
        {"before any number", "  \x1a" "5", -1, "\x1a" "5"},
        {"ends a number", "12\x1a" "3", 1, "\x1a" "3"},
        {"after a sign", "-\x1a", 0, "\x1a"},
        {"in a word", "na\x1a", 0, "\x1a"},
    };
    // clang-format on
    for (const row& r : rows) {
        numread n = viareadnumber(r.input);
        EXPECT_EQ(n.result, r.result) << r.what;
        EXPECT_EQ(n.rest, r.rest) << r.what;
    }
}

// A question that offers a default takes it on an empty answer line; the line a number read
// just before stood on is not that answer's line, unless a key was read in between.
TEST(Readnumberor, AnEmptyLineTakesTheDefault)
{
    struct row {
        const char* what;
        std::string before;  // read first: "n" a number, "k" a key
        std::string input;
        int result;
        double v;
        std::string rest;
    };
    // clang-format off
    const row rows[] = {
        {"an empty line", "", "\n5\n", 2, -7.0, "5\n"},
        {"blanks and CR LF", "", " \t\r\n5\n", 2, -7.0, "5\n"},
        {"a number", "", " 0.5\n", 1, 0.5, "\n"},
        {"no number", "", "x\n", 0, -7.0, "x\n"},
        {"the end of the input", "", "  ", -1, -7.0, ""},
        {"after a number, its line ends first", "n", "3\n\n7\n", 2, -7.0, "7\n"},
        {"after a number, the next line", "n", "3  \n 4\n", 1, 4.0, "\n"},
        {"after a number, on its line", "n", "3 4\n", 1, 4.0, "\n"},
        {"a key read in between ends the number's line", "nkk", "3\ny\n7\n", 2, -7.0, "7\n"},
    };
    // clang-format on
    for (const row& r : rows) {
        kittest::keyqueue in(r.input);
        for (char b : r.before) {
            double ignored;
            if (b == 'n') {
                EXPECT_EQ(platform::readnumber(&ignored), 1) << r.what;
            } else {
                platform::keyboard().getch();
            }
        }
        double v = -7.0;
        EXPECT_EQ(platform::readnumberor(&v), r.result) << r.what;
        EXPECT_EQ(v, r.v) << r.what;
        EXPECT_EQ(std::string(in.keys.begin(), in.keys.end()), r.rest) << r.what;
    }
}

TEST(Readanswer, LinesByTheTextRules)
{
    struct row {
        const char* what;
        std::string input;
        std::vector<std::string> lines;  // every line read until the end
        std::string rest;
    };
    // clang-format off
    const row rows[] = {
        {"LF and CR LF", "one\ntwo\r\n\nlast", {"one", "two", "", "last"}, ""},
        {"a CR inside stays", "a\rb\n", {"a\rb"}, ""},
        {"a CR at the end of the input goes", "ab\r", {"ab"}, ""},
        {"nothing", "", {}, ""},
        {"0x1A ends the input and stays", "ab\x1a" "cd\n", {"ab"}, "\x1a" "cd\n"},
        {"0x1A at a line start", "ab\n\x1a", {"ab"}, "\x1a"},
        {"bytes pass as they are", std::string("\x83\xbf\0x\n", 5), {std::string("\x83\xbf\0x", 4)}, ""},
    };
    // clang-format on
    for (const row& r : rows) {
        kittest::keyqueue in(r.input);
        std::vector<std::string> got;
        std::string line = "old";
        while (platform::readanswer(line)) got.push_back(line);
        EXPECT_EQ(line, "") << r.what;
        EXPECT_EQ(got, r.lines) << r.what;
        EXPECT_EQ(std::string(in.keys.begin(), in.keys.end()), r.rest) << r.what;
    }
}

TEST(Askline, PromptThenTheLineThenEmptyAtTheEnd)
{
    kittest::keyqueue in("star\r\n");
    kittest::capturefd out(stdout);
    EXPECT_EQ(platform::askline("Star = "), "star");
    EXPECT_EQ(platform::askline("again = "), "");
    EXPECT_EQ(out.text(), "Star = again = ");
}

}  // namespace
