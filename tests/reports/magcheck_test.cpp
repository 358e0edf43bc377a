// The type table of the magnitude test: row choice, bright limits at their edges, the jump test
// in its four cases, the dwarf-nova rules and the earlier checker's variant.
#include <gtest/gtest.h>

#include <string>

#include "reports/magcheck.h"
#include "tests/support/doubles.h"

namespace {

// One call of magcheck and its expected result: 0 for no finding, 1 for too bright, 2 for a jump,
// 20 for a line that cannot be parsed.
struct mcase {
    const char* what;
    const char* type;
    const char* name;
    // Magnitudes stand in tenths without a point, so 95 is 9.5, and a larger number is a fainter
    // star. A leading < means the star was fainter than the value.
    const char* line;  // the new observation
    const char* prev;  // the star's previous one
    int expect;
    // Only the text before the observation is held here; the test adds the line and its newline.
    // The empty default lets rows that print nothing leave the field out.
    const char* out = "";  // what the dwarf-nova rules print
};

// Runs magcheck with the jump test on, as the report checker does, as line 7.
int run(const mcase& c, std::string& out)
{
    // The capture has to begin before the call, since the dwarf-nova messages go to standard
    // output and are not returned.
    kittest::capturefd cap(stdout);
    int r = reports::magcheck(c.type, c.name, c.line, c.prev, 1, 7, c.line);
    // Text still in the stdio buffer could be missing from the capture, so it is flushed before
    // being read.
    std::fflush(stdout);
    out = cap.text();
    return r;
}

// The type chooses the row, while the name matters only for exemptions. A jump needs a change
// above the row's limit and, where the row has a window, a rate above limit/window. For M, 8.0 to
// 9.5 in 3 days is 0.5 a day against 1.0/5 = 0.2, so 2; over 10 days it is 0.15, so 0.
TEST(Magcheck, TypeTableRows)
{
    // Many rows give the same observation twice, so that no jump can arise and the result comes
    // from the bright limit alone. The limit is tested before the jump: CRBX going from 7.5 to 6.0
    // gives 1, while the exempt CRBR gives 2 for the same change.
    const mcase cases[] = {
        // Row 1, M and every type that begins with M: 1.0 magnitude, 5 days.
        {"mira rate above limit/window", "M", "CETomicron", "CETomicron 20000104 95 Abc",
         "CETomicron 20000101 80 Abc", 2},
        {"mira same change over 10 days", "M", "CETomicron", "CETomicron 20000111 95 Abc",
         "CETomicron 20000101 80 Abc", 0},
        {"mira same time, 1.1", "M", "CETomicron", "CETomicron 20000101 91 Abc",
         "CETomicron 20000101 80 Abc", 2},
        {"mira same time, 1.0 exactly", "M", "CETomicron", "CETomicron 20000101 90 Abc",
         "CETomicron 20000101 80 Abc", 0},
        {"type beginning with M", "MISC", "X", "X 20000101 91 Abc", "X 20000101 80 Abc", 2},
        {"mira has no bright limit", "M", "X", "X 20000101 -5 Abc", "X 20000101 -5 Abc", 0},
        // Row 3, L SR RV: 1.0 magnitude, 10 days.
        {"SR 1.1 in 20 days", "SRB", "X", "X 20000121 91 Abc", "X 20000101 80 Abc", 0},
        {"SR 1.1 in 5 days", "SRB", "X", "X 20000106 91 Abc", "X 20000101 80 Abc", 2},
        {"L", "LB", "X", "X 20000106 91 Abc", "X 20000101 80 Abc", 2},
        // Row 4: too bright below 2.0, also for fainter-than, jump 2.0 at any interval.
        {"cepheid at 1.9", "DCEP", "AQLeta", "AQLeta 20000101 19 Abc", "AQLeta 20000101 19 Abc", 1},
        {"cepheid fainter than 1.9", "DCEP", "AQLeta", "AQLeta 20000101 <19 Abc",
         "AQLeta 20000101 <19 Abc", 1},
        {"cepheid at 2.0 is not too bright", "DCEP", "AQLeta", "AQLeta 20000101 20 Abc",
         "AQLeta 20000101 20 Abc", 0},
        {"exempt LYRalpha", "DSCTC", "LYRalpha", "LYRalpha 20000101 0 Abc",
         "LYRalpha 20000101 0 Abc", 0},
        {"exempt CYGalpha", "ACYG", "CYGalpha", "CYGalpha 20000101 12 Abc",
         "CYGalpha 20000101 12 Abc", 0},
        {"CEP takes row 4", "CEP", "X", "X 20000101 19 Abc", "X 20000101 19 Abc", 1},
        {"CW takes row 4", "CW", "X", "X 20000101 19 Abc", "X 20000101 19 Abc", 1},
        {"CST takes row 4", "CST", "X", "X 20000101 19 Abc", "X 20000101 19 Abc", 1},
        {"RRAB", "RRAB", "X", "X 20000101 19 Abc", "X 20000101 19 Abc", 1},
        {"GCAS", "GCAS", "X", "X 20000101 19 Abc", "X 20000101 19 Abc", 1},
        {"BE", "BE", "X", "X 20000101 19 Abc", "X 20000101 19 Abc", 1},
        {"row 4 jump 2.1 a year apart", "DCEP", "X", "X 20010101 61 Abc", "X 20000101 40 Abc", 2},
        {"row 4 change of 2.0", "DCEP", "X", "X 20000102 60 Abc", "X 20000101 40 Abc", 0},
        // Row 5, E and I: 3.0 at any interval.
        {"eclipsing 3.1", "EA", "X", "X 20000102 71 Abc", "X 20000101 40 Abc", 2},
        {"eclipsing 3.0", "EA", "X", "X 20000101 70 Abc", "X 20000101 40 Abc", 0},
        {"irregular 3.1 a year apart", "IA", "X", "X 20010101 71 Abc", "X 20000101 40 Abc", 2},
        // Row 6, RCB: 6.5, CRBR and SGRRY exempt but still jump-tested.
        {"R CrB at 6.0, small change", "RCB", "CRBR", "CRBR 20000102 60 Abc",
         "CRBR 20000101 60 Abc", 0},
        {"R CrB at 6.0 after a jump", "RCB", "CRBR", "CRBR 20000102 60 Abc", "CRBR 20000101 75 Abc",
         2},
        {"other RCB star at 6.0", "RCB", "CRBX", "CRBX 20000102 60 Abc", "CRBX 20000101 75 Abc", 1},
        {"RCB at 6.5", "RCB", "CRBX", "CRBX 20000102 65 Abc", "CRBX 20000101 65 Abc", 0},
        {"RCB limit not for fainter-than", "RCB", "CRBX", "CRBX 20000102 <60 Abc",
         "CRBX 20000101 <60 Abc", 0},
        // Row 7, NL and CV: 10.0; jump 2.0 at any interval.
        {"CV at 9.9", "CV", "X", "X 20000101 99 Abc", "X 20000101 99 Abc", 1},
        {"type beginning CV at 9.9", "CVX", "X", "X 20000101 99 Abc", "X 20000101 99 Abc", 1},
        {"NL at 10.0", "NL", "X", "X 20000101 100 Abc", "X 20000101 100 Abc", 0},
        {"NL jump 2.1", "NL", "X", "X 20000501 121 Abc", "X 20000101 100 Abc", 2},
        // Row 8, SDOR: 7.0, CYGP exempt, 1.0 in 100 days.
        {"SDOR at 6.9", "SDOR", "CAReta", "CAReta 20000101 69 Abc", "CAReta 20000101 69 Abc", 1},
        {"SDOR exempt CYGP", "SDOR", "CYGP", "CYGP 20000101 50 Abc", "CYGP 20000101 50 Abc", 0},
        {"SDOR 1.1 in 50 days", "SDOR", "X", "X 20000220 91 Abc", "X 20000101 80 Abc", 2},
        {"SDOR 1.1 in 200 days", "SDOR", "X", "X 20000719 91 Abc", "X 20000101 80 Abc", 0},
        // Row 9, ZAND: 5.0, LEPSS exempt.
        {"ZAND at 4.9", "ZAND+SR", "CYGCH", "CYGCH 20000101 49 Abc", "CYGCH 20000101 49 Abc", 1},
        {"ZAND exempt LEPSS", "ZAND", "LEPSS", "LEPSS 20000101 49 Abc", "LEPSS 20000101 49 Abc", 0},
        // Row 10: 11.0.
        {"QSO at 10.9", "QSO", "X", "X 20000101 109 Abc", "X 20000101 109 Abc", 1},
        {"Seyfert at 10.9", "Seyfert", "X", "X 20000101 109 Abc", "X 20000101 109 Abc", 1},
        {"GAL at 10.9", "GAL", "X", "X 20000101 109 Abc", "X 20000101 109 Abc", 1},
        {"BLLAC at 11.0", "BLLAC", "X", "X 20000101 110 Abc", "X 20000101 110 Abc", 0},
        {"seyfert is case sensitive", "SEYFERT", "X", "X 20000101 -20 Abc", "X 20000101 -20 Abc",
         0},
        // Row 11: any other type, as row 3.
        {"other type, 1.5 in a day", "XYZ", "X", "X 20000102 95 Abc", "X 20000101 80 Abc", 2},
        {"empty type", "", "X", "X 20000102 95 Abc", "X 20000101 80 Abc", 2},
        // The jump test with fainter-than observations (row 11: 1.0 magnitude, 10 days).
        {"'<' 2.0 fainter than positive", "XYZ", "X", "X 20000102 <140 Abc", "X 20000101 120 Abc",
         2},
        {"'<' fainter, outside the window", "XYZ", "X", "X 20000116 <140 Abc", "X 20000101 120 Abc",
         0},
        {"'<' brighter than positive", "XYZ", "X", "X 20000102 <100 Abc", "X 20000101 120 Abc", 0},
        {"positive 2.0 above a '<'", "XYZ", "X", "X 20000102 120 Abc", "X 20000101 <140 Abc", 2},
        {"positive 0.5 above a '<'", "XYZ", "X", "X 20000102 135 Abc", "X 20000101 <140 Abc", 0},
        {"two fainter-than", "XYZ", "X", "X 20000102 <100 Abc", "X 20000101 <140 Abc", 0},
        // Lines that cannot be parsed.
        {"previous magnitude refused", "M", "X", "X 20000102 120 Abc", "X 20000101 12.3 Abc", 20},
        {"new line without observer", "M", "X", "X 20000102 120", "X 20000101 120 Abc", 20},
    };
    for (const mcase& c : cases) {
        std::string out;
        EXPECT_EQ(run(c, out), c.expect) << c.what;
        // For these types a finding is told by the return value alone; even a jump prints nothing.
        EXPECT_EQ(out, "") << c.what;
    }
}

// For UG types only the bright limit of 10.0 changes the return value; jumps and outbursts are
// printed and still return 0. A jump here starts at a change of exactly 11.0, so 12.0 to 23.0 is
// noted and 12.0 to 22.9 is not. An outburst is a positive observation at or above the brightness
// of the last fainter-than limit: 14.0 after <14.0 counts, 14.1 does not.
TEST(Magcheck, DwarfNovaRules)
{
    const char* jump = "line 7 mag jump: ";
    const char* outburst = "line 7 possible new outburst: ";
    // CYGSS is exempt from the bright limit, and at 9.9 after <23.0 it gets neither message,
    // although the change is 13.1.
    const mcase cases[] = {
        {"non-exempt at 9.9", "UGSU", "UMASU", "UMASU 20000102 99 Abc", "UMASU 20000101 150 Abc",
         1},
        {"non-exempt at 10.0", "UGSU", "UMASU", "UMASU 20000102 100 Abc", "UMASU 20000101 150 Abc",
         0},
        {"exempt at 9.9 after a large change", "UGSS", "CYGSS", "CYGSS 20000102 99 Abc",
         "CYGSS 20000101 <230 Abc", 0},
        {"UG with alternatives", "UGSS+E", "GEMX", "GEMX 20000102 99 Abc", "GEMX 20000101 99 Abc",
         1},
        {"seen at the last limit", "UGSS", "CYGSS", "CYGSS 20000102 140 Abc",
         "CYGSS 20000101 <140 Abc", 0, outburst},
        {"seen above the last limit", "UGSS", "CYGSS", "CYGSS 20000102 135 Abc",
         "CYGSS 20000101 <140 Abc", 0, outburst},
        {"seen below the last limit", "UGSS", "CYGSS", "CYGSS 20000102 141 Abc",
         "CYGSS 20000101 <140 Abc", 0},
        {"12.0 to 23.0", "UGSS", "CYGSS", "CYGSS 20000102 230 Abc", "CYGSS 20000101 120 Abc", 0,
         jump},
        {"12.0 to 22.9", "UGSS", "CYGSS", "CYGSS 20000102 229 Abc", "CYGSS 20000101 120 Abc", 0},
        {"23.0 to 12.0", "UGSS", "CYGSS", "CYGSS 20000102 120 Abc", "CYGSS 20000101 230 Abc", 0,
         jump},
        {"fainter than 23.0 after 12.0", "UGSS", "CYGSS", "CYGSS 20000102 <230 Abc",
         "CYGSS 20000101 120 Abc", 0, jump},
        {"fainter than 22.9 after 12.0", "UGSS", "CYGSS", "CYGSS 20000102 <229 Abc",
         "CYGSS 20000101 120 Abc", 0},
        {"two fainter-than", "UGSS", "CYGSS", "CYGSS 20000102 <250 Abc", "CYGSS 20000101 <120 Abc",
         0},
    };
    for (const mcase& c : cases) {
        std::string out;
        EXPECT_EQ(run(c, out), c.expect) << c.what;
        // The whole output is compared, so a second message for the same line would fail the case
        // too.
        EXPECT_EQ(out, *c.out ? std::string(c.out) + c.line + "\n" : "") << c.what;
    }
}

// The last argument of chkmira and chkpuls switches the jump test. The records are filled in field
// order, with the time first and the magnitude last.
TEST(Magcheck, JumpTestOffLeavesTheBrightLimits)
{
    // A change of 7.0 at equal times would be a jump for this row; with the switch at 0 it is
    // passed over.
    EXPECT_EQ(reports::chkmira({0, ' ', ' ', "", 8.0}, {0, ' ', ' ', "", 1.0}, 0), 0);
    // The bright limit does not depend on the switch: <1.0 is below 2.0 and gives 1.
    EXPECT_EQ(reports::chkpuls("X", {0, '<', ' ', "", 1.0}, {0, ' ', ' ', "", 9.0}, 0), 1);
    // The same pair is run with the switch on and off: its change of 8.0 is above the row's 2.0,
    // but counts only when the switch is 1.
    EXPECT_EQ(reports::chkpuls("X", {0, ' ', ' ', "", 9.0}, {0, ' ', ' ', "", 1.0}, 1), 2);
    EXPECT_EQ(reports::chkpuls("X", {0, ' ', ' ', "", 9.0}, {0, ' ', ' ', "", 1.0}, 0), 0);
    // prefeq returns 0 for a match, as strcmp does, so its result must not be used as a truth
    // value. The second argument is the prefix; a text shorter than it or in another case gives
    // -1.
    EXPECT_EQ(reports::prefeq("UGSS", "UG"), 0);
    EXPECT_EQ(reports::prefeq("U", "UG"), -1);
    EXPECT_EQ(reports::prefeq("ug", "UG"), -1);
}

// magjump takes the new record, the previous one, the limit in magnitudes and the window in days.
TEST(Magcheck, MagjumpRateBetweenPositives)
{
    records::magrec a{2451545.0, ' ', ' ', "", 8.0};
    // The copy keeps the blank mark, so both records are positive observations and only time and
    // magnitude vary below.
    records::magrec b = a;
    // The change stays at 1.5 for all the calls that follow.
    b.mag = 9.5;
    b.jd = a.jd + 3;
    EXPECT_EQ(reports::magjump(b, a, 1.0, 5), 2);  // 0.5 a day against 0.2
    b.jd = a.jd + 10;
    EXPECT_EQ(reports::magjump(b, a, 1.0, 5), 0);  // 0.15 a day
    b.jd = a.jd - 3;                               // the rate uses the time's size
    EXPECT_EQ(reports::magjump(b, a, 1.0, 5), 2);
    b.jd = a.jd;  // equal times count as 0.001 day
    // The rate becomes 1.5/0.001 = 1500 a day, far above 0.2, and there is no division by zero.
    EXPECT_EQ(reports::magjump(b, a, 1.0, 5), 2);
    // 8.0, 9.5 and 1.5 are exact in binary, so this really tests equality with the limit and not a
    // rounding error.
    EXPECT_EQ(reports::magjump(b, a, 1.5, 5), 0);  // change not above the limit
}

// A case for magcheck2, which also takes the jump switch from the row and has the extra result -1
// for a time that is not later than the previous one.
struct m2case {
    const char* what;
    const char* type;
    const char* name;
    const char* line;
    const char* prev;
    // With 0 both the time rule and the jump test are left out, as for a first line that has
    // nothing before it.
    int jump;
    int expect;
};

TEST(Magcheck, EarlierCheckerVariant)
{
    // The two first-line cases give one line as both observations; with the switch at 1 their
    // equal times would return -1.
    const m2case cases[] = {
        {"same time", "M", "X", "X 20000101210000 80 Abc", "X 20000101210000 80 Abc", 1, -1},
        {"earlier", "M", "X", "X 20000101200000 80 Abc", "X 20000101210000 80 Abc", 1, -1},
        {"one second later", "M", "X", "X 20000101210001 80 Abc", "X 20000101210000 80 Abc", 1, 0},
        {"one second later, jump", "M", "X", "X 20000101210001 95 Abc", "X 20000101210000 80 Abc",
         1, 2},
        {"first line: bright limit only", "DCEP", "X", "X 20000101 19 Abc", "X 20000101 19 Abc", 0,
         1},
        {"first line: no time rule", "M", "X", "X 20000101 80 Abc", "X 20000101 80 Abc", 0, 0},
        {"BE has no row", "BE", "X", "X 20000102 19 Abc", "X 20000101 90 Abc", 1, 0},
        {"other type has no row", "XYZ", "X", "X 20000102 190 Abc", "X 20000101 20 Abc", 1, 0},
        {"UG bright limit", "UGSU", "UMASU", "UMASU 20000102 99 Abc", "UMASU 20000101 150 Abc", 1,
         1},
        {"UG exempt", "UGSS", "CYGSS", "CYGSS 20000102 99 Abc", "CYGSS 20000101 150 Abc", 1, 0},
        {"UG large change, no note", "UGSS", "CYGSS", "CYGSS 20000102 240 Abc",
         "CYGSS 20000101 120 Abc", 1, 0},
        {"row 4 without BE still", "DCEP", "X", "X 20000102 19 Abc", "X 20000101 90 Abc", 1, 1},
        {"unparsable", "M", "X", "X 20000102 12.3 Abc", "X 20000101 90 Abc", 1, 20},
    };
    for (const m2case& c : cases) {
        // Each case gets its own capture, so the text read below belongs to that case alone.
        kittest::capturefd cap(stdout);
        EXPECT_EQ(reports::magcheck2(c.type, c.name, c.line, c.prev, c.jump), c.expect) << c.what;
        std::fflush(stdout);
        // Nothing is printed even for a dwarf nova going from 12.0 to 24.0, a change that magcheck
        // would report as a jump.
        EXPECT_EQ(cap.text(), "") << c.what;
    }
}

}  // namespace
