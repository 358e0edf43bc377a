#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/pgcore.h"
#include "tests/analysis/pgtest.h"
#include "tests/support/files.h"
#include "tests/support/runprog.h"

using kittest::progcase;
using kittest::progrun;
using kittest::runprog;

namespace {

const std::string banner = "*** periodogram test version ***\nfile name=wait a moment\n";
const std::string asks = "start period =end   period =period  step =";

// A run of pgfile on a report file of the SINE star, with keys from a script (none: keys
// come from standard input after the answers).
progrun pgfile(const std::string& keys, const std::string& input,
               const std::string& report = kittest::joined(kittest::sinelines("SINE", 10.0, 300)))
{
    progcase c;
    c.files = {{"sine.std", report}, {"gcp/.keep", ""}};
    c.env = {{"PC98_PRN", "prn.txt"}, {"PC98_GCP", "gcp"}};
    if (!keys.empty()) {
        c.files["keys.txt"] = keys;
        c.env["PC98_INPUT"] = "keys.txt";
    }
    c.input = input;
    return runprog("pgfile", c);
}

// The points of every trial period of the grid on pgfile's screen.
std::vector<std::pair<int, int>> curve(double s, double e, double t, double sens)
{
    analysis::pgstate pg;
    analysis::pgalloc(pg);
    analysis::mksintab(pg);
    for (const std::string& l : kittest::sinelines("SINE", 10.0, 300))
        analysis::addpoint(pg, l.c_str());
    analysis::normdata(pg, pg.pgdata, pg.npoints);
    analysis::pggrid g;
    EXPECT_EQ(analysis::pgmkgrid(s, e, t, &g), 0);
    std::vector<std::pair<int, int>> v;
    for (int64_t p = g.sx; p <= g.ex; p += g.tx) {
        double h = analysis::dftpow(pg, pg.pgdata, pg.npoints, int32_t(p)) * sens * 0.0004 * 360 /
                   pg.dmrange / pg.dmrange;
        int x = int(40 + (p - g.sx) * 560 / (g.ex - g.sx));
        v.push_back({x, 380 - int(std::floor(360 * h + 0.5))});
    }
    return v;
}

// The screen controls taken out of standard error.
std::string messages(const std::string& err)
{
    std::string m;
    for (size_t i = 0; i < err.size(); i++) {
        if (err.compare(i, 4, "\x1b[2J") == 0)
            i += 3;
        else
            m += err[i];
    }
    return m;
}

TEST(Pgfile, PlotHardCopyAndEnd)
{
    // The x is neither yes nor no and leaves no trace in the expected text; the hard copy question
    // waits for the y after it. The 0.05 comes from the typed answers, not from the script.
    auto r = pgfile("key Y\nkey x\nkey y\ndump plot.bin\nkey n\n", "sine.std\n5 15 0.01\n0.05\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, banner + asks + "Chnage sensitivity(Y/N)Y\nsensitivity (default 1.0) =" +
                         "Hard copy(Y/N)Y\nTry another period(Y/N)N\n");
    EXPECT_EQ(messages(r.err), "");
    EXPECT_EQ(r.files["prn.txt"],
              "start period =    5.00000\nend   period =   15.00000\nperiod  step =    0.01000\n");
    EXPECT_EQ(r.files["gcp/GCP.LOG"], "C0000063900000399L\n");
    EXPECT_EQ(r.files.count("gcp/GCP0001.PNG"), 1u);
    const std::string& dump = r.files["plot.bin"];
    ASSERT_EQ(dump.size(), 98304u);
    for (int x : {40, 300, 600}) {
        EXPECT_EQ(kittest::pixel(dump, x, 20), 7) << x;
        EXPECT_EQ(kittest::pixel(dump, x, 380), 7) << x;
    }
    // Every trial period's point lies on the drawn curve; the peak is at 10 days.
    auto pts = curve(5, 15, 0.01, 0.05);
    // A point off the screen is skipped below but still counts in pts.size(), so it makes the
    // comparison with lit fail. Of equally high points the first is kept.
    int lit = 0, top = 400, topx = -1;
    for (auto& p : pts) {
        if (p.second < 0 || p.second > 399) continue;
        lit += kittest::pixel(dump, p.first, p.second) == 7;
        if (p.second < top) {
            top = p.second;
            topx = p.first;
        }
    }
    EXPECT_EQ(lit, int(pts.size()));
    EXPECT_EQ(topx, 320);
    EXPECT_GT(top, 20) << "the peak stays in the frame";
}

TEST(Pgfile, RefusedAnswersStartTheNextPlot)
{
    struct row {
        const char* what;
        std::string keys, input;
        std::string err;
        int rounds;  // times the period range was asked
    };
    const row rows[] = {
        {"start equal to end", "", "sine.std\n0.5 0.5 0.1\n", "illegal input", 2},
        {"not a number, rest of the line dropped", "", "sine.std\n1 x 3 4\n", "illegal input", 2},
        {"step rounds to 0", "", "sine.std\n1 2 0.00004\n", "illegal input", 2},
        {"end beyond the grid", "", "sine.std\n1 1e300 1\n", "illegal input", 2},
        {"end of input at a number: ends as N", "", "sine.std\n1 2\n", "", 1},
        {"end of input at yes or no: N", "", "sine.std\n1 2 0.1\n", "", 1},
        {"a step past the 32-bit end", "", "sine.std\n0 214748.3647 100000\n", "", 1},
        {"heights far beyond the screen", "", "sine.std\n5 15 0.01\ny1e30\n", "", 1},
        {"negative sensitivity", "", "sine.std\n5 15 0.01\ny-1e30\n", "", 1},
        {"another period, then end", "", "sine.std\n1 2 0.1\nnny3 4 0.5\nnnn", "", 2},
    };
    for (const row& r : rows) {
        auto res = pgfile(r.keys, r.input);
        EXPECT_EQ(res.status, 0) << r.what << res.err;
        EXPECT_EQ(messages(res.err), r.err) << r.what;
        int n = 0;
        const std::string ask = "start period =";
        for (size_t i = res.out.find(ask); i != std::string::npos; i = res.out.find(ask, i + 1))
            n++;
        EXPECT_EQ(n, r.rounds) << r.what << "\n" << res.out;
    }
}

// "sensitivity (default 1.0) =" takes 1.0 on an empty line, with the keys from an input script
// (the range's line ends first) and from standard input (the key's line is the answer's).
TEST(Pgfile, AnEmptySensitivityIsTheDefault)
{
    struct row {
        const char* what;
        std::string keys, input;
    } rows[] = {
        {"keys of a script, sensitivity 1 typed", "key y\ndump plot.bin\nkey n\nkey n\n",
         "sine.std\n5 15 0.01\n1\n"},
        {"keys of a script, an empty line", "key y\ndump plot.bin\nkey n\nkey n\n",
         "sine.std\n5 15 0.01\n\n"},
        {"keys of a script, sensitivity not changed", "key n\ndump plot.bin\nkey n\nkey n\n",
         "sine.std\n5 15 0.01\n"},
    };
    std::string first;
    for (const row& r : rows) {
        auto res = pgfile(r.keys, r.input);
        EXPECT_EQ(res.status, 0) << r.what << res.err;
        ASSERT_EQ(res.files["plot.bin"].size(), 98304u) << r.what;
        if (first.empty()) first = res.files["plot.bin"];
        EXPECT_EQ(res.files["plot.bin"], first) << r.what;
    }
    // Keys from standard input: y, then an empty line; y to the hard copy, n to another.
    auto res = pgfile("", "sine.std\n5 15 0.01\ny\nyn");
    EXPECT_EQ(res.out, banner + asks + "Chnage sensitivity(Y/N)Y\nsensitivity (default 1.0) =" +
                           "Hard copy(Y/N)Y\nTry another period(Y/N)N\n");
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.files["gcp/GCP.LOG"], "C0000063900000399L\n");
}

TEST(Pgfile, EndOfInputAnswersNo)
{
    // Keys from standard input: at its end every question is answered N and the run ends.
    auto r = pgfile("", "sine.std\n5 6 0.5\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, banner + asks + "Chnage sensitivity(Y/N)N\nHard copy(Y/N)N\n" +
                         "Try another period(Y/N)N\n");
    // Indexing files gives an empty string for a name that is not there, so this also holds when
    // no log was written.
    EXPECT_EQ(r.files["gcp/GCP.LOG"], "");
}

TEST(Pgfile, AnswersWaitForTheRealEndOfInput)
{
    // Standard input that stays open between the answers, as when a person types: each
    // question waits, asleep, and only the real end of the input answers N. The output is
    // that of the same answers given at once.
    struct {
        const char* what;
        std::vector<std::string> parts;  // written with a pause before each after the first
        std::string answers;
    } rows[] = {
        {"the end comes late",
         {"sine.std\n5 6 0.5\n", ""},
         "Chnage sensitivity(Y/N)N\nHard copy(Y/N)N\nTry another period(Y/N)N\n"},
        {"keys and a number after pauses, then the end",
         {"sine.std\n5 6 0.5\n", "y", "2\n", ""},
         "Chnage sensitivity(Y/N)Y\nsensitivity (default 1.0) =Hard copy(Y/N)N\n"
         "Try another period(Y/N)N\n"},
        {"a second plot after a pause",
         {"sine.std\n5 6 0.5\n", "nny5 7 0.5\n", "nn"},
         "Chnage sensitivity(Y/N)N\nHard copy(Y/N)N\nTry another period(Y/N)Y\n" + asks +
             "Chnage sensitivity(Y/N)N\nHard copy(Y/N)N\nTry another period(Y/N)N\n"},
    };
    for (const auto& r : rows) {
        std::string all;
        for (const std::string& p : r.parts) all += p;
        progrun once = pgfile("", all);
        progcase c;
        c.files = {{"sine.std", kittest::joined(kittest::sinelines("SINE", 10.0, 300))},
                   {"gcp/.keep", ""}};
        c.env = {{"PC98_PRN", "prn.txt"}, {"PC98_GCP", "gcp"}};
        c.input = r.parts[0];
        c.laterinput.assign(r.parts.begin() + 1, r.parts.end());
        c.pausems = 600;
        progrun typed = runprog("pgfile", c);
        EXPECT_EQ(once.status, 0) << r.what << once.err;
        EXPECT_EQ(typed.status, 0) << r.what << typed.err;
        EXPECT_EQ(once.out, banner + asks + r.answers) << r.what;
        EXPECT_EQ(typed.out, once.out) << r.what;
        EXPECT_EQ(messages(typed.err), "") << r.what;
        EXPECT_LT(typed.cpu - once.cpu, 0.3) << r.what << ": the waits cost no processor time";
    }
}

TEST(Pgfile, Failures)
{
    struct row {
        const char* what;
        std::string report, input, err;
    };
    std::string many;
    // 80 and 8.00 are the same magnitude, in tenths and with a decimal point, so their range is
    // zero, just as for a single observation.
    const row rows[] = {
        {"file missing", "", "none.std\n", "file open failure\n"},
        {"only fainter-than and E lines", "X 20000101 <80 A\nX 20000102 80 A E\n", "sine.std\n",
         "no data\n"},
        {"one observation", "X 20000101 80 A\n", "sine.std\n", "no variation\n"},
        {"all equal", "X 20000101 80 A\nX 20000102 8.00 B\n", "sine.std\n", "no variation\n"},
        {"no answer", "X 20000101 80 A\n", "", "file open failure\n"},
    };
    for (const row& r : rows) {
        auto res = pgfile("", r.input, r.report);
        EXPECT_EQ(res.status, 1) << r.what;
        EXPECT_EQ(messages(res.err), r.err) << r.what;
    }
}

// The period range of a hard copy goes to the printer file; a printer file that cannot be
// opened or written fails the run (the copy is still made), and PRN.TXT, the default, is never
// written through a symbolic link, while a link PC98_PRN names is.
TEST(Pgfile, APrinterFileThatFailsFailsTheRun)
{
    const std::string range =
        "start period =    5.00000\nend   period =   15.00000\nperiod  step =    0.01000\n";
    const std::string nolink =
        "pc98: cannot open the printer file PRN.TXT: it is a symbolic link, which is not written "
        "through\n";
    struct row {
        const char* what;
        std::string prn;  // PC98_PRN ("" unset)
        bool link;        // link.txt and PRN.TXT are links to target.txt
        int status;
        std::string err;   // the messages
        std::string file;  // the file that must hold the range ("" none)
    } rows[] = {
        {"the default file", "", false, 0, "", "PRN.TXT"},
        {"a named file", "mine.txt", false, 0, "", "mine.txt"},
        {"a directory that is not there", "nodir/prn.txt", false, 1,
         "pc98: cannot open the printer file nodir/prn.txt: No such file or directory\n", ""},
        {"a full device", "/dev/full", false, 1, "pc98: cannot write the printer file /dev/full\n",
         ""},
        {"PRN.TXT a symbolic link", "", true, 1, nolink, ""},
        {"a symbolic link named by PC98_PRN", "link.txt", true, 0, "", "target.txt"},
    };
    for (const row& r : rows) {
        kittest::scopeddir d;
        kittest::writefile("sine.std", kittest::joined(kittest::sinelines("SINE", 10.0, 300)));
        kittest::writefile("gcp/.keep", "");
        if (r.link) {
            kittest::writefile("target.txt", "before\n");
            ASSERT_EQ(symlink("target.txt", "link.txt"), 0);
            ASSERT_EQ(symlink("target.txt", "PRN.TXT"), 0);
        }
        progcase c;
        c.cwd = d.path();
        c.env = {{"PC98_GCP", "gcp"}};
        if (!r.prn.empty()) c.env["PC98_PRN"] = r.prn;
        c.input = "sine.std\n5 15 0.01\nnyn";
        progrun res = runprog("pgfile", c);
        EXPECT_EQ(res.status, r.status) << r.what;
        EXPECT_EQ(messages(res.err), r.err) << r.what;
        EXPECT_EQ(res.files["gcp/GCP.LOG"], "C0000063900000399L\n") << r.what;
        if (!r.file.empty()) {
            EXPECT_EQ(res.files[r.file], (r.link ? "before\n" : "") + range) << r.what;
        }
        if (r.link && r.file.empty()) {
            EXPECT_EQ(kittest::readfile("target.txt"), "before\n") << r.what;
            struct stat sb {};
            EXPECT_TRUE(lstat("PRN.TXT", &sb) == 0 && S_ISLNK(sb.st_mode)) << r.what;
        }
    }
}

// PC98_VRAM naming a file that is no screen of the kit: the program ends before it draws,
// and the file stays as it was.
TEST(Pgfile, AScreenSettingNamingOtherDataLeavesItAlone)
{
    std::string other(110000, '\x5a');
    progcase c;
    c.files = {{"other.bin", other}};
    c.env = {{"PC98_VRAM", "other.bin"}};
    c.input = "sine.std\n";
    progrun r = runprog("pgfile", c);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pc98: other.bin (PC98_VRAM) is no graphics screen of the kit; it is left as "
                     "it is\n");
    EXPECT_EQ(r.files["other.bin"], other);
}

TEST(Pgfile, UsesTheFirst4999AcceptedLines)
{
    // 4999 lines of the sine, then lines that would flatten it if they were read.
    std::vector<std::string> l = kittest::sinelines("SINE", 10.0, 4999);
    std::string report = kittest::joined(l);
    for (int i = 0; i < 3000; i++) report += "SINE 20300101 99 ABC\n";
    auto a = pgfile("key n\nkey n\ndump a.bin\nkey n\n", "sine.std\n9 11 0.1\n", report);
    auto b =
        pgfile("key n\nkey n\ndump b.bin\nkey n\n", "sine.std\n9 11 0.1\n", kittest::joined(l));
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.files["a.bin"], b.files["b.bin"]);
}

}  // namespace
