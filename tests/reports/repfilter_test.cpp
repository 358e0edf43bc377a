// repfilter: good lines through, errors and (with -W) warnings on standard error and left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/runprog.h"

using kittest::runprog;

namespace {

struct fcase {
    const char* line;
    const char* plain;  // finding without options, "" when the line passes
    const char* warn;   // finding with -W
};

TEST(Repfilter, EachLineWithAndWithoutWarnings)
{
    const fcase cases[] = {
        {"CYGSS 20000101 123 Abc", "", ""},
        {"CYGSS 20000101 123 Abc V", "", ""},           // 8-digit date, a mark
        {"CYGSS 2000010116 123 Abc", "", "warning 2"},  // hour 16
        {"CYGSS 2000010131 123 Abc", "", "warning 2"},
        {"CYGSS 2000010117 123 Abc", "", ""},
        {"SGR/N 20000101 123 Abc", "", "warning 1"},
        {"CYGSS 20000101 123 ABC", "", "warning 3"},  // capitals
        {"CYGSS 20000101 123 abc", "", "warning 3"},
        {"CYGSS 20000101 123 aBc", "", "warning 3"},
        {"CYGSS 20000101 123 Ab", "", "warning 3"},
        {"CYGSS 20000101 123 Con", "", "warning 3"},
        {"CYGSS 20000101 123 Gcp V", "", "warning 3"},
        {"CYGSS 20000101 12.3 Abc", "error 13", "error 13"},
        {"CYGSS  20000101 123 Abc", "error 5", "error 5"},
    };
    for (const char* opt : {"", "-W", "/w"}) {
        std::string in, out, err;
        int n = 1;
        bool bad = false;
        for (const fcase& c : cases) {
            std::string finding = *opt ? c.warn : c.plain;
            if (finding.empty())
                out += std::string(c.line) + "\n";
            else
                err += "line " + std::to_string(n) + " " + finding + ": " + c.line + "\n";
            bad = bad || finding.rfind("error", 0) == 0;
            in += std::string(c.line) + "\r\n";
            ++n;
        }
        kittest::progcase pc;
        if (*opt) pc.args = {opt};
        pc.input = in;
        auto r = runprog("repfilter", pc);
        EXPECT_EQ(r.out, out) << opt;
        EXPECT_EQ(r.err, err) << opt;
        EXPECT_EQ(r.status, bad ? 1 : 0) << opt;
    }
}

TEST(Repfilter, OtherArgumentsAreIgnored)
{
    // No usage text, no unknown-option message; -T does not switch the hour rule off.
    auto r = runprog("repfilter", {{"-T", "x", "-H"}, {}, "CYGSS 2000010116 123 Abc\n"});
    EXPECT_EQ(r.out, "CYGSS 2000010116 123 Abc\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    r = runprog("repfilter", {{"-T", "-W"}, {}, "CYGSS 2000010116 123 Abc\n"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "line 1 warning 2: CYGSS 2000010116 123 Abc\n");
    // Empty input: nothing, status 0.
    r = runprog("repfilter", {{}, {}, ""});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
}

}  // namespace
