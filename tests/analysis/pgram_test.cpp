#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/pgcore.h"
#include "analysis/pgwin.h"
#include "tests/analysis/pgtest.h"
#include "tests/support/runprog.h"

using kittest::progcase;
using kittest::progrun;
using kittest::runprog;

namespace {

const std::string nodata = "\x83\x66\x81\x5b\x83\x5e\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\n";
const std::string inputerr = "\x93\xfc\x97\xcd\x83\x47\x83\x89\x81\x5b\x82\xc5\x82\xb7";
const std::string asks = "\n\x8d\xc5\x8f\xac\x8e\xfc\x8a\xfa[day]="
                         "\x8d\xc5\x91\xe5\x8e\xfc\x8a\xfa[day]="
                         "\x8c\x76\x8e\x5a\x8a\xd4\x8a\x75[day]=";
const std::string asksens = "\x8a\xb4\x93\x78 (\x8b\x4b\x92\xe8\x92\x6c 1.0) =";
const std::string banner = "*** periodogram test version ***\n";

// The lines in the database: a star of period 10 days, one that never varies, a neighbour.
std::vector<std::string> dblines()
{
    std::vector<std::string> l = kittest::sinelines("SINE", 10.0, 300);
    for (int d = 1; d <= 5; d++) l.push_back("FLAT 200001" + std::string("0") + char('0' + d) + " 80 ABC");
    std::vector<std::string> n = kittest::sinelines("SINEX", 3.0, 50);
    l.insert(l.end(), n.begin(), n.end());
    return l;
}

// A run of pgram on the database with a script and answers; files from the case too.
progrun pgram(const std::string& script, const std::string& input,
              std::map<std::string, std::string> files = {},
              std::map<std::string, std::string> env = {})
{
    static const std::map<std::string, std::string> db = kittest::obsdb(dblines());
    progcase c;
    c.files = db;
    for (auto& f : files) c.files[f.first] = f.second;
    c.files["in.txt"] = script;
    c.env = {{"DB2", "OBS"}, {"PC98_INPUT", "in.txt"}, {"PC98_PRN", "prn.txt"}};
    for (auto& e : env) c.env[e.first] = e.second;
    c.input = input;
    return runprog("pgram", c);
}

// Where the peak of SINE lies on a plot of the grid: its column, row and period label.
struct peakat {
    int x, y;
    std::string label;
};
peakat expectpeak(double s, double e, double t, double sens)
{
    pgalloc();
    pgreset();
    mksintab();
    for (const std::string& l : kittest::sinelines("SINE", 10.0, 300)) addpoint(l.c_str());
    normdata(pgdata, npoints);
    pggrid g;
    EXPECT_EQ(pgmkgrid(s, e, t, &g), 0);
    double best = 0.0;
    peakat p = {-1, -1, ""};
    for (int64_t q = g.sx; q <= g.ex; q += g.tx) {
        double h = dftpow(pgdata, npoints, int32_t(q)) * sens * 0.04 * 340 / dmrange / dmrange;
        if (h > best) {
            best = h;
            p.x = 40 + int(double((q - g.sx) * 560) / double(g.ex - g.sx));
            p.y = 380 - int(std::floor(h + 0.5));
            char b[64];
            std::snprintf(b, sizeof b, "%f", q / 10000.0);
            p.label = std::string(b).substr(0, 6);
        }
    }
    return p;
}

// The tick above the peak: column x from y - 8 to y - 2 in colour 7.
bool tickat(const std::string& dump, int x, int y)
{
    for (int r = y - 8; r <= y - 2; r++)
        if (kittest::pixel(dump, x, r) != 7) return false;
    return true;
}

TEST(Pgram, StarPlotReadoutSaveAndQuit)
{
    std::string script = "mouse 10 5 L\n"     // Star
                         "mouse 320 200 -\n"  // readout in the middle of the frame
                         "dump plot.bin\n"
                         "mouse 180 5 L\n"    // Save under the default name
                         "mouse 360 5 L\n";   // Quit
    auto r = pgram(script, "SINE\n\n\n5 15 0.01\n0.2\n\n", {}, {{"PC98_VRAM", "vram.bin"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, banner + "\nStar = Start YMD =End   YMD =" + asks + asksens +
                         "Period 10.000\n\nOutput file [SINE.PGM]:");
    EXPECT_EQ(r.err.find(nodata), std::string::npos);
    const std::string& dump = r.files["plot.bin"];
    ASSERT_EQ(dump.size(), 98304u);
    // The frame, the menu in colour 3, and the tick over the peak at 10 days.
    for (int x : {40, 320, 600}) {
        EXPECT_EQ(kittest::pixel(dump, x, 40), 7) << x;
        EXPECT_EQ(kittest::pixel(dump, x, 380), 7) << x;
    }
    EXPECT_EQ(kittest::pixel(dump, 0, 0), 3);
    EXPECT_EQ(kittest::pixel(dump, 384, 10), 3);
    peakat p = expectpeak(5, 15, 0.01, 0.2);
    EXPECT_GT(p.y, 60) << "the peak lies in the frame";
    EXPECT_EQ(p.x, 320);
    EXPECT_EQ(p.label, "10.000");
    EXPECT_TRUE(tickat(dump, p.x, p.y)) << p.x << "," << p.y;
    EXPECT_FALSE(tickat(dump, p.x + 1, p.y));
    // The screen file holds rows 20 to 399 of the screen as it was.
    int first = -1, last = -1;
    std::string img = kittest::unpgm(r.files["SINE.PGM"], &first, &last);
    EXPECT_EQ(first, 20);
    EXPECT_EQ(last, 399);
    EXPECT_EQ(img, kittest::orplanes(dump, 20, 399));
    // Quit cleared the planes.
    EXPECT_EQ(r.files["vram.bin"].substr(0, 98304), std::string(98304, '\0'));
    // The database is left as it was.
    EXPECT_EQ(r.files["OBS.CTL"], kittest::obsdb(dblines())["OBS.CTL"]);
}

}  // namespace
