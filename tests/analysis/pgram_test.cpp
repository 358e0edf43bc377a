#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "analysis/pgcore.h"
#include "analysis/pgwin.h"
#include "tests/analysis/pgtest.h"
#include "tests/support/runprog.h"

using kittest::progcase;
using kittest::progrun;
using kittest::runprog;

namespace {

const std::string nodata =
    "\x83\x66\x81\x5b\x83\x5e\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\n";
const std::string inputerr = "\x93\xfc\x97\xcd\x83\x47\x83\x89\x81\x5b\x82\xc5\x82\xb7";
const std::string asks =
    "\n\x8d\xc5\x8f\xac\x8e\xfc\x8a\xfa[day]="
    "\x8d\xc5\x91\xe5\x8e\xfc\x8a\xfa[day]="
    "\x8c\x76\x8e\x5a\x8a\xd4\x8a\x75[day]=";
const std::string asksens = "\x8a\xb4\x93\x78 (\x8b\x4b\x92\xe8\x92\x6c 1.0) =";
const std::string banner = "*** periodogram test version ***\n";

// The lines in the database: a star of period 10 days, one that never varies, a neighbour.
std::vector<std::string> dblines()
{
    std::vector<std::string> l = kittest::sinelines("SINE", 10.0, 300);
    for (int d = 1; d <= 5; d++)
        l.push_back("FLAT 200001" + std::string("0") + char('0' + d) + " 80 ABC");
    std::vector<std::string> n = kittest::sinelines("SINEX", 3.0, 50);
    l.insert(l.end(), n.begin(), n.end());
    return l;
}

// A run of pgram on the database with a script and answers; files from the case too.
progrun pgram(const std::string& script, const std::string& input,
              std::map<std::string, std::string> files = {},
              std::map<std::string, std::string> env = {})
{
    // Built on the first call and shared by the later ones; a run gets a copy, so what it writes
    // cannot reach the next test.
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
    analysis::pgstate pg;
    analysis::pgalloc(pg);
    analysis::mksintab(pg);
    for (const std::string& l : kittest::sinelines("SINE", 10.0, 300))
        analysis::addpoint(pg, l.c_str());
    analysis::normdata(pg, pg.pgdata, pg.npoints);
    analysis::pggrid g;
    EXPECT_EQ(analysis::pgmkgrid(s, e, t, &g), 0);
    double best = 0.0;
    peakat p = {-1, -1, ""};
    for (int64_t q = g.sx; q <= g.ex; q += g.tx) {
        double h = analysis::dftpow(pg, pg.pgdata, pg.npoints, int32_t(q)) * sens * 0.04 * 340 /
                   pg.dmrange / pg.dmrange;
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
    std::string script =
        "mouse 10 5 L\n"     // Star
        "mouse 320 200 -\n"  // readout in the middle of the frame
        "dump plot.bin\n"
        "mouse 180 5 L\n"   // Save under the default name
        "mouse 360 5 L\n";  // Quit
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

TEST(Pgram, OnAUtf8TerminalTheStarIsTypedAndTheQuestionsReadInUtf8)
{
    // The star ORI and the Greek alpha in Shift-JIS; its name typed in UTF-8 on the terminal.
    std::map<std::string, std::string> db =
        kittest::obsdb(kittest::sinelines("ORI\x83\xbf", 10.0, 60));
    for (const char* setting : {"", "sjis"}) {
        progcase c;
        c.files = db;
        c.files["in.txt"] = "mouse 10 5 L\nmouse 360 5 L\n";  // Star, Quit
        c.env = {{"DB2", "OBS"},
                 {"PC98_INPUT", "in.txt"},
                 {"PC98_PRN", "prn.txt"},
                 {"LC_ALL", "C.UTF-8"},
                 {"PC98_CONSOLE", setting}};
        c.terminal = true;
        c.input = "ORI\xce\xb1\n\n\n5 15 0.01\n0.2\n";
        auto r = runprog("pgram", c);
        EXPECT_EQ(r.status, 0) << setting << r.out;
        if (*setting == 0) {
            EXPECT_NE(r.out.find("最小周期[day]=最大周期[day]=計算間隔[day]="), std::string::npos)
                << r.out;
            EXPECT_EQ(r.out.find("データがありません"), std::string::npos) << r.out;
        } else {
            // Shift-JIS on the terminal, and the typed bytes name no star.
            EXPECT_NE(r.out.find(nodata.substr(0, nodata.size() - 1)), std::string::npos) << r.out;
        }
    }
}

// Every readout line of a run, in order.
std::vector<std::string> readouts(const std::string& out)
{
    std::vector<std::string> v;
    // A last line without a line end is taken whole, because the length computed from npos is cut
    // at the end of the string.
    for (size_t i = out.find("Period "); i != std::string::npos; i = out.find("Period ", i + 1))
        v.push_back(out.substr(i, out.find('\n', i) - i));
    return v;
}

TEST(Pgram, ZoomTakesTheColumnsOfTheRectangle)
{
    struct row {
        const char* what;
        std::string answers, corners;
        double s, e, t;  // the new grid
        std::vector<std::string> readout;
    };
    // clang-format off
    const row rows[] = {
        {"columns 96 and 488: 6 to 13 days, step 0.007", "SINE\n\n\n5 15 0.01\n0.2\n",
         "mouse 488 300 R\nmouse 96 100 L\n", 6.0, 13.0, 0.007,
         {"Period 6.0000", "Period 13.000"}},
        {"left of the frame at a negative period starts at 0", "SINE\n\n\n0.1 20 0.1\n0.2\n",
         "mouse 0 300 R\nmouse 320 100 L\n", 0.0, 10.05, 0.1 * 10.05 / 19.9,
         {"Period 0.0000", "Period 10.050"}},
    };
    // clang-format on
    for (const row& r : rows) {
        std::string script =
            "mouse 10 5 L\n"  // Star
            "mouse 100 5 L\n" +
            r.corners +  // Large, two corners
            "mouse 40 200 -\nmouse 600 200 -\n"
            "dump zoom.bin\nmouse 360 5 L\n";
        auto res = pgram(script, r.answers);
        EXPECT_EQ(res.status, 0) << r.what << res.err;
        EXPECT_EQ(readouts(res.out), r.readout) << r.what;
        peakat p = expectpeak(r.s, r.e, r.t, 0.2);
        EXPECT_TRUE(tickat(res.files["zoom.bin"], p.x, p.y)) << r.what << " " << p.x << "," << p.y;
    }
}

TEST(Pgram, RightButtonRescales)
{
    peakat before = expectpeak(5, 15, 0.01, 0.2);
    // A click at the peak's row brings the peak to 340 / 1.2 pixels; one at row 380 or below
    // keeps the sensitivity and draws the same curve again.
    double f = double(380 - before.y) / 340 * 1.2;
    struct row {
        const char* what;
        int y;
        double sens;
    };
    const row rows[] = {
        {"at the peak", before.y, 0.2 / f},
        {"at the frame's bottom", 380, 0.2},
        {"below the frame", 395, 0.2},
    };
    for (const row& r : rows) {
        std::string script = "mouse 10 5 L\nmouse 320 " + std::to_string(r.y) +
                             " R\nmouse 330 200 -\ndump after.bin\nmouse 360 5 L\n";
        auto res = pgram(script, "SINE\n\n\n5 15 0.01\n0.2\n");
        EXPECT_EQ(res.status, 0) << r.what;
        peakat p = expectpeak(5, 15, 0.01, r.sens);
        EXPECT_TRUE(tickat(res.files["after.bin"], p.x, p.y)) << r.what << " " << p.y;
        if (r.y == before.y) {
            EXPECT_NEAR(380 - p.y, 283, 1) << r.what;
        }
    }
}

TEST(Pgram, CopyAndSave)
{
    struct row {
        const char* what;
        std::string script, answers;
        std::string log;      // GCP.LOG afterwards
        std::string outpart;  // a part of standard output
        std::string pgm;      // the screen file written
    };
    const row rows[] = {
        {"copy of the plot area", "mouse 10 5 L\nmouse 150 5 L\nmouse 360 5 L\n",
         "SINE\n\n\n5 15 0.01\n0.2\n", "C0000063900200399L\n", "", ""},
        {"copy without a plot does nothing", "mouse 150 5 L\nmouse 360 5 L\n", "", "", "", ""},
        {"save before any star offers .PGM", "mouse 180 5 L\nmouse 360 5 L\n", "\n", "",
         "\nOutput file [.PGM]:", ".PGM"},
        {"a long star name saves under 8 characters",
         "mouse 10 5 L\nmouse 180 5 L\nmouse 360 5 L\n", "ABCDEFGHIJKL\n\n\n\n", "",
         "\nOutput file [ABCDEFGH.PGM]:", "ABCDEFGH.PGM"},
        {"an empty star answer is the last one typed",
         "mouse 10 5 L\nmouse 10 5 L\nmouse 180 5 L\nmouse 360 5 L\n", "ABC\n\n\n\n\n", "",
         "\nOutput file [.PGM]:", ".PGM"},
        {"a typed name is taken as typed", "mouse 180 5 L\nmouse 360 5 L\n", "mine.scr\n", "",
         "\nOutput file [.PGM]:", "mine.scr"},
    };
    for (const row& r : rows) {
        auto res = pgram(r.script, r.answers, {{"gcp/.keep", ""}}, {{"PC98_GCP", "gcp"}});
        EXPECT_EQ(res.status, 0) << r.what << res.err;
        EXPECT_EQ(res.files["gcp/GCP.LOG"], r.log) << r.what;
        EXPECT_NE(res.out.find(r.outpart), std::string::npos) << r.what << res.out;
        if (!r.pgm.empty()) {
            int first, last;
            kittest::unpgm(res.files[r.pgm], &first, &last);
            EXPECT_EQ(first, 20) << r.what;
            EXPECT_EQ(last, 399) << r.what;
        }
    }
}

// Without a hard-copy device the first Copy says "No hardcopy device", and the end of the run
// says why in one line, after the last clearing of the text screen, so that it stays there.
TEST(Pgram, CopyWithoutADeviceSaysWhyAtTheEnd)
{
    const std::string script = "mouse 10 5 L\nmouse 150 5 L\nmouse 150 5 L\nmouse 360 5 L\n";
    struct row {
        const char* what;
        std::map<std::string, std::string> env;
        std::string last;
    } rows[] = {
        {"no PC98_GCP", {}, "pc98: no hard-copy device is set (PC98_GCP): no hard copy was made\n"},
        {"PC98_GCP names no directory",
         {{"PC98_GCP", "nodir"}},
         "pc98: PC98_GCP names no directory (nodir): no hard copy was made\n"},
    };
    for (const row& r : rows) {
        auto res = pgram(script, "SINE\n\n\n5 15 0.01\n0.2\n", {}, r.env);
        EXPECT_EQ(res.status, 0) << r.what;
        size_t cleared = res.err.rfind("\x1b[2J");
        ASSERT_NE(cleared, std::string::npos) << r.what;
        EXPECT_EQ(res.err.substr(cleared + 4), r.last) << r.what;
        EXPECT_EQ(kittest::lines(res.err).size(), 2u) << r.what << ": " << res.err;
        EXPECT_NE(res.err.find("No hardcopy device\r\n"), std::string::npos) << r.what;
    }
}

TEST(Pgram, RefusalsLeaveNoPlot)
{
    struct row {
        const char* what;
        std::string answers, err;
        int prompts;  // times the period range was asked
    };
    // After each refusal Range and the readout do nothing: only a new Star brings a plot.
    const std::string script = "mouse 10 5 L\nmouse 50 5 L\nmouse 300 300 -\nmouse 360 5 L\n";
    const row rows[] = {
        {"unknown star", "NONE\n\n\n", nodata, 0},
        {"no variation", "FLAT\n\n\n", "no variation\n", 0},
        {"no observation in the range", "SINE\n20100101\n\n", nodata, 0},
        {"star name over 40 characters", std::string(41, 'S') + "\n\n\n", "", 0},
        {"date over 20 characters", "SINE\n" + std::string(21, '2') + "\n\n", "", 0},
        {"start equal to end", "SINE\n\n\n0.5 0.5 0.1\n0.2\n", inputerr, 1},
        {"step that rounds to 0", "SINE\n\n\n1 2 0.00004\n0.2\n", inputerr, 1},
        {"end beyond the grid's range", "SINE\n\n\n1 300000 1\n0.2\n", inputerr, 1},
        {"empty star name", "\n", "", 0},
    };
    for (const row& r : rows) {
        auto res = pgram(script, r.answers);
        EXPECT_EQ(res.status, 0) << r.what;
        std::string err;  // the messages without the screen controls
        for (size_t i = 0; i < res.err.size(); i++) {
            if (res.err.compare(i, 4, "\x1b[2J") == 0)
                i += 3;
            else
                err += res.err[i];
        }
        EXPECT_EQ(err, r.err) << r.what;
        int n = 0;
        for (size_t i = res.out.find(asks); i != std::string::npos; i = res.out.find(asks, i + 1))
            n++;
        EXPECT_EQ(n, r.prompts) << r.what;
        EXPECT_EQ(readouts(res.out).size(), 0u) << r.what;
    }
}

// The sensitivity question offers 1.0: an empty answer takes it, and the next line answers
// the next question (Save's file name).
TEST(Pgram, AnEmptySensitivityIsTheDefault)
{
    const std::string script = "mouse 10 5 L\ndump plot.bin\nmouse 180 5 L\nmouse 360 5 L\n";
    struct row {
        const char* what;
        std::string range;
    } rows[] = {
        {"1 typed", "5 15 0.01\n1\n"},
        {"an empty line", "5 15 0.01\n\n"},
        {"blanks only", "5 15 0.01\n  \r\n"},
        {"on the range's line", "5 15 0.01 1\n"},
    };
    std::string first;
    for (const row& r : rows) {
        auto res = pgram(script, "SINE\n\n\n" + r.range + "mine.pgm\n");
        EXPECT_EQ(res.status, 0) << r.what << res.err;
        EXPECT_EQ(res.files.count("mine.pgm"), 1u) << r.what;
        ASSERT_EQ(res.files["plot.bin"].size(), 98304u) << r.what;
        if (first.empty()) first = res.files["plot.bin"];
        EXPECT_EQ(res.files["plot.bin"], first) << r.what << ": the curve of sensitivity 1.0";
    }
}

TEST(Pgram, RangeAsksAgainWithoutTheSensitivity)
{
    // Range keeps the sensitivity; a non-number leaves the values from there on as they were.
    std::string script =
        "mouse 10 5 L\nmouse 50 5 L\nmouse 320 200 -\nmouse 50 5 L\n"
        "mouse 600 200 -\nmouse 360 5 L\n";
    auto res = pgram(script, "SINE\n\n\n5 15 0.01\n0.2\n1 21 0.02\n2 x\n");
    EXPECT_EQ(res.status, 0) << res.err;
    EXPECT_EQ(res.out.find(asksens), res.out.rfind(asksens)) << "sensitivity asked once";
    // First Range: 1 to 21 days; second: start 2, the end and step kept.
    EXPECT_EQ(readouts(res.out), (std::vector<std::string>{"Period 11.000", "Period 21.000"}));
}

// pgram left alone on its menu, with no input script and no viewer, for a second and a half:
// its polls sleep, so it uses a small part of that time (a busy poll takes all of it that the
// machine gives it), with a mouse driver and without one (both runs at once).
TEST(Pgram, WaitingForTheMouseCostsLittleProcessorTime)
{
    kittest::scopeddir dir;
    for (auto& f : kittest::obsdb(dblines()))
        kittest::writefile(dir.path() + "/" + f.first, f.second);
    const std::vector<std::string> mice = {"", "none"};
    std::vector<pid_t> pids;
    for (const std::string& mouse : mice) {
        std::vector<std::string> env = {"DB2=OBS", "PC98_VRAM=screen" + mouse, "PC98_PRN=prn.txt"};
        if (!mouse.empty()) env.push_back("PC98_MOUSE=" + mouse);
        std::string prog = kittest::binpath("pgram");
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            std::vector<char*> e;
            for (auto& v : env) e.push_back(const_cast<char*>(v.c_str()));
            e.push_back(nullptr);
            char* argv[] = {const_cast<char*>(prog.c_str()), nullptr};
            execve(argv[0], argv, e.data());
            _exit(127);
        }
        pids.push_back(pid);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    for (size_t i = 0; i < pids.size(); i++) {
        int status = 0;
        struct rusage ru {};
        EXPECT_EQ(wait4(pids[i], &status, WNOHANG, &ru), 0)
            << "pgram ended by itself, mouse " << mice[i];
        kill(pids[i], SIGKILL);
        ASSERT_EQ(wait4(pids[i], &status, 0, &ru), pids[i]);
        EXPECT_TRUE(WIFSIGNALED(status)) << status;
        double cpu = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                     (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
        EXPECT_LT(cpu, 0.3) << "mouse " << mice[i];
    }
}

TEST(Pgram, EndsWithStatus1WithoutADatabase)
{
    progcase c;
    c.files["in.txt"] = "mouse 360 5 L\n";
    c.env = {{"PC98_INPUT", "in.txt"}, {"DB2", "MISSING"}};
    auto r = runprog("pgram", c);
    EXPECT_EQ(r.status, 1);
}

// loadstar straight on a database, for the date bounds.
TEST(Loadstar, DatesBoundTheKeys)
{
    kittest::scopeddir dir;
    std::vector<std::string> lines = {
        "VAR 19991231 80 A",   "VAR 20000101 81 A", "VAR 2000010130 82 A",
        "VAR 20000615 83 A",   "VAR 20001230 84 A", "VAR 20001231 85 A",
        "VAR 2000123121 86 A", "VAR 20010101 87 A", "VARX 20000601 90 A",
    };
    for (auto& f : kittest::obsdb(lines)) kittest::writefile(dir.path() + "/" + f.first, f.second);
    db::dbhandle* h = db::opendb("OBS", 100);
    ASSERT_TRUE(h);
    analysis::pgstate pg;
    analysis::pgalloc(pg);
    struct row {
        const char* what;
        std::string star, start, end;
        int result, n;
    };
    const row rows[] = {
        {"whole star", "VAR", "", "", 0, 8},
        {"from 1 January on", "VAR", "20000101", "", 0, 7},
        {"up to 31 December, its own day excluded", "VAR", "", "20001231", 0, 5},
        {"one year", "VAR", "20000101", "20001231", 0, 4},
        {"the neighbour is not taken", "VARX", "", "", -1, 0},
        {"name of 41 characters", std::string(41, 'V'), "", "", -1, 0},
        {"date of 21 characters", "VAR", std::string(21, '2'), "", -1, 0},
    };
    for (const row& r : rows) {
        kittest::capturefd err(stderr);
        pg.npoints = -1;
        EXPECT_EQ(analysis::loadstar(pg, h, r.star, r.start, r.end), r.result) << r.what;
        if (r.result == 0) {
            EXPECT_EQ(pg.npoints, r.n) << r.what;
        }
    }
    EXPECT_EQ(analysis::loadstar(pg, nullptr, "VAR", "", ""), -1);
    db::closedb(h);
}

TEST(Xtoper, ColumnsToPeriods)
{
    EXPECT_DOUBLE_EQ(analysis::xtoper(40, analysis::pgframe, 5, 15), 5.0);
    EXPECT_DOUBLE_EQ(analysis::xtoper(320, analysis::pgframe, 5, 15), 10.0);
    EXPECT_DOUBLE_EQ(analysis::xtoper(600, analysis::pgframe, 5, 15), 15.0);
    EXPECT_DOUBLE_EQ(analysis::xtoper(0, analysis::pgframe, 5, 15), 5.0 - 40.0 / 560 * 10);
    EXPECT_DOUBLE_EQ(analysis::xtoper(82, analysis::pgframe, 1, 8), 1.0 + 42.0 / 560 * 7)
        << "not truncated";
}

}  // namespace
