/*
 * Runs the biascor program on small report files and compares its exit status, both output streams
 * and the files it leaves, then calls the equation solver gjsolve directly. A progcase carries the
 * arguments, the answers to the console prompts and the starting files into runprog, whose result
 * holds what the run printed and the file contents afterwards. Two helpers divide the checking:
 * masked hides the corrected magnitudes so that a test can look at the form of the lines alone,
 * and tableof cuts the correction table into entries so that a test can look at the numbers. Each
 * test builds its own input, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/pdcorr.h"
#include "tests/support/runprog.h"

using kittest::progcase;
using kittest::runprog;

namespace {

// Two lines, a title and the column names. tableof skips exactly two lines, and the line count in
// PassThroughLinesAndRewrittenLines includes them, so a change in the number of heading lines has
// to reach both.
const char* heading = "*** correction ***\nCode Mode   Corr    SD   Obs\n";
// The whole standard error text of a successful run. Runs that fail later than the argument and
// file checks stop partway through it, as the expected texts in Failures show.
const char* passes = "scanning data...\nsolving equation...converting...\n";

// The observers differ by 0.40, so A gets +0.200 and B gets -0.200, and both lines arrive at
// 10.200.
TEST(Biascor, CorrectsTwoObserversByHalfTheirDifference)
{
    progcase c{{"in.std", "out.std", "corr.txt"},
               {},
               "",
               {{"in.std", "CYGSS 20000101 10.00V A\nCYGSS 20000101 10.40V B\n"}}};
    auto r = runprog("biascor", c);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "\n");
    EXPECT_EQ(r.err, passes);
    EXPECT_EQ(r.files["out.std"], "CYGSS 20000101 10.200V A C\nCYGSS 20000101 10.200V B C\n");
    EXPECT_EQ(r.files["corr.txt"], std::string(heading) +
                                       "   A    V  0.200  0.000    1\n"
                                       "   B    V -0.200  0.000    1\n");
    // The source has to survive the run byte for byte, as the results go to the other two files.
    EXPECT_EQ(r.files["in.std"], c.files["in.std"]);
}

// The lines of a text, each corrected magnitude replaced by '#'.
std::vector<std::string> masked(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream s(text);
    std::string line;
    // Only a magnitude with exactly three decimals on a line that ends in the mark C matches:
    // "CYGSS 20000101 10.200V A C" becomes "CYGSS 20000101 #V A C". Any other line comes back as
    // it was, so a line passed through by biascor is still compared in full.
    std::regex num(R"(^(\S+ \S+ )-?\d+\.\d{3}(\S* \S* C)$)");
    while (std::getline(s, line)) lines.push_back(std::regex_replace(line, num, "$1#$2"));
    return lines;
}

TEST(Biascor, PassThroughLinesAndRewrittenLines)
{
    // Lines that are not accepted come out byte for byte; an accepted line keeps its name
    // and date word, loses its uncertainty sign and mark, and gets the mode after the
    // magnitude and the mark C. A line longer than 254 characters is one line.
    std::string longline = "CYGSS 20000101 100 A " + std::string(300, 'x');
    // The last two lines also cover line ends: one ends in CR LF, the other has none, and both
    // must still be rewritten.
    std::string in =
        "# comment\n"
        "CYGSS 2000010121 9.50:V A X\n"
        "CYGSS 20000101 <110 B\n"
        "CYGSS 20000101 100 B E\n"
        "bad\n"
        "CYGSS 20000101 4.1 B\n" +
        longline + "\n" +
        "CYGSS 20000101 10.50V B\r\n"
        "SSCYG 19990101 95 A";
    progcase c{{"in.std", "out.std", "corr.txt"}, {}, "", {{"in.std", in}}};
    auto r = runprog("biascor", c);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> want = {
        "# comment",
        "CYGSS 2000010121 #V A C",
        "CYGSS 20000101 <110 B",
        "CYGSS 20000101 100 B E",
        "bad",
        "CYGSS 20000101 4.1 B",
        "CYGSS 20000101 # A C",
        "CYGSS 20000101 #V B C",
        "SSCYG 19990101 # A C",
    };
    EXPECT_EQ(masked(r.files["out.std"]), want) << r.files["out.std"];
    EXPECT_EQ(r.files["in.std"], in);
    // Three entries in the order of first appearance: A with V, A without mode, B with V.
    EXPECT_EQ(masked(r.files["corr.txt"]).size(), 5u);
    // The ten characters after the heading are the observer and mode columns of the first row. A
    // with V leads because the first accepted line is the one with 9.50:V.
    EXPECT_EQ(r.files["corr.txt"].substr(std::strlen(heading), 10), "   A    V ");
}

// Runs biascor on the lines and gives the table as entry -> (corr, sd, obs) texts.
std::map<std::string, std::string> tableof(const std::string& in, int* status = nullptr)
{
    progcase c{{"in.std", "out.std", "corr.txt"}, {}, "", {{"in.std", in}}};
    auto r = runprog("biascor", c);
    if (status) *status = r.status;
    std::map<std::string, std::string> t;
    std::istringstream s(r.files["corr.txt"]);
    std::string line;
    int n = 0;
    // The first 9 characters, observer and mode, are the key; column 9 is a separator. The value
    // starts at column 10 with a correction 6 wide, then the scatter 7 wide and the count 5 wide,
    // which the substr calls on it rely on. An entry without a mode has blanks at the end of its
    // key.
    while (std::getline(s, line))
        if (n++ >= 2) t[line.substr(0, 9)] = line.substr(10);
    return t;
}

TEST(Biascor, KnownOffsetsAreFoundWithTheCountWeightedMeanAtZero)
{
    // Observers A, B, C see the same brightnesses with biases 0.0, +0.3, -0.5, in the order
    // A B A A C A for each of two brightnesses: 8 lines of A, 2 of B, 2 of C. Corrections are
    // -bias + m, with m set by 8 m + 2 (m - 0.3) + 2 (m + 0.5) = 0: m = -1/30.
    std::string in;
    const char* order[] = {"A", "B", "A", "A", "C", "A"};
    const double bias[] = {0.0, 0.3, 0.0, 0.0, -0.5, 0.0};
    for (int s = 0; s < 2; s++) {
        // The brightnesses are 9.0 and 9.7, so the first group reads 9.00 for A, 9.30 for B and
        // 8.50 for C. Two decimals hold these values without rounding, which keeps the scatter of
        // B and C at zero.
        double truth = 9.0 + s * 0.7;
        for (int i = 0; i < 6; i++) {
            char line[64];
            std::snprintf(line, sizeof line, "X 2000010%d %.2f %s\n", s + 1, truth + bias[i],
                          order[i]);
            in += line;
        }
    }
    int status = -1;
    auto t = tableof(in, &status);
    EXPECT_EQ(status, 0);
    // This must stop the test on a wrong count: looking up an absent key gives an empty string,
    // and substr(6) on that throws.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t["   A     "].substr(0, 6), "-0.033");
    EXPECT_EQ(t["   B     "].substr(0, 6), "-0.333");
    EXPECT_EQ(t["   C     "].substr(0, 6), " 0.467");
    // B and C stand between two lines of A whose corrected magnitudes equal theirs: no
    // scatter, four pairs each (Obs 2). A's pairs include the step between the brightnesses.
    EXPECT_EQ(t["   B     "].substr(6), "  0.000    2");
    EXPECT_EQ(t["   C     "].substr(6), "  0.000    2");
    EXPECT_NE(t["   A     "].substr(6, 7), "  0.000");
}

// The scatter of 0.707 in the first row belongs to magnitudes 10.0, 11.0 and 12.0: two steps of
// 1.0, each divided by the square root of 2.
TEST(Biascor, EntriesAndScatter)
{
    struct row {
        const char* what;
        std::string in;
        std::map<std::string, std::string> table;
    };
    const row rows[] = {
        {"one observer and mode: correction 0, every line rewritten",
         "X 20000101 100 A\nX 20000102 110 A\nX 20000103 120 A\n",
         {{"   A     ", " 0.000  0.707    2"}}},
        {"one accepted line: no pair, scatter shown as a dash",
         "X 20000101 100 A\n",
         {{"   A     ", " 0.000      -    0"}}},
        {"same code with modes V and B are two entries",
         "X 20000101 10.00V A\nX 20000101 10.40B A\n",
         {{"   A    V", " 0.200  0.000    1"}, {"   A    B", "-0.200  0.000    1"}}},
    };
    for (const row& r : rows) {
        int status = -1;
        EXPECT_EQ(tableof(r.in, &status), r.table) << r.what;
        EXPECT_EQ(status, 0) << r.what;
    }
}

TEST(Biascor, Failures)
{
    std::string two = "X 20000101 100 A\nX 20000101 104 B\n";
    std::string eighty;  // 80 observers, one line each
    // The codes O0 to O79 are all different, so each line opens a new entry and the last one is
    // the 80th, which is refused.
    for (int i = 0; i < 80; i++) eighty += "X 20000101 100 O" + std::to_string(i) + "\n";
    struct row {
        const char* what;
        progcase c;
        int status;
        std::string err;
        // Files not listed here are not compared. For a refused output name the list holds the
        // source, which must keep its content.
        std::map<std::string, std::string> after;  // files that must hold these bytes
    };
    // clang-format off
    const row rows[] = {
        {"one argument", {{"a"}}, 1, "Usage: biascor source dest corr\n"},
        {"two arguments", {{"a", "b"}}, 1, "Usage: biascor source dest corr\n"},
        {"four arguments", {{"a", "b", "c", "d"}}, 1, "Usage: biascor source dest corr\n"},
        {"source missing", {{"no.std", "o", "t"}}, 1, "file open error no.std\n"},
        {"dest names the source", {{"in.std", "in.std", "t"}, {}, "", {{"in.std", two}}}, 1,
         "file open error in.std\n", {{"in.std", two}}},
        {"dest names the source in other case",
         {{"in.std", "IN.STD", "t"}, {}, "", {{"in.std", two}}}, 1, "file open error IN.STD\n",
         {{"in.std", two}}},
        {"corr names the source", {{"in.std", "o", "./in.std"}, {}, "", {{"in.std", two}}}, 1,
         "file open error ./in.std\n", {{"in.std", two}}},
        {"corr names dest",
         {{"in.std", "o.std", "o.std"}, {}, "", {{"in.std", two}, {"o.std", "keep"}}}, 1,
         "file open error o.std\n", {{"in.std", two}}},
        {"dest cannot be created", {{"in.std", "no/o", "t"}, {}, "", {{"in.std", two}}}, 1,
         "file open error no/o\n"},
        {"no accepted line", {{"in.std", "o", "t"}, {}, "", {{"in.std", "x\n"}}}, 1,
         "scanning data...\nsolving equation...no solution\n", {{"o", ""}, {"t", ""}}},
        {"an 80th entry: the open outputs are left empty",
         {{"in.std", "o", "t"}, {}, "", {{"in.std", eighty}}}, 1,
         "scanning data...no space for store\n", {{"o", ""}, {"t", ""}}},
        {"console: an 80th entry", {{}, {}, "in.std\no\nt\n", {{"in.std", eighty}}}, 1,
         "scanning data...no space for store\n", {{"o", ""}, {"t", ""}}},
        {"console: input missing", {{}, {}, "none.std\n"}, 1, "file not exist none.std\n"},
        {"console: output names the input", {{}, {}, "in.std\nin.std\n", {{"in.std", two}}},
         1, "file open error in.std\n", {{"in.std", two}}},
    };
    // clang-format on
    for (const row& r : rows) {
        // An empty argument list selects console mode, where the third member of the case answers
        // the prompts. The prompts go to standard output, so err holds only progress and error
        // texts.
        auto res = runprog("biascor", r.c);
        EXPECT_EQ(res.status, r.status) << r.what;
        EXPECT_EQ(res.err, r.err) << r.what;
        for (auto& f : r.after) EXPECT_EQ(res.files[f.first], f.second) << r.what << " " << f.first;
    }
}

TEST(Biascor, ConsoleModeWritesToStandardOutput)
{
    // The two empty answers after the input name send both the corrected lines and the table to
    // standard output, in that order.
    progcase c{{}, {}, "in.std\n\n\n", {{"in.std", "X 20000101 100 A\nX 20000101 104 B\n"}}};
    auto r = runprog("biascor", c);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "input file name:output file name:difference file:\n"
              "X 20000101 10.200 A C\nX 20000101 10.200 B C\n" +
                  std::string(heading) +
                  "   A       0.200  0.000    1\n"
                  "   B      -0.200  0.000    1\n");
    EXPECT_EQ(r.err, passes);
}

TEST(Gjsolve, SolvesAndSwapsOnlyOnAZeroPivot)
{
    // The matrix m is given row by row. In the zero pivot row the equations are 2y = 6 and 4x = 8,
    // hence x = 2 and y = 3.
    struct row {
        const char* what;
        std::vector<double> m, v, x;
        int result;
    };
    const row rows[] = {
        {"identity", {1, 0, 0, 1}, {3, 4}, {3, 4}, 0},
        {"zero pivot: rows exchanged", {0, 2, 4, 0}, {6, 8}, {2, 3}, 0},
        {"singular", {1, 2, 2, 4}, {1, 2}, {}, -1},
        {"zero column", {0, 1, 0, 1}, {1, 1}, {}, -1},
        {"three unknowns", {2, 1, -1, -3, -1, 2, -2, 1, 2}, {8, -11, -3}, {2, 3, -1}, 0},
        {"no unknowns", {}, {}, {}, -1},
    };
    for (const row& r : rows) {
        // gjsolve leaves the solution in v, so it works on copies and the table row stays as
        // written.
        std::vector<double> m = r.m, v = r.v;
        int n = int(v.size());
        EXPECT_EQ(analysis::gjsolve(m.data(), v.data(), n, n), r.result) << r.what;
        // Rows that expect -1 have an empty x, which the loop below must not index.
        if (r.result != 0) continue;
        for (int i = 0; i < n; i++) EXPECT_NEAR(v[i], r.x[i], 1e-12) << r.what << " " << i;
    }
}

}  // namespace
