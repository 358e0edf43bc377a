#include <gtest/gtest.h>

#include "tests/plot/progfix.h"

using namespace plottest;

namespace {
// Adds nothing to the fixture; it gives these tests their own suite name.
class Lcshot : public progtest {};
}  // namespace

TEST_F(Lcshot, BatchRefusesBadDates)
{
    struct {
        const char* from;
        const char* to;
    } cases[] = {{"20000101", "20000101"}, {"17991231", "20000101"}, {"20000101", "21000101"},
                 {"20000102", "20000101"}, {"2000010", "20000101"},  {"20000101", "2000010121"}};
    for (const auto& c : cases) {
        kittest::progrun r = run({"out", c.from, c.to, "0"});
        EXPECT_EQ(r.status, 0) << c.from << " " << c.to;
        EXPECT_EQ(r.out, "illegal value\n") << c.from << " " << c.to;
        EXPECT_FALSE(exists("out/CYGSS.GIF"));
    }
    kittest::progrun r = run({"out", "20000101100000", "20000101100711", "0"});
    EXPECT_EQ(r.out, "illegal value\n");
    // 7.2 minutes apart are enough.
    r = run({"out", "20000101100000", "20000101100713", "0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("capenc -N out\\CYGSS.GIF\n"), std::string::npos) << r.out;
}

TEST_F(Lcshot, BatchWritesOneGifPerStarPixelForPixel)
{
    kittest::progrun r = run({"out", "20000101", "20000131", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "capenc -N out\\AQLV1234.GIF\n"
              "capenc -N out\\CYGSS.GIF\n"
              "capenc -N out\\SGR#1234.GIF\n");
    EXPECT_TRUE(exists("out/AQLV1234.GIF"));
    EXPECT_TRUE(exists("out/SGR#1234.GIF"));

    double jd0 = records::str2jd("20000101"), jd1 = records::str2jd("20000131");
    gifimage img = readgif(dir.path() + "/out/CYGSS.GIF");
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 400);
    ASSERT_GE(img.palette.size(), 8u);
    EXPECT_EQ(img.palette[0], (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(img.palette[7], (std::array<uint8_t, 3>{255, 255, 255}));
    EXPECT_GT(img.palette[2][0], 200);  // red
    EXPECT_EQ(img.palette[2][1], 0);

    // Frame corners; CYGSS spans 9.0 to 12.0 (the fainter-than value too), widened by 2.
    for (auto [x, y] : {std::pair{39, 40}, {600, 40}, {39, 358}, {600, 358}})
        EXPECT_EQ(img.at(x, y), 7) << x << "," << y;
    plot::plotscale f = frameof(pc98::rect{39, 600, 40, 358}, jd0, jd1, 9.0 - 2.0, 12.0 + 2.0);
    // ABC's cross of colour 3, XYZ's square of 5, the "*" dot of 6 for NEW, HID not drawn.
    int x = plot::jdtox(&f, records::str2jd("20000103")), y = plot::magtoy(&f, 10.0);
    EXPECT_EQ(img.at(x - 1, y - 1), 3);
    EXPECT_EQ(img.at(x + 1, y + 1), 3);
    EXPECT_EQ(img.at(x, y), 3);
    EXPECT_EQ(img.at(x, y - 1), 0);
    EXPECT_EQ(img.at(x - 1, y), 0);
    x = plot::jdtox(&f, records::str2jd("20000115")), y = plot::magtoy(&f, 11.0);
    EXPECT_EQ(img.at(x + 1, y + 1), 5);
    x = plot::jdtox(&f, records::str2jd("20000120")), y = plot::magtoy(&f, 11.5);
    EXPECT_EQ(img.at(x, y), 6);
    EXPECT_EQ(img.at(x + 1, y), 0);
    x = plot::jdtox(&f, records::str2jd("20000125")), y = plot::magtoy(&f, 10.5);
    EXPECT_EQ(img.at(x, y), 0);
    // The red V of the fainter-than observation.
    x = plot::jdtox(&f, records::str2jd("20000110")), y = plot::magtoy(&f, 12.0);
    for (auto [dx, dy] : {std::pair{-2, -2}, {-1, -1}, {0, 0}, {1, -1}, {2, -2}})
        EXPECT_EQ(img.at(x + dx, y + dy), 2);
    // Julian Date ticks every 5 days below the frame, calendar ticks every 5 days above it.
    for (double t = 2451545.0; t < jd1; t += 5) EXPECT_EQ(img.at(plot::jdtox(&f, t), 364), 7) << t;
    EXPECT_EQ(img.at(plot::jdtox(&f, 2451546.0), 364), 0);
    EXPECT_EQ(img.at(plot::jdtox(&f, 2451546.0), 361), 7);
    EXPECT_EQ(img.at(plot::jdtox(&f, records::str2jd("2000010509")), 34), 7);  // January 5, 0 h UT
    // The title and the banner at their places, each in its colour: the extent and number of
    // its pixels in a rectangle that holds nothing else of that colour ("light curve series"
    // from where the calendar labels above the frame end).
    EXPECT_EQ(extent(img.px, 7, {200, 560, 41, 70}), "239,51 - 339,65: 255");  // SS Cyg (UGSS)
    EXPECT_EQ(extent(img.px, 6, {0, 47, 0, 15}), "1,5 - 36,10: 65");           // ORVIN
    EXPECT_EQ(extent(img.px, 7, {80, 230, 0, 15}), "81,5 - 188,10: 94");       // ...curve series
    EXPECT_EQ(extent(img.px, 5, {400, 639, 375, 399}),
              "481,385 - 596,391: 124");  // drawn by kivalo

    // The whole screen as this process draws it.
    EXPECT_EQ(img.px, expected(dir.path(), "CYGSS", "SS Cyg (UGSS)", jd0, jd1));
    gifimage sgr = readgif(dir.path() + "/out/SGR#1234.GIF");
    EXPECT_EQ(extent(sgr.px, 7, {200, 560, 41, 70}), "239,51 - 339,65: 242");  // +1234 Sgr (M)
    EXPECT_EQ(sgr.px, expected(dir.path(), "SGR+1234", "+1234 Sgr (M)", jd0, jd1));
}

TEST_F(Lcshot, ExistingGifIsNeverReplaced)
{
    kittest::writefile(dir.path() + "/out/CYGSS.GIF", "old");
    chmod((dir.path() + "/out/CYGSS.GIF").c_str(), 0);  // not even readable
    // The start name is a star's exact name, so the run begins with CYGSS itself and AQLV1234+5 is
    // passed over.
    kittest::progrun r = run({"out", "20000101", "20000131", "0", "CYGSS"});
    // The permissions come back before the checks because readfile has to open the file.
    chmod((dir.path() + "/out/CYGSS.GIF").c_str(), 0644);
    EXPECT_EQ(r.status, 0);
    // The skipped star gets no capenc line, and the loop still goes on to the next star.
    EXPECT_EQ(r.out, "capenc -N out\\SGR#1234.GIF\n");
    EXPECT_EQ(kittest::readfile(dir.path() + "/out/CYGSS.GIF"), "old");
}

TEST_F(Lcshot, StarNamesSharingEightCharactersShareOneFile)
{
    makedb({"CYGV1234A 20000105 100 ABC", "CYGV1234B 20000106 110 ABC"});
    kittest::progrun r = run({"", "20000101", "20000131", "0"});
    EXPECT_EQ(r.out, "capenc -N CYGV1234.GIF\n");
    gifimage img = readgif(dir.path() + "/CYGV1234.GIF");
    ASSERT_EQ(img.width, 640);
    EXPECT_EQ(img.px, expected(dir.path(), "CYGV1234A", "V1234A Cyg", records::str2jd("20000101"),
                               records::str2jd("20000131")));
}

TEST_F(Lcshot, ShellCharactersInStarNamesReachCapencUnchanged)
{
    // Each name holds characters that a shell would act on or, in the last one, backslashes that
    // could be read as path steps. All are at most eight characters long, so shortening does not
    // hide any of them.
    makedb({"A;touch 20000105 100 ABC", "B`touch` 20000105 100 ABC", "C$(id)>q 20000105 100 ABC",
            "D|tee&*\" 20000105 100 ABC", "E'x'<y 20000105 100 ABC", "F..\\..\\ 20000105 100 ABC"});
    kittest::progrun r = run({"out", "20000101", "20000131", "0"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The names come through as they stand except for the backslashes, which become #, as in
    // F..#..#.
    for (const char* name : {"A;touch", "B`touch`", "C$(id)>q", "D|tee&*\"", "E'x'<y", "F..#..#"})
        EXPECT_TRUE(exists(std::string("out/") + name + ".GIF")) << name;
    // Nothing else appeared: no command ran.
    for (const char* stray : {"touch", "q", "y", "out/touch", "out/q"})
        EXPECT_FALSE(exists(stray)) << stray;
    EXPECT_FALSE(exists("F..\\..\\.GIF"));
}

TEST_F(Lcshot, FailingCapencIsReportedOnceAndTheLoopGoesOn)
{
    kittest::progrun r = run({"nodir", "20000101", "20000131", "0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "capenc -N nodir\\AQLV1234.GIF\n"
              "capenc -N nodir\\CYGSS.GIF\n"
              "capenc -N nodir\\SGR#1234.GIF\n");
    size_t lines = 0;
    for (size_t p = 0;
         (p = r.err.find("capenc failed with status 1 for nodir\\", p)) != std::string::npos; p++)
        lines++;
    EXPECT_EQ(lines, 3u) << r.err;
}

TEST_F(Lcshot, ThresholdAndStartName)
{
    struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        // CYGSS has 5 observations in January 2000, SGR+1234 2, AQLV1234+5 1.
        {{"out", "20000101", "20000131", "5"}, "capenc -N out\\CYGSS.GIF\n"},
        {{"out", "20000101", "20000131", "6"}, ""},
        {{"out", "20000101", "20000131", "2"},
         "capenc -N out\\CYGSS.GIF\ncapenc -N out\\SGR#1234.GIF\n"},
        // Only the observations in the date range count; a negative threshold passes all.
        {{"out", "20000201", "20000301", "1"}, ""},
        {{"out", "20000201", "20000301", "-1", "S"}, "capenc -N out\\SGR#1234.GIF\n"},
        // A start text that is a prefix begins with the first star after it.
        {{"out", "20000101", "20000131", "0", "CYG"},
         "capenc -N out\\CYGSS.GIF\ncapenc -N out\\SGR#1234.GIF\n"},
        {{"out", "20000101", "20000131", "0", "T"}, ""},
    };
    for (const auto& c : cases) {
        kittest::rmtree(dir.path() + "/out");
        mkdir((dir.path() + "/out").c_str(), 0755);
        kittest::progrun r = run(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out) << c.args[3];
    }
}

TEST_F(Lcshot, NoDatabaseEndsWithStatus1)
{
    // Without a database the run ends with status 1 and prints nothing, unlike a refused date,
    // which prints a message and ends with 0.
    env["DB2"] = "NONE";
    kittest::progrun r = run({"out", "20000101", "20000131", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
}

namespace {

const char* USAGE = "(for batch: lcshot directory startymd endymd num_thres [startname])\n";
// The prompts run together because the answers are piped in: nothing echoes them, so no line break
// follows a question.
const char* PROMPTS =
    "starting star/string = end      star/string = start YMD = end   YMD = "
    "plot fainter thans (Y/N)?set window (Y/N)?variable window by mag. range (Y/N)?"
    "minimum obs. for output = smallest mag range [default 4.0] = "
    "copy pattern\n0 : no copy\n1 : create GIF\nselect [RETURN for 0] ";
const char* HIT = "Hit space or cursor (ESC to end)";
// The counts add up to 4 although CYGSS has 5 observations in the month: the hidden observer HID
// is neither drawn nor listed.
const char* LEGENDCYG = "ABC     2 NEW     1 XYZ     1 \n";
const char* LEGENDSGR = "ABC     2 \n";

// The answers of a screen-mode run from CYG over January 2000 with every default.
std::string answers(const std::string& window = "n\n", const std::string& rest = "")
{
    // One line per prompt, in order: start star, end star, start date, end date, fainter-than
    // marks, window, variable window, minimum count, smallest range, copy mode, key wait. An empty
    // line takes the default. Text in rest is left over after the last prompt and serves as key
    // presses.
    return "CYG\n\n20000101\n20000131\n\n" + window + "n\n\n\n\n\n" + rest;
}

}  // namespace

TEST_F(Lcshot, ScreenModeStepsWithCursorKeysAndEndsWithEsc)
{
    kittest::writefile(dir.path() + "/keys.txt",
                       "dump s1.bin\nkey a\nkey RIGHT\nkey b\ndump s2.bin\nkey LEFT\nkey c\n"
                       "dump s3.bin\nkey ESC\n");
    kittest::progrun r = run({}, answers(), {{"PC98_INPUT", "keys.txt"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string(USAGE) + PROMPTS + "wait key-press (Y/N)?" + LEGENDCYG + HIT +
                         LEGENDSGR + HIT + LEGENDCYG + HIT);
    double jd0 = records::str2jd("20000101"), jd1 = records::str2jd("20000131");
    std::vector<uint8_t> cyg = expected(dir.path(), "CYGSS", "SS Cyg (UGSS)", jd0, jd1);
    EXPECT_EQ(dumped(kittest::readfile(dir.path() + "/s1.bin")), cyg);
    EXPECT_EQ(dumped(kittest::readfile(dir.path() + "/s2.bin")),
              expected(dir.path(), "SGR+1234", "+1234 Sgr (M)", jd0, jd1));
    EXPECT_EQ(dumped(kittest::readfile(dir.path() + "/s3.bin")), cyg);
    // The legend goes below the plot: row min((358 + 30) / 16 + 1, 23) = 23.
    EXPECT_NE(r.err.find("\x1b[24;1H"), std::string::npos);
    EXPECT_NE(r.err.find("\x1b[1;1H"), std::string::npos);
    EXPECT_EQ(r.err.find("pc98:"), std::string::npos) << r.err;
}

TEST_F(Lcshot, EndOfKeysCountsAsEsc)
{
    // The script runs out after one key; standard input ends after the answers.
    kittest::writefile(dir.path() + "/keys.txt", "key RIGHT\n");
    kittest::progrun r = run({}, answers(), {{"PC98_INPUT", "keys.txt"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(USAGE) + PROMPTS + "wait key-press (Y/N)?" + LEGENDCYG + HIT +
                         LEGENDSGR + HIT);
    EXPECT_EQ(r.err.find("pc98:"), std::string::npos) << r.err;

    // Keys from standard input after the answers: space goes on, and its end is ESC too.
    r = run({}, answers("n\n", " a"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(USAGE) + PROMPTS + "wait key-press (Y/N)?" + LEGENDCYG + HIT +
                         LEGENDSGR + HIT);
    EXPECT_EQ(r.err.find("pc98:"), std::string::npos) << r.err;
}

TEST_F(Lcshot, BackwardsFromTheFirstStarEndsTheLoop)
{
    kittest::writefile(dir.path() + "/keys.txt", "key DOWN\n");
    kittest::progrun r =
        run({}, "AQL\n\n20000101\n20000131\n\nn\nn\n\n\n\n\n", {{"PC98_INPUT", "keys.txt"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(USAGE) + PROMPTS + "wait key-press (Y/N)?" + "ABC     1 \n" + HIT);
}

TEST_F(Lcshot, MouseWindowIsOrderedAndClamped)
{
    struct {
        const char* clicks;
        pc98::rect win;
        const char* said;
    } cases[] = {
        {"mouse 700 390 L 1\n", {39, 600, 40, 358}, "too small window, ignored\n"},
        {"mouse 20 30 R\nmouse 700 390 L\n", {39, 600, 40, 370}, ""},
        {"mouse 500 300 R\nmouse 100 100 L\n", {100, 500, 100, 300}, ""},
        {"mouse 100 100 R\nmouse 199 300 L\n", {39, 600, 40, 358}, "too small window, ignored\n"},
        {"mouse 100 100 R\nmouse 200 149 L\n", {39, 600, 40, 358}, "too small window, ignored\n"},
        {"mouse 100 100 R\nmouse 200 150 L\n", {100, 200, 100, 150}, ""},
    };
    for (const auto& c : cases) {
        kittest::writefile(dir.path() + "/keys.txt",
                           std::string(c.clicks) + "key x\ndump w.bin\nkey ESC\n");
        kittest::progrun r = run({}, answers("y\n"), {{"PC98_INPUT", "keys.txt"}});
        EXPECT_EQ(r.status, 0) << c.clicks << r.err;
        std::string want = std::string(USAGE) +
                           "starting star/string = end      star/string = start YMD = end   YMD = "
                           "plot fainter thans (Y/N)?set window (Y/N)?set window by mouse\n" +
                           c.said;
        EXPECT_EQ(r.out.substr(0, want.size()), want) << c.clicks;
        std::vector<uint8_t> px = dumped(kittest::readfile(dir.path() + "/w.bin"));
        ASSERT_FALSE(px.empty()) << c.clicks;
        auto at = [&](int x, int y) { return px[size_t(y * 640 + x)]; };
        EXPECT_EQ(at(c.win.x0, c.win.y0), 7) << c.clicks;
        EXPECT_EQ(at(c.win.x1, c.win.y1), 7) << c.clicks;
        EXPECT_EQ(at(c.win.x0 - 1, c.win.y0 - 1), 0) << c.clicks;
        EXPECT_EQ(at(c.win.x1 + 1, c.win.y1 + 1), 0) << c.clicks;
    }
    // Without a script or a viewer no click can come: the window is refused at once.
    kittest::progrun r = run({}, answers("y\n"));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("set window by mouse\ntoo small window, ignored\n"), std::string::npos);
}

TEST_F(Lcshot, InteractiveGifModeWithVariableWindow)
{
    // Fainter-than marks off, variable window at 10 pixels a magnitude, margin 1.5, GIF mode.
    kittest::progrun r = run({}, "CYGSS\nCYGSS\nJ2451545.0\n20000131\nn\nn\ny\n10\n\n3\n1\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string(USAGE) +
                         "starting star/string = end      star/string = start YMD = end   YMD = "
                         "plot fainter thans (Y/N)?set window (Y/N)?"
                         "variable window by mag. range (Y/N)?dots per mag [default 20] ="
                         "minimum obs. for output = smallest mag range [default 4.0] = "
                         "copy pattern\n0 : no copy\n1 : create GIF\nselect [RETURN for 0] "
                         "capenc -N CYGSS.GIF\n");
    gifimage img = readgif(dir.path() + "/CYGSS.GIF");
    ASSERT_EQ(img.width, 640);
    // 9.0 to 12.0 with 1.5 either way: 6 magnitudes of 10 pixels, y1 = 40 + 60 = 100.
    EXPECT_EQ(img.at(39, 40), 7);
    EXPECT_EQ(img.at(600, 100), 7);
    EXPECT_EQ(img.at(600, 101), 0);
    // No red pixel: the fainter-than observation is left out.
    int red = 0;
    for (uint8_t p : img.px) red += p == 2;
    EXPECT_EQ(red, 0);
    EXPECT_FALSE(exists("SGR#1234.GIF"));  // the end star was CYGSS
}

TEST_F(Lcshot, AnswersAndTheirDefaults)
{
    struct {
        std::string dates;
        std::string out;
    } cases[] = {
        {"20000101\n20000101\n", "illegal value\n"},
        {"20000102\nj2451545.5\n", "illegal value\n"},
        {"x\n20000101\n", "illegal value\n"},
        {"J2378495.9\n20000101\n", "illegal value\n"},
    };
    for (const auto& c : cases) {
        kittest::progrun r = run({}, "\n\n" + c.dates);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(
            r.out,
            std::string(USAGE) +
                "starting star/string = end      star/string = start YMD = end   YMD = " + c.out)
            << c.dates;
    }
}

TEST_F(Lcshot, VariableWindowHeightFromDotsPerMagAndMargin)
{
    // CYGSS spans 9.0 to 12.0; the frame's bottom is 40 + (3 + 2 * margin) * dpm, at most
    // 370 and at least 90. Out-of-range dots per mag give 20; margins from answers that begin
    // with a digit are half the answer, above 10 replaced by 2.
    struct {
        const char* dpm;
        const char* range;
        int y1;
    } cases[] = {
        {"10", "3", 100},  {"10", "25", 110}, {"10", ".5", 110}, {"10", "-1", 110},
        {"10", "0", 90},   {"5", "3", 160},   {"50", "3", 160},  {"40", "", 320},
        {"40", "10", 370}, {"", "", 180},     {"9", "4", 180},   {"41", "4", 180},
    };
    for (const auto& c : cases) {
        std::remove((dir.path() + "/CYGSS.GIF").c_str());
        kittest::progrun r = run({}, std::string("CYGSS\nCYGSS\n20000101\n20000131\n\nn\ny\n") +
                                         c.dpm + "\n\n" + c.range + "\n1\n");
        EXPECT_EQ(r.status, 0);
        gifimage img = readgif(dir.path() + "/CYGSS.GIF");
        ASSERT_EQ(img.width, 640) << c.dpm << " " << c.range;
        EXPECT_EQ(img.at(600, c.y1), 7) << c.dpm << " " << c.range;
        EXPECT_EQ(img.at(300, c.y1 + 1), 0) << c.dpm << " " << c.range;
        EXPECT_EQ(img.at(300, c.y1), 7) << c.dpm << " " << c.range;
    }
}

TEST_F(Lcshot, AStarNameTypedInUtf8OnATerminalIsTakenInShiftJis)
{
    // The star ORI and the Greek alpha, stored in Shift-JIS; its name typed in UTF-8.
    makedb({"ORI\x83\xbf 20000105 100 ABC", "ORI\x83\xbf 20000115 110 ABC",
            "ORIbeta 20000105 10 ABC"});
    for (const char* setting : {"", "sjis"}) {
        kittest::progcase c;
        c.env = env;
        c.env["LC_ALL"] = "C.UTF-8";
        c.env["PC98_CONSOLE"] = setting;
        c.cwd = dir.path();
        c.terminal = true;
        c.input = "ORI\xce\xb1\nORI\xce\xb1\n20000101\n20000131\n\nn\nn\n\n\n1\n";
        kittest::progrun r = kittest::runprog("lcshot", c);
        EXPECT_EQ(r.status, 0) << setting << r.out;
        if (*setting == 0) {
            EXPECT_TRUE(exists("ORI\x83\xbf.GIF"));
            // The name shown on the terminal in UTF-8, with a blank where alpha's second
            // column was.
            EXPECT_NE(r.out.find("capenc -N ORI\xce\xb1 .GIF\n"), std::string::npos) << r.out;
            std::remove((dir.path() + "/ORI\x83\xbf.GIF").c_str());
        } else {
            // The UTF-8 bytes as they were typed name no star.
            EXPECT_EQ(r.out.find("capenc"), std::string::npos) << r.out;
        }
    }
}
