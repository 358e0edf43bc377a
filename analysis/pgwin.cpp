/*
 * Polls the mouse and turns clicks into loading, plotting, zooming and rescaling the periodogram
 * of one star. The session record carries the range, the sensitivity and the plot status from
 * click to click; status 0 means that loaded points and a drawn curve stand, and the range, zoom,
 * copy, rescale and readout branches act only then. A new star passes through loadstar, askrange
 * and drawpgm in that order. The point array and the sine tables must be ready before the loop
 * starts.
 */
#include "analysis/pgwin.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "db/db.h"
#include "pc98/pc98.h"
#include "platform/answer.h"
#include "platform/termtext.h"
#include "platform/vram.h"

namespace analysis {

namespace {

// The fifth value of a row matches a case of the switch in pgloop, and the count in pgmenu must
// follow the number of rows.
const pc98::menuitem pgitems[] = {
    {0, 34, 0, 10, 1, "Star"},    {40, 82, 0, 10, 2, "Range"},  {86, 128, 0, 10, 3, "Large"},
    {134, 168, 0, 10, 4, "Copy"}, {174, 208, 0, 10, 5, "Save"}, {350, 384, 0, 10, 99, "Quit"},
};

// Shift-JIS texts.
const char nodata[] =
    "\x83\x66\x81\x5b\x83\x5e\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\n";  // データがありません
const char inputerr[] =
    "\x93\xfc\x97\xcd\x83\x47\x83\x89\x81\x5b\x82\xc5\x82\xb7";    // 入力エラーです
const char askmin[] = "\n\x8d\xc5\x8f\xac\x8e\xfc\x8a\xfa[day]=";  // 最小周期[day]=
const char askmax[] = "\x8d\xc5\x91\xe5\x8e\xfc\x8a\xfa[day]=";    // 最大周期[day]=
const char askstep[] = "\x8c\x76\x8e\x5a\x8a\xd4\x8a\x75[day]=";   // 計算間隔[day]=
const char asksens[] = "\x8a\xb4\x93\x78 (\x8b\x4b\x92\xe8\x92\x6c 1.0) =";  // 感度 (規定値 1.0) =

// "%f" of v cut to n characters.
std::string fcut(double v, size_t n)
{
    // Large enough for the longest double in "%f", which has 309 digits before the point.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%f", v);
    std::string s(buf);
    // Digits are dropped, not rounded: 12.34567 cut to 5 characters is 12.34.
    if (s.size() > n) s.resize(n);
    return s;
}

void save(pc98::pcstate& pc, const pgsession& ps)
{
    // A star typed as ABCDEFGHIJ offers ABCDEFGH.PGM.
    std::string name = ps.star.substr(0, 8) + ".PGM";
    std::printf("\nOutput file [%s]:", name.c_str());
    std::fflush(stdout);
    pc98::kbflush();
    std::string answer = platform::askline("");
    if (!answer.empty()) name = answer;
    pc98::msoff(pc);
    pc98::savescrn(name.c_str(), 20, 399);
    pc98::mson(pc);
    pc98::scrclear();
}

void newstar(pgstate& pg, pc98::pcstate& pc, db::dbhandle* h, pgsession& ps)
{
    pc98::kbflush();
    // The answer is the star as last typed, also when it is empty (Save's default name).
    ps.star = platform::askline("\nStar = ");
    platform::termanswer(ps.star);
    // ps.plot is left as it was, so an earlier plot can still be zoomed or rescaled.
    if (ps.star.empty()) {
        pc98::scrclear();
        return;
    }
    ps.start = platform::askline("Start YMD =");
    ps.end = platform::askline("End   YMD =");
    ps.plot = loadstar(pg, h, ps.star, ps.start, ps.end);
    if (ps.plot != 0) return;
    // Zero makes askrange ask for the sensitivity; at a later Range the value is nonzero and is
    // kept without a question.
    ps.sens = 0.0;
    askrange(ps.s, ps.e, ps.t, ps.sens);
    ps.plot = drawpgm(pg, pc, ps.s, ps.e, ps.t, ps.sens);
}

}  // namespace

const pc98::menubar pgmenu = {6, pgitems};

void pgloop(pgstate& pg, pc98::pcstate& pc, db::dbhandle* h)
{
    pgsession ps;
    pc98::scrclear();
    pc98::drawmenu(pgmenu, 6);
    pc98::mson(pc);
    for (;;) {
        // The window of pc98run closed: no click comes any more, and the run ends as at Quit.
        if (platform::windowclosed()) {
            pc98::msoff(pc);
            return;
        }
        pc98::msstate st = {0, 0, 0, 0};
        pc98::msstat(pc, &st);
        if (st.left) {
            pc98::scrclear();
            switch (pc98::hitmenu(pc, st.x, st.y, pgmenu)) {
            case 1: newstar(pg, pc, h, ps); break;
            case 2:
                // After a refused range the status is -1, and a new star has to be loaded before
                // this branch acts again.
                if (ps.plot != 0) break;
                askrange(ps.s, ps.e, ps.t, ps.sens);
                ps.plot = drawpgm(pg, pc, ps.s, ps.e, ps.t, ps.sens);
                break;
            case 3:
                if (ps.plot == 0) ps.plot = zoom(pg, pc, ps);
                break;
            case 4:
                if (ps.plot != 0) break;
                pc98::msoff(pc);
                pc98::hcopyl(pc, pgarea);
                pc98::mson(pc);
                break;
            case 5: save(pc, ps); break;
            case 99: pc98::msoff(pc); return;
            default: break;
            }
        } else if (st.right && ps.plot == 0) {
            ps.plot = rescale(pg, pc, ps, st.y);
        } else if (ps.plot == 0 && st.x != ps.lastx) {
            pc98::scrlocate(0, 1);
            char text[400];
            std::snprintf(text, sizeof text, "Period %f", xtoper(st.x, pgframe, ps.s, ps.e));
            // Seven characters of label leave six for the number: 12.345678 shows as 12.345.
            text[13] = 0;
            std::printf("%s\n", text);
            std::fflush(stdout);
            // Remembered so that a mouse at rest does not print the same period over and over.
            ps.lastx = st.x;
        }
    }
}

int loadstar(pgstate& pg, db::dbhandle* h, const std::string& star, const std::string& start,
             const std::string& end)
{
    if (!h || star.size() > 40 || start.size() > 20 || end.size() > 20) return -1;
    // The two strings bound the key scan. Without an end date the upper one closes with 0x7F, the
    // highest 7-bit code, which sorts after digits and letters.
    std::string lower = star, upper = star + " ";
    if (!start.empty()) lower += " " + start;
    upper += end.empty() ? std::string("\x7F") : end;
    if (lower.size() > 39) lower.resize(39);
    if (upper.size() > 39) upper.resize(39);
    // Without this the points and the reference date of the previous star would stay in the array.
    pgreset(pg);
    db::cursor c;
    db::setkey(c, lower.c_str());
    // The result of addpoint is dropped: once the array is full, further keys are passed over
    // while the scan runs on.
    db::scankeys(h, &c, upper.c_str(), [&pg](const char* key) { addpoint(pg, key); });
    if (pg.npoints == 0) {
        std::fputs(nodata, stderr);
        return -1;
    }
    normdata(pg, pg.pgdata, pg.npoints);
    // drawpgm divides by dmrange, which is 0 here.
    if (pg.dmmax == pg.dmmin) {
        std::fputs("no variation\n", stderr);
        return -1;
    }
    return 0;
}

void askrange(double& s, double& e, double& t, double& sens)
{
    pc98::scrclear();
    pc98::kbflush();
    double* values[] = {&s, &e, &t};
    const char* prompts[] = {askmin, askmax, askstep};
    bool ok = true;
    // All three prompts appear, but nothing more is read after the first bad answer. The value it
    // was meant for and the later ones keep their former contents.
    for (int i = 0; i < 3; i++) {
        platform::putprompt(prompts[i]);
        double v;
        if (ok && platform::readnumber(&v) == 1)
            *values[i] = v;
        else
            ok = false;
    }
    // An empty answer to the sensitivity takes its default and ends its line.
    bool lineended = false;
    if (sens == 0.0) {
        platform::putprompt(asksens);
        double v = 0.0;
        int r = ok ? platform::readnumberor(&v) : 0;
        lineended = r == 2;
        // Written as a negation so that NaN also falls back to 1.0.
        if (r != 1 || !(v > 0)) v = 1.0;
        sens = v;
    }
    std::string rest;
    // Drops what is left of the input line; after an empty answer the line is already used up, and
    // another read would take the next one.
    if (!lineended) platform::readanswer(rest);
}

void drawaxis(pc98::rect frame, double s, double e)
{
    pc98::gputs(fcut(s, 5).c_str(), int16_t(frame.x0 - 16), int16_t(frame.y1 + 2), 7);
    pc98::gputs(fcut(e, 5).c_str(), int16_t(frame.x1 - 16), int16_t(frame.y1 + 2), 7);
}

double xtoper(int16_t x, pc98::rect frame, double s, double e)
{
    // Inverse of the column formula in drawpgm. With a frame from 100 to 500 and periods 2 to 6, x
    // = 200 gives 2 + 0.25 * 4 = 3. Columns outside the frame extrapolate, even below 0.
    return s + double(x - frame.x0) / (frame.x1 - frame.x0) * (e - s);
}

int drawpgm(const pgstate& pg, pc98::pcstate& pc, double s, double e, double t, double sens)
{
    pggrid g;
    // Refused before msoff is called, so the mouse calls stay paired on this way out.
    if (pgmkgrid(s, e, t, &g) != 0) {
        std::fputs(inputerr, stderr);
        return -1;
    }
    pc98::scrclear();
    pc98::msoff(pc);
    pc98::gclrbox(pgarea);
    pc98::gframe(pgframe, 7);
    drawaxis(pgframe, s, e);
    double best = 0.0, peakper = 0.0;
    int16_t peakx = 0, peaky = 0, px = 0, py = 0;
    bool peak = false;
    for (int64_t p = g.sx; p <= g.ex; p += g.tx) {
        double power = dftpow(pg, pg.pgdata, pg.npoints, int32_t(p));
        double h = power * sens * 0.04 * PGHEIGHT / pg.dmrange / pg.dmrange;
        int16_t x = int16_t(pgframe.x0 +
                            int32_t(double((p - g.sx) * PGWIDTH) / double(int64_t(g.ex) - g.sx)));
        int16_t y = plotrow(pgframe.y1, h);
        // Compares the unclipped height, so a peak far above the screen still wins; among equal
        // heights the shortest period is marked.
        if (h > best) {
            best = h;
            peak = true;
            peakx = x;
            peaky = y;
            peakper = double(p) / 10000.0;
        }
        if (p != g.sx) pc98::gline(px, py, x, y, 7);
        px = x;
        py = y;
    }
    // No trial period above 0: nothing to mark.
    if (peak) {
        pc98::gline(peakx, int16_t(peaky - 2), peakx, int16_t(peaky - 8), 7);
        pc98::gputs(fcut(peakper, 6).c_str(), int16_t(peakx - 16), int16_t(peaky - 24), 7);
    }
    pc98::mson(pc);
    return 0;
}

int rescale(const pgstate& pg, pc98::pcstate& pc, pgsession& ps, int16_t y)
{
    pc98::msoff(pc);
    pc98::scrclear();
    pc98::gclrbox(pgarea);
    // A click half of PGHEIGHT above the base row gives f = 0.6, so a sensitivity of 1.0 becomes
    // 1.67 and a curve point at that row moves up to PGHEIGHT / 1.2. At or below the base row f is
    // not positive and the scale stays.
    double f = double(int16_t(pgframe.y1 - y)) / PGHEIGHT * 1.2;
    if (f > 0) ps.sens = ps.sens / f;
    int r = drawpgm(pg, pc, ps.s, ps.e, ps.t, ps.sens);
    pc98::mson(pc);
    return r;
}

int zoom(const pgstate& pg, pc98::pcstate& pc, pgsession& ps)
{
    pc98::rect r;
    pc98::mousewin(pc, &r);
    int16_t l = r.x0, rr = r.x1;
    // The window may have been dragged from right to left.
    if (l > rr) {
        int16_t tmp = l;
        l = rr;
        rr = tmp;
    }
    // A window without width would make start and end equal, which pgmkgrid refuses.
    if (l == rr) return ps.plot;
    double s2 = xtoper(l, pgframe, ps.s, ps.e);
    if (s2 < 0) s2 = 0;
    double e2 = xtoper(rr, pgframe, ps.s, ps.e);
    if (e2 < 0) return ps.plot;
    // Must come before ps.s and ps.e change. The step shrinks with the range, so the number of
    // trial periods stays about the same: 1 to 5 by 0.01, zoomed to 2 to 3, steps by 0.0025. Below
    // 0.00005 day the step rounds to 0 and drawpgm refuses it.
    ps.t = (e2 - s2) / (ps.e - ps.s) * ps.t;
    ps.s = s2;
    ps.e = e2;
    return drawpgm(pg, pc, ps.s, ps.e, ps.t, ps.sens);
}

}  // namespace analysis
