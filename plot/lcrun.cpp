/*
 * Turns answers or command-line arguments into one lcrun, then walks the database star by star,
 * drawing and delivering a light curve for each star with enough observations. The settings must
 * be in place first: defopts fills them, then askparam or batchparam overrides some and derives
 * the date strings. After that firstplot sets the current star, starloop runs from it, and lcend
 * closes the database. Each pass counts observations, scales and draws the plot, then hands the
 * screen to capenc, the hard-copy device or the console. The star name in o.star and the
 * neighbours in run->stars have to move together, because the loop compares and draws by the first
 * and steps by the second.
 */
#include "plot/lcrun.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc98/console.h"
#include "pc98/hcopy.h"
#include "pc98/keys.h"
#include "pc98/mouse.h"
#include "pc98/text.h"
#include "platform/answer.h"
#include "platform/dosfile.h"
#include "platform/keys.h"
#include "platform/printer.h"
#include "platform/spawn.h"
#include "platform/termtext.h"
#include "plot/lightcurve.h"
#include "plot/pattern.h"
#include "plot/starcur.h"
#include "records/dates.h"
#include "records/obsrec.h"
#include "records/starname.h"
#include "records/sysdb.h"
#include "records/text.h"

namespace plot {

namespace {

constexpr double JDMIN = 2378496.0;
constexpr double JDMAX = 2488069.0;

// What the printer takes as the end of a page.
constexpr char FORMFEED = 0x0C;

using records::atoi16;
using records::copycut;

// Writes a prompt and reads one answer line (without its line end, cut to size - 1 bytes;
// empty at the end of input). A star name typed in UTF-8 on a terminal comes as Shift-JIS.
void ask(const char* prompt, char* answer, size_t size)
{
    // The line is converted before it is cut, so size limits the bytes after conversion. The last
    // byte of answer is kept for the closing zero.
    std::string line = platform::askline(prompt);
    platform::termanswer(line);
    size_t n = line.size() < size - 1 ? line.size() : size - 1;
    std::memcpy(answer, line.data(), n);
    answer[n] = 0;
}

bool yes(const char* answer) { return answer[0] == 'Y' || answer[0] == 'y'; }
bool no(const char* answer) { return answer[0] == 'N' || answer[0] == 'n'; }

// A date answer: J or j and a Julian Date, else a date string (0.0 when invalid).
double datejd(const char* answer)
{
    // Only the text after the J goes to strtod, so "J2450000.5" gives 2450000.5. A J with no
    // number after it gives 0.0, which checkdates refuses like any invalid date.
    if (answer[0] == 'J' || answer[0] == 'j') return std::strtod(answer + 1, nullptr);
    return records::str2jd(answer);
}

// The dates of a run: each within the calendar's Julian Dates, in order and at least 0.005
// days (7.2 minutes) apart. Writes "illegal value" and answers -1 otherwise.
int checkdates(lcrun* run)
{
    double a = run->range.jd0, b = run->range.jd1;
    // The test is written as the negation of what is wanted so that a NaN, for which every
    // comparison is false, is refused too. Both limits themselves are allowed.
    if (!(a >= JDMIN && a <= JDMAX && b >= JDMIN && b <= JDMAX && a < b && b - a >= 0.005)) {
        std::fputs("illegal value\n", stdout);
        std::fflush(stdout);
        return -1;
    }
    // countobs builds its key bounds from these strings, so they are set only once both dates have
    // passed; a run that got -1 here must not go on to the loop.
    records::jd2str(run->datelo, a);
    records::jd2str(run->datehi, b);
    return 0;
}

}  // namespace

// Every setting gets a value here because the questions leave many untouched: an empty answer, or
// a question that is not asked, keeps the default. It has to run before askparam or batchparam.
void defopts(lcrun* run, int build)
{
    plotopts& o = run->o;
    o.build = build;
    o.win = PLOTAREA;
    if (build == LCSHOT) o.win.y1 = LCSHOTY1;
    o.fntflag = 1;
    o.star[0] = 0;
    std::memset(o.endstar, 0, sizeof o.endstar);
    // Two 7Fh bytes sort after any name that starts with a printable ASCII character, so without
    // an end name the loop runs through all of those. strcmp compares unsigned bytes, so a name
    // starting at 80h or above sorts later still and ends the loop.
    o.endstar[0] = o.endstar[1] = '\x7f';
    o.margin = 2.0;
    o.copymode = 0;
    o.waitkey = 1;
    o.perpage = 0;
    o.minobs = 0;
    o.varwin = 0;
    o.dpm = 20;
    o.gifdir.clear();
    run->range = plotrange{0, 0, 0, 0};
    run->datelo[0] = run->datehi[0] = 0;
    run->dir = 1;
    run->graphs = 0;
}

void pickwin(lcrun* run)
{
    std::fputs("set window by mouse\n", stdout);
    std::fflush(stdout);
    pc98::setmscur(run->pc, 0);
    pc98::mson(run->pc);
    pc98::rect r{0, 0, 0, 0};
    pc98::mousewin(run->pc, &r);
    pc98::msoff(run->pc);
    // The two clicks may come in any order, so each axis is sorted before it is clamped.
    if (r.x0 > r.x1) std::swap(r.x0, r.x1);
    if (r.y0 > r.y1) std::swap(r.y0, r.y1);
    if (r.x0 < PLOTAREA.x0) r.x0 = PLOTAREA.x0;
    if (r.x1 > PLOTAREA.x1) r.x1 = PLOTAREA.x1;
    if (r.y0 < PLOTAREA.y0) r.y0 = PLOTAREA.y0;
    if (r.y1 > PLOTAREA.y1) r.y1 = PLOTAREA.y1;
    // The size is tested after clamping, which also catches a window wholly outside the plot area:
    // x 610 to 630 becomes x0 610 and x1 600, a width of -10. A refused window leaves o.win as it
    // was.
    if (r.x1 - r.x0 < MINWINW || r.y1 - r.y0 < MINWINH) {
        std::fputs("too small window, ignored\n", stdout);
        std::fflush(stdout);
        return;
    }
    run->o.win = r;
}

int askparam(lcrun* run)
{
    plotopts& o = run->o;
    bool print = o.build == LCPRINT;
    size_t namemax = print ? 59 : 39;
    char answer[256];

    if (print) pc98::scrclear();
    ask("starting star/string = ", answer, 100);
    copycut(o.star, answer, namemax);
    ask("end      star/string = ", answer, sizeof answer);
    // An empty answer, or one whose first byte is 80h or above, keeps the default end. The end
    // name is compared byte by byte and is itself included: with "CYG" a star CYG is still drawn,
    // but CYGSS is past the end.
    if (answer[0] != 0 && static_cast<unsigned char>(answer[0]) < 0x80) {
        std::memset(o.endstar, 0, sizeof o.endstar);
        copycut(o.endstar, answer, namemax);
    }
    ask(print ? "start YYYYMMDD = " : "start YMD = ", answer, sizeof answer);
    run->range.jd0 = datejd(answer);
    ask(print ? "end   YYYYMMDD = " : "end   YMD = ", answer, sizeof answer);
    run->range.jd1 = datejd(answer);
    if (checkdates(run) != 0) return -1;

    ask("plot fainter thans (Y/N)?", answer, sizeof answer);
    // An empty answer means yes here, but no in the window and variable window questions.
    o.fntflag = int16_t(answer[0] == 0 || yes(answer) ? 1 : 0);
    ask("set window (Y/N)?", answer, sizeof answer);
    if (yes(answer)) pickwin(run);
    ask("variable window by mag. range (Y/N)?", answer, sizeof answer);
    if (yes(answer)) {
        o.varwin = 1;
        ask("dots per mag [default 20] =", answer, sizeof answer);
        int16_t v = atoi16(answer);
        o.dpm = int16_t(v >= 10 && v <= 40 ? v : 20);
    }
    ask("minimum obs. for output = ", answer, sizeof answer);
    o.minobs = atoi16(answer);
    if (o.minobs < 0) o.minobs = 0;
    ask("smallest mag range [default 4.0] = ", answer, sizeof answer);
    // The answer is the whole span, and half of it goes on each side of the star's own magnitudes:
    // 6 gives a margin of 3.0, so a star of constant brightness gets a 6 magnitude scale. An
    // answer that does not start with a digit keeps the default, and one above 20 falls back to
    // 2.0.
    if (std::isdigit(static_cast<unsigned char>(answer[0]))) {
        o.margin = std::atof(answer) * 0.5;
        if (o.margin > 10.0) o.margin = 2.0;
    }
    if (print) {
        std::fputs("Hard copy pattern\n0 : no copy\n1 : large copy\n2 : small copy\n", stdout);
    } else {
        std::fputs("copy pattern\n0 : no copy\n1 : create GIF\n", stdout);
    }
    ask("select [RETURN for 0] ", answer, sizeof answer);
    // lcshot accepts 2 as well and treats it as 1, since its output only asks whether copymode is
    // zero.
    o.copymode = int16_t(answer[0] == '1' ? 1 : answer[0] == '2' ? 2 : 0);
    if (print && o.copymode != 0 && !o.varwin) {
        ask("number of graph per printer page [0 for no form feed] = ", answer, sizeof answer);
        o.perpage = atoi16(answer);
        if (o.perpage < 0) o.perpage = 0;
    }
    // Only screen mode ever waits for a key, so the question is left out when copies are made.
    // Anything but N keeps the wait.
    if (o.copymode == 0) {
        ask("wait key-press (Y/N)?", answer, sizeof answer);
        if (no(answer)) o.waitkey = 0;
    }
    pc98::scrclear();
    pc98::fkeyoff();
    return 0;
}

// Reads argv[1] to argv[4] unchecked, so the caller must have made sure that argc is above 4. No
// end name can be given, so the run goes on to the default end; without a start name firstplot
// takes the database's first star.
int batchparam(lcrun* run, int argc, char** argv)
{
    plotopts& o = run->o;
    pc98::scrclear();
    pc98::fkeyoff();
    o.gifdir = argv[1];
    run->range.jd0 = records::str2jd(argv[2]);
    run->range.jd1 = records::str2jd(argv[3]);
    if (checkdates(run) != 0) return -1;
    o.minobs = atoi16(argv[4]);
    copycut(o.star, argc > 5 ? argv[5] : "", sizeof o.star - 1);
    o.fntflag = 1;
    o.copymode = 1;
    return 0;
}

int countobs(db::dbhandle* h, const char* name, int fntflag, const char* datelo, const char* datehi)
{
    if (!records::starexist(h, name)) return 0;
    std::string lower = std::string(name) + ' ' + datelo;
    // The space and 7Fh after the end date place the bound behind keys that carry exactly that
    // date followed by a space and ordinary text, so the end date counts. The space after the name
    // keeps out longer names that begin with it.
    std::string upper = std::string(name) + ' ' + datehi + " \x7f";
    db::cursor c;
    db::setkey(c, lower.c_str());
    int n = 0;
    while (db::getnext(h, &c) == 0 && std::strcmp(c.key, upper.c_str()) < 0) {
        records::obsrec obs;
        std::memset(&obs, 0, sizeof obs);
        if (records::parseobs(obs, c.key) != 0 || obs.mark == 'E') continue;
        // With fntflag 0 only observations with a blank flag count.
        if (fntflag == 1 || obs.m.flag == ' ') n++;
    }
    return n;
}

int fexist(const char* path) { return platform::dosexists(path) ? 1 : 0; }

void plus2sharp(char* name)
{
    for (char* p = name; *p; p++)
        if (*p == '+' || *p == '\\' || *p == '/' || *p == ':') *p = '#';
}

// For gifdir "OUT" and star "NSV+1234" the result is "OUT\NSV#1234.GIF". The replacement is done
// on the name alone, before it is joined, so separators within gifdir survive.
std::string gifpath(const std::string& gifdir, const char* star)
{
    char name[9];
    copycut(name, star, 8);
    plus2sharp(name);
    std::string path = gifdir;
    if (!path.empty()) path += '\\';
    return path + name + ".GIF";
}

void renplus(const char* path)
{
    std::string to = path;
    // Only the part behind the last separator is changed, so a '#' in a directory name stays. This
    // does not fully undo plus2sharp: a '#' that stood for '/' also comes back as '+'.
    size_t slash = to.find_last_of("\\/:");
    for (size_t i = slash == std::string::npos ? 0 : slash + 1; i < to.size(); i++)
        if (to[i] == '#') to[i] = '+';
    std::printf("rename %s %s\n", path, to.c_str());
    std::fflush(stdout);
    platform::dosrename(path, to);
}

int firstplot(db::dbhandle* h, lcrun* run)
{
    plotopts& o = run->o;
    if (o.star[0] == 0) {
        firststar(&run->stars, h);
    } else {
        db::cursor c;
        // The start text need not be a whole star name: the search goes to the first key from
        // there on, and that key's first word is the star's name.
        db::setkey(c, std::string(o.star).c_str());
        if (db::getnext(h, &c) != 0) return -1;
        char name[db::KEYLEN];
        records::firstword(name, c.key);
        copycut(o.star, name, sizeof o.star - 1);
        setstar(&run->stars, h, o.star);
    }
    char name[db::KEYLEN];
    if (curstar(&run->stars, name) != 0) return -1;
    copycut(o.star, name, sizeof o.star - 1);
    return 0;
}

int keywait()
{
    for (;;) {
        // The end of the keys counts as ESC; otherwise the loop would wait for a key that can no
        // longer come.
        int k = pc98::keysended() ? pc98::KEYESC : pc98::getch();
        switch (k) {
        case pc98::KEYSPACE:
        case pc98::KEYUP:
        case pc98::KEYRIGHT: return 1;
        case pc98::KEYLEFT:
        case pc98::KEYDOWN: return -1;
        case pc98::KEYESC: return 0;
        default: break;
        }
    }
}

namespace {

// The title over the plot: the display name and, when known, the variable type.
void drawtitle(lcrun* run)
{
    const plotopts& o = run->o;
    char type[db::KEYLEN] = {0};
    // lcshot looks up the type only for names of up to 10 bytes, lcprint for every name.
    if (o.build == LCPRINT || std::strlen(o.star) <= 10) {
        if (records::getvartype(&run->vartype, type, o.star, 70) != 0) type[0] = 0;
    }
    // The 4 covers the " (" and ")" around the type and the closing zero.
    char title[records::DISPLEN + db::KEYLEN + 4];
    records::dispname(title, o.star);
    if (type[0]) {
        std::strcat(title, " (");
        std::strcat(title, type);
        std::strcat(title, ")");
    }
    pc98::gputks(title, int16_t(o.win.x0 + 200), int16_t(o.win.y0 + 10), 7);
}

void drawbanner(const lcrun* run)
{
    pc98::gputss("ORVIN", 0, 4, 6);
    pc98::gputss("light curve series", 48, 4, 7);
    // With lcshot's default bottom edge of 358 this text starts at pixel row 384, within the
    // screen's 400 rows.
    pc98::gputss("drawn by kivalo", int16_t(run->o.win.x1 - 120), int16_t(run->o.win.y1 + 26), 5);
}

// lcshot's output: capenc writes the screen to the star's GIF file unless one is there.
void gifout(const lcrun* run)
{
    std::string path = gifpath(run->o.gifdir, run->o.star);
    if (!fexist(path.c_str())) {
        std::printf("capenc -N %s\n", path.c_str());
        // Flushed before the child starts, so that the command line comes out ahead of anything
        // capenc writes. An existing file is kept, so a repeated run encodes only what is not
        // there yet.
        std::fflush(stdout);
        // The screen is not among the arguments: capenc reaches it through the shared graphics
        // memory. The planes may therefore be cleared only after the run has returned its status.
        // A failure is reported and the loop goes on to the next star.
        int status = platform::runprogram("capenc", {"-N", path});
        if (status == -1)
            std::fprintf(stderr, "capenc could not be started for %s\n", path.c_str());
        else if (status != 0)
            std::fprintf(stderr, "capenc failed with status %d for %s\n", status, path.c_str());
    }
    pc98::gcls();
}

// lcprint's output: the hard copy, the legend on the printer and the form feeds.
void hardcopy(db::dbhandle* h, lcrun* run, const plotscale* frame)
{
    const plotopts& o = run->o;
    // The strip takes in the title area above the frame and the axis area below it. With lcprint's
    // default window, 40 to 370, it is rows 0 to 399, the full screen.
    pc98::rect r{0, 639, int16_t(o.win.y0 - 40), int16_t(o.win.y1 + 29)};
    if (o.copymode == 1)
        pc98::hcopyl(run->pc, r);
    else
        pc98::hcopys(run->pc, r);
    FILE* prn = platform::printer();
    tallyobs(&run->pats, h, frame, o.star, o.fntflag, prn);
    if (prn) std::fflush(prn);
    // The count goes up only when form feeds are wanted and the frame height is fixed. With
    // perpage 3 the third copy sends the form feed and the count starts again at 0.
    if (o.perpage > 0 && !o.varwin && ++run->graphs >= o.perpage) {
        if (prn) {
            std::fprintf(prn, "%c", FORMFEED);
            std::fflush(prn);
        }
        run->graphs = 0;
    }
    pc98::gcls();
}

// Screen mode: the legend under the plot and the key wait. 0 after ESC, else 1.
int screenout(db::dbhandle* h, lcrun* run, const plotscale* frame)
{
    const plotopts& o = run->o;
    // The first text row clear of the plot, at most 23: a bottom edge of 90 gives 120 / 16 + 1 =
    // 8, while 370 gives 26 and is held at 23.
    int row = (o.win.y1 + 30) / 16 + 1;
    std::fflush(stdout);
    pc98::scrlocate(0, int16_t(row < 23 ? row : 23));
    tallyobs(&run->pats, h, frame, o.star, o.fntflag, stdout);
    std::fflush(stdout);
    pc98::scrlocate(0, 0);
    if (o.waitkey) {
        std::fputs("Hit space or cursor (ESC to end)", stdout);
        std::fflush(stdout);
        int d = keywait();
        // ESC leaves the screen as it is; lcend clears it. Without the key wait the direction
        // stays unchanged.
        if (d == 0) return 0;
        run->dir = d;
    }
    pc98::scrclear();
    pc98::gcls();
    return 1;
}

}  // namespace

// The direction persists between passes, so after a step back, stars with too few observations are
// also skipped backwards. Stepping back may go past the start name; it ends only where prevstar
// finds nothing. A failure of magrange or mkscale ends the whole loop, not just the one star.
void starloop(db::dbhandle* h, lcrun* run)
{
    plotopts& o = run->o;
    for (;;) {
        if (std::strcmp(o.star, o.endstar) > 0) break;
        int n = countobs(h, o.star, o.fntflag, run->datelo, run->datehi);
        if (n >= o.minobs) {
            starsum sum;
            // magrange is not given the run's dates, only the star.
            if (magrange(h, &sum, o.star) != 0) break;
            run->range.mag0 = sum.magmin - o.margin;
            run->range.mag1 = sum.magmax + o.margin;
            if (o.varwin) {
                o.win.y0 = PLOTAREA.y0;
                // Magnitudes 8 to 12 with a margin of 2 span 8; at 20 dots each that is 160
                // pixels, so y1 is 200. The limit is applied while the value is still a double, so
                // a huge span cannot overflow int16_t. The left and right edges of a picked window
                // are kept.
                double y1 =
                    PLOTAREA.y0 + std::floor((run->range.mag1 - run->range.mag0) * o.dpm + 0.5);
                o.win.y1 = int16_t(y1 > PLOTAREA.y1 ? PLOTAREA.y1 : y1);
                if (o.win.y1 - o.win.y0 < MINWINH) o.win.y1 = int16_t(o.win.y0 + MINWINH);
            }
            plotscale frame;
            if (mkscale(&frame, &run->range, o.win) != 0) break;
            drawlc(&run->pats, run->pc, h, &frame, &run->range, o.win, o.star, o.fntflag);
            drawtitle(run);
            if (o.build == LCSHOT) drawbanner(run);
            if (o.copymode != 0) {
                if (o.build == LCSHOT)
                    gifout(run);
                else
                    hardcopy(h, run, &frame);
            } else if (screenout(h, run, &frame) == 0) {
                break;
            }
        }
        char next[db::KEYLEN];
        if ((run->dir == 1 ? nextstar(&run->stars, next) : prevstar(&run->stars, next)) != 0) break;
        copycut(o.star, next, sizeof o.star - 1);
        // Moves the neighbours along with the name, so that the next step starts from the new
        // star.
        if (setstar(&run->stars, h, o.star) != 0) break;
        // Lets ESC stop a run that does not wait for keys. Other keys typed meanwhile are thrown
        // away, so that they do not answer the next plot's key wait.
        if (pc98::kbhit()) {
            if (pc98::getch() == pc98::KEYESC) {
                if (pc98::kbhit()) pc98::getch();
                pc98::kbflush();
                break;
            }
        }
        pc98::kbflush();
    }
}

// The handle is closed here, so the caller must neither use it nor close it afterwards.
void lcend(db::dbhandle* h)
{
    db::closedb(h);
    pc98::scrclear();
    pc98::gcls();
}

}  // namespace plot
