/*
 * Runs one round of the periodogram dialogue: it reads a period range, plots the power curve and
 * offers a hard copy. The returned letter drives the caller's loop, so refused input answers 'Y'
 * to ask again and the end of input answers 'N' to stop. The points must already be normalised
 * with a nonzero dmrange, and the sine tables filled.
 */
#include "analysis/pgcon.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "pc98/pc98.h"
#include "platform/answer.h"
#include "platform/printer.h"

namespace analysis {

char askyn(const char* question)
{
    std::printf("%s(Y/N)", question);
    std::fflush(stdout);
    int c = 'N';
    for (;;) {
        if (pc98::keysended()) {
            c = 'N';
            break;
        }
        // The mask keeps the value in the range toupper accepts.
        c = std::toupper(pc98::getch() & 0xFF);
        if (c == 'Y' || c == 'N') break;
    }
    std::printf("%c\n", c);
    std::fflush(stdout);
    return char(c);
}

int asknum(const char* prompt, double* v)
{
    platform::putprompt(prompt);
    int r = platform::readnumber(v);
    if (r == 0) {
        std::string rest;
        platform::readanswer(rest);
    }
    return r;
}

char pground(const pgstate& pg, pc98::pcstate& pc)
{
    double sens = 1.0, s = 0.0, e = 0.0, t = 0.0;
    pc98::scrclear();
    pc98::gcls();
    int r = asknum("start period =", &s);
    if (r > 0) r = asknum("end   period =", &e);
    if (r > 0) r = asknum("period  step =", &t);
    if (r < 0) return 'N';
    pggrid g;
    if (r == 0 || pgmkgrid(s, e, t, &g) != 0) {
        std::fputs("illegal input", stderr);
        return 'Y';
    }
    pc98::scrclear();
    if (askyn("Chnage sensitivity") == 'Y') {
        double v;
        platform::putprompt("sensitivity (default 1.0) =");
        int k = platform::readnumberor(&v);  // 2: an empty answer, the default
        if (k == 0) {
            std::string rest;
            platform::readanswer(rest);
        }
        if (k < 0) return 'N';
        if (k == 1 && std::isfinite(v)) sens = v;
    }
    pc98::gframe(pfframe, 7);
    int16_t px = 0, py = 0;
    // The 64-bit counter lets p step past an ex near INT32_MAX without overflow.
    for (int64_t p = g.sx; p <= g.ex; p += g.tx) {
        double power = dftpow(pg, pg.pgdata, pg.npoints, int32_t(p));
        // Dividing twice by dmrange, in double, avoids squaring it in 32 bits.
        double h = power * sens * 0.0004 * PFHEIGHT / pg.dmrange / pg.dmrange;
        // From 10000 to 20000, p = 15000 gives x = 40 + 5000 * 560 / 10000 = 320.
        int16_t x = int16_t(pfframe.x0 + (p - g.sx) * PFWIDTH / (int64_t(g.ex) - g.sx));
        int16_t y = plotrow(pfframe.y1, PFHEIGHT * h);
        if (p != g.sx) pc98::gline(px, py, x, y, 7);
        px = x;
        py = y;
    }
    if (askyn("Hard copy") == 'Y') {
        if (FILE* prn = platform::printer()) {
            std::fprintf(prn, "start period = %10.5f\n", s);
            std::fprintf(prn, "end   period = %10.5f\n", e);
            std::fprintf(prn, "period  step = %10.5f\n", t);
        }
        // Sends the range text out ahead of the screen copy.
        platform::flushprinter();
        pc98::hcopyl(pc, pc98::rect{0, 639, 0, 399});
    }
    return askyn("Try another period");
}

}  // namespace analysis
