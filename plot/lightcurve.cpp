/*
 * Turns a star's record keys into a picture: the frame's date span becomes two key bounds, and the
 * keys between them are scanned, parsed and drawn as observer symbols or fainter-than marks.
 * drawlc runs the sequence and builds the scale first, because the axes and the key bounds are
 * computed from it. Symbols come from the caller's pattern list, which the first lookup may fill
 * from its file. magrange and recmag read magnitudes straight from the key text instead of parsing
 * the record.
 */
#include "plot/lightcurve.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc98/graph.h"
#include "pc98/mouse.h"
#include "records/dates.h"
#include "records/sysdb.h"
#include "records/text.h"

namespace plot {

namespace {

// The upper part of the screen, which a light curve clears before it is drawn.
constexpr pc98::rect LCSCREEN = {0, 639, 0, 299};

// The magnitude word of a key: the text after its second blank; null with fewer blanks.
const char* magword(const char* key)
{
    const char* b1 = std::strchr(key, ' ');
    if (!b1) return nullptr;
    const char* b2 = std::strchr(b1 + 1, ' ');
    return b2 ? b2 + 1 : nullptr;
}

// Whether the key has a fifth word (after its fourth blank) that begins with 'E'.
bool markE(const char* key)
{
    // p moves one past a blank on every pass, so "S D 132 Abc E" leaves it on the E. A key with
    // fewer than four blanks has no mark.
    const char* p = key;
    for (int i = 0; i < 4; i++) {
        p = std::strchr(p, ' ');
        if (!p) return false;
        p++;
    }
    return *p == 'E';
}

// The star's key range bounds: name, a blank and a date string.
std::string keyat(const char* name, double jd)
{
    char date[15];
    records::jd2str(date, jd);
    return std::string(name) + ' ' + date;
}

}  // namespace

int magrange(db::dbhandle* h, starsum* summary, const char* name)
{
    summary->magmin = -10000.0;
    summary->magmax = -10000.0;
    if (!records::starexist(h, name)) return -1;
    int16_t smallest = 10000, largest = -10000, count = 0;
    // Byte 0x7f sorts after digits and letters, so the bound lies behind the star's own keys. The
    // blank keeps out longer names that begin with this one.
    std::string upper = std::string(name) + " \x7f";
    db::cursor c;
    db::setkey(c, name);
    while (db::getnext(h, &c) == 0 && std::strcmp(c.key, upper.c_str()) < 0) {
        const char* w = magword(c.key);
        if (!w) continue;
        if (*w == '<') w++;
        int16_t v = records::int16at(w);
        const char* end = std::strchr(w, ' ');
        const char* wend = end ? end : w + std::strlen(w);
        // The search stops at the end of the magnitude word, so a point in a later word does not
        // count.
        const char* point = static_cast<const char*>(std::memchr(w, '.', size_t(wend - w)));
        if (point) {
            // A word without a point is already in tenths: 132 means 13.2. With a point, 13.25
            // gives 13 * 10 + 2 = 132, and further decimals are dropped. The sign is read from the
            // text because the whole part of -0.5 is 0 and has lost it; the result is -5.
            v = int16_t(v * 10);
            if (std::isdigit(static_cast<unsigned char>(point[1])) && point + 1 < wend) {
                int d = point[1] - '0';
                v = int16_t(*w == '-' ? v - d : v + d);
            }
        }
        // A key that ends with its magnitude word, or carries the E mark, is left out of the span
        // and of the count.
        if (!end || markE(c.key)) continue;
        if (v < smallest) smallest = v;
        if (v > largest) largest = v;
        count++;
    }
    summary->magmin = smallest * 0.1;
    summary->magmax = largest * 0.1;
    summary->nobs = count;
    // With no record counted the start values would come out as 1000.0 and -1000.0, so a usable
    // span replaces them.
    if (count == 0) {
        summary->magmin = 0.0;
        summary->magmax = 10.0;
    }
    if (summary->magmin > 9999.0 || summary->magmax < -9999.0) return -1;
    return 0;
}

void fainter(pc98::rect window, int16_t x, int16_t y)
{
    static const int dx[5] = {-2, -1, 0, 1, 2};
    static const int dy[5] = {-2, -1, 0, -1, -2};
    for (int i = 0; i < 5; i++) {
        int px = x + dx[i], py = y + dy[i];
        if (px <= window.x0 || px >= window.x1 || py <= window.y0 || py >= window.y1) continue;
        // The mark gives way to what is already drawn, while a symbol drawn later can still cover
        // it.
        if (pc98::gpoint(int16_t(px), int16_t(py)) == 0) pc98::gpset(int16_t(px), int16_t(py), 2);
    }
}

void putpattern(pc98::rect window, int16_t x, int16_t y, const patrec* pattern)
{
    int n = pattern->size;
    if (n <= 0) return;
    if (n > 10) n = 10;
    // An even size has no middle cell and reaches one pixel further right and down: size 10 covers
    // x - 4 to x + 5, size 3 covers x - 1 to x + 1.
    int lo = (n - 1) / 2;
    const char* cell = pattern->cells;
    for (int row = 0; row < n; row++) {
        for (int col = 0; col < n; col++, cell++) {
            if (*cell == '0') continue;
            int px = x - lo + col, py = y - lo + row;
            if (px <= window.x0 || px >= window.x1 || py <= window.y0 || py >= window.y1) continue;
            pc98::gpset(int16_t(px), int16_t(py), int16_t(*cell));
        }
    }
}

void plotobs1(patlist* pl, const plotscale* frame, const records::obsrec* obs, int fntflag)
{
    if (obs->m.flag == '<' && fntflag != 1) return;
    if (obs->m.flag == '*' || obs->mark == 'E') return;
    const patrec* p = findpat(pl, obs->obs);
    if (p == defpat()) p = findpat(pl, "*");
    // A single transparent cell hides the observer. The test comes before the flag is looked at,
    // so fainter-than marks vanish too.
    if (p->size == 1 && p->cells[0] == '0') return;
    int16_t x = jdtox(frame, obs->m.jd);
    int16_t y = magtoy(frame, obs->m.mag);
    if (obs->m.flag == '<')
        fainter(frame->r, x, y);
    else
        putpattern(frame->r, x, y, p);
}

void plotobs_cb(patlist* pl, const plotscale* frame, const char* key, int fntflag)
{
    // With fntflag 0 a fainter-than key is dropped by its text, which saves parsing it. For other
    // values plotobs1 decides.
    if (fntflag == 0) {
        const char* w = magword(key);
        if (!w || *w == '<') return;
    }
    records::obsrec obs;
    std::memset(&obs, 0, sizeof obs);
    if (records::parseline(obs, key) != 0) return;
    plotobs1(pl, frame, &obs, fntflag);
}

void plotobs(patlist* pl, db::dbhandle* h, const plotscale* frame, const char* name, int fntflag)
{
    // Both bounds come from the frame, so mkscale must have filled it before this call.
    std::string lower = keyat(name, xtojd(frame, frame->r2.x0));
    std::string upper = keyat(name, xtojd(frame, frame->r2.x1));
    db::cursor c;
    db::setkey(c, lower.c_str());
    db::scankeys(h, &c, upper.c_str(),
                 [&](const char* key) { plotobs_cb(pl, frame, key, fntflag); });
}

void drawaxes(const plotscale* frame)
{
    pc98::gframe(frame->r, 7);
    magaxis(frame);
    jdaxis(frame);
    dtaxis(frame);
}

int drawlc(patlist* pl, pc98::pcstate& pc, db::dbhandle* h, plotscale* frame,
           const plotrange* range, pc98::rect window, const char* name, int fntflag)
{
    // A refused range returns here, before the mouse or the screen is touched. After this point
    // msoff and mson must stay paired.
    if (mkscale(frame, range, window) != 0) return -1;
    pc98::msoff(pc);
    pc98::gclrbox(LCSCREEN);
    drawaxes(frame);
    plotobs(pl, h, frame, name, fntflag);
    pc98::mson(pc);
    return 0;
}

// ---- routines no program calls ----

void clrrange(starsum* summary)
{
    summary->jdfirst = summary->jdlast = -10000.0;
    summary->magmin = summary->magmax = -10000.0;
    summary->nobs = 0;
}

int jdrange(db::dbhandle* h, starsum* summary, const char* name)
{
    summary->jdfirst = summary->jdlast = -10000.0;
    if (!records::starexist(h, name)) return -1;
    records::obsrec obs;
    std::memset(&obs, 0, sizeof obs);
    db::cursor c;
    db::setkey(c, name);
    if (db::getnext(h, &c) != 0 || records::parseline(obs, c.key) != 0) return -1;
    summary->jdfirst = obs.m.jd;
    // Starting from a key behind the star's last record, one step back lands on that record.
    db::setkey(c, (std::string(name) + " \x7f").c_str());
    if (db::getprev(h, &c) != 0 || records::parseline(obs, c.key) != 0) return -1;
    summary->jdlast = obs.m.jd;
    return 0;
}

int starrange(db::dbhandle* h, starsum* summary, const char* name)
{
    // When jdrange fails, the magnitude fields and nobs keep what they held.
    if (jdrange(h, summary, name) != 0) return -1;
    return magrange(h, summary, name);
}

double recmag(const char* line)
{
    const char* w = magword(line);
    if (!w) return -10000.0;
    if (*w == '<') w++;
    if (!std::isdigit(static_cast<unsigned char>(*w)) && *w != '-') return -10000.0;
    const char* end = std::strchr(w, ' ');
    if (!end || markE(line)) return -10000.0;
    std::string word(w, end);
    // Unlike magrange this keeps all decimals: 13.25 stays 13.25, while 132 becomes 13.2.
    if (word.find('.') != std::string::npos) return std::atof(word.c_str());
    return std::atoi(word.c_str()) * 0.1;
}

}  // namespace plot
