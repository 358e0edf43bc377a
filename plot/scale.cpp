/*
 * Maps Julian Dates and magnitudes to pixels and draws the three axes around the plot frame.
 * mkscale must succeed first, since the conversions and axis routines divide or multiply by the
 * scales it stores. Julian Dates run along the bottom, calendar dates along the top and magnitudes
 * at the sides. Each axis clears its own strip outside the frame, derives a step from the scale
 * and walks its ticks from the first round value inside the span. The date axes then make a second
 * pass with shorter ticks in between.
 */
#include "plot/scale.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "pc98/text.h"
#include "records/calstep.h"
#include "records/text.h"

using records::DTDAY;
using records::DTHOUR;
using records::DTMINUTE;
using records::DTMONTH;
using records::dtrec;
using records::DTSECOND;
using records::DTYEAR;

namespace plot {

namespace {

constexpr int16_t AXISCOLOUR = 7;

// A pixel position as a 16-bit value; positions far off the screen stay far off it.
int16_t topixel(double v)
{
    // Converting a double outside the int16_t range is undefined, so both ends are cut off before
    // the cast.
    if (!(v > -32768.0)) return -32768;  // also NaN
    if (v > 32767.0) return 32767;
    return int16_t(v);
}

void line(int x1, int y1, int x2, int y2)
{
    pc98::gline(int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), AXISCOLOUR);
}

void clear(int x0, int x1, int y0, int y1)
{
    // The arguments follow the order of pc98::rect, both x before both y, unlike those of line.
    pc98::gclrbox(pc98::rect{int16_t(x0), int16_t(x1), int16_t(y0), int16_t(y1)});
}

}  // namespace

int mkscale(plotscale* frame, const plotrange* range, pc98::rect window)
{
    // The checks come before the first write, so a refused range leaves the frame as it was.
    // Fields still at the -10000.0 mark of a cleared summary are refused here.
    if (range->jd0 <= 0 || range->jd1 <= 0 || range->mag0 <= -100 || range->mag1 <= -100) return -1;
    // Equal dates would make the x scale a division by zero.
    if (range->jd1 == range->jd0) return -1;
    double mag0 = range->mag0, mag1 = range->mag1;
    // A star seen at a single magnitude still needs a span: 12.3 becomes 11.8 to 12.8.
    if (mag1 == mag0) {
        mag0 -= 0.5;
        mag1 += 0.5;
    }
    frame->r = window;
    frame->r2 = window;
    frame->jd0 = range->jd0;
    frame->xscale = (window.x1 - window.x0) / (range->jd1 - range->jd0);
    frame->mag0 = mag0;
    // mag0 lies on the top row. With rows 0 to 200 and magnitudes 5 to 15 the scale is 20 pixels a
    // magnitude, so 7.5 falls on row 50.
    frame->yscale = (window.y1 - window.y0) / (mag1 - mag0);
    return 0;
}

int16_t jdtox(const plotscale* frame, double jd)
{
    // floor of the value plus 0.5 rounds the same way on both sides of zero, where a plain cast
    // would cut towards it. With xscale 6 and x0 50, a date 10 days after jd0 lands on 110.
    return topixel(std::floor((jd - frame->jd0) * frame->xscale + frame->r.x0 + 0.5));
}

double xtojd(const plotscale* frame, int16_t x)
{
    // The inverse of jdtox without its rounding: x 110 gives jd0 + 60 / 6, ten days after the left
    // edge.
    return (x - frame->r.x0) / frame->xscale + frame->jd0;
}

int16_t magtoy(const plotscale* frame, double mag)
{
    return topixel(std::floor((mag - frame->mag0) * frame->yscale + frame->r.y0 + 0.5));
}

double magbottom(const plotscale* frame)
{
    // Recovers the lower end from the scale, including the widening mkscale gives an empty span.
    return (frame->r.y1 - frame->r.y0) / frame->yscale + frame->mag0;
}

double jdright(const plotscale* frame)
{
    return (frame->r.x1 - frame->r.x0) / frame->xscale + frame->jd0;
}

double decomp10(double x, int* e)
{
    // Splits x into a mantissa from 1 to below 10 and a power of ten: 250 gives 2.5 and 2. Zero
    // has no logarithm and is answered apart.
    if (x == 0) {
        *e = 0;
        return 0;
    }
    *e = int(std::floor(std::log10(std::fabs(x))));
    return x / std::pow(10.0, *e);
}

// ---- Julian Date axis ----

double jdstep(const plotscale* frame)
{
    // v is the number of days in 600 pixels. The choices below give 4 to 10 steps over that width,
    // so labels stand at least 60 pixels apart. With xscale 2, v is 300 and the step 50 days.
    double v = 600 / frame->xscale;
    // A result of 0 tells jdaxis that no axis can be drawn.
    if (!(frame->xscale > 0) || !std::isfinite(v)) return 0;
    int e;
    double m = decomp10(v, &e);
    double p = std::pow(10.0, e);
    if (m < 2.0) return 0.2 * p;
    if (m < 5.0) return 0.5 * p;
    return 1.0 * p;
}

void jdlabel(int16_t x, int16_t y, double jd)
{
    char text[64];
    std::snprintf(text, sizeof text, "%9.3f", jd);
    const char* point = std::strchr(text, '.');
    if (!point) return;
    // The formatted text is tested, not jd, because repeated adding in jdaxis can leave a tiny
    // remainder. 2450010.000 is shown as 50010, and 2450010.250 as .250.
    if (std::strcmp(point + 1, "000") == 0) {
        // The last five integer digits, read off the formatted text.
        const char* from = point - 5 < text ? text : point - 5;
        char digits[8] = {0};
        std::memcpy(digits, from, size_t(point - from));
        // The offsets centre the text on the tick at eight pixels a character: 20 for five, 16 for
        // four.
        pc98::gputs(digits, int16_t(x - 20), y, AXISCOLOUR);
    } else {
        pc98::gputs(point, int16_t(x - 16), y, AXISCOLOUR);
    }
}

void clrjdaxis(const plotscale* frame)
{
    const pc98::rect& r = frame->r;
    // The label strip is wider than the frame because a label centred on a tick near the edge
    // reaches beyond it.
    clear(r.x0 - 24, r.x1 + 24, r.y1 + 9, r.y1 + 25);
    clear(r.x0, r.x1, r.y1 + 1, r.y1 + 8);
}

void jdaxis(const plotscale* frame)
{
    double step = jdstep(frame);
    // A step that is not positive would keep the loops below from advancing.
    if (!(step > 0)) return;
    const pc98::rect& r = frame->r;
    double right = jdright(frame);
    clrjdaxis(frame);
    // Starts at the first multiple of the step not before the left edge: from 2450003 with step 20
    // that is 2450020.
    for (double t = std::ceil(frame->jd0 / step) * step; t < right; t += step) {
        int16_t x = jdtox(frame, t);
        line(x, r.y1 + 1, x, r.y1 + 6);
        jdlabel(x, int16_t(r.y1 + 9), t);
    }
    int e;
    double m = decomp10(step, &e);
    double p = std::pow(10.0, e);
    // Steps have a mantissa of about 1, 2 or 5, and the limits lie between these to allow for
    // rounding. Step 10 gets minor ticks every 5, steps 20 and 50 every 10.
    double minor = m < 1.5 ? 0.5 * p : m < 6.0 ? 1.0 * p : 2.0 * p;
    for (double t = std::ceil(frame->jd0 / minor) * minor; t < right; t += minor) {
        int16_t x = jdtox(frame, t);
        line(x, r.y1 + 1, x, r.y1 + 3);
    }
}

// ---- magnitude axis ----

void clrmagaxis(const plotscale* frame)
{
    const pc98::rect& r = frame->r;
    clear(r.x0 - 30, r.x0 - 6, r.y0 - 8, r.y1 + 8);
    clear(r.x0 - 5, r.x0 - 1, r.y0, r.y1);
    clear(r.x1 + 1, r.x1 + 5, r.y0, r.y1);
}

void magtick(const plotscale* frame, int t, int length, int labelled)
{
    const pc98::rect& r = frame->r;
    // t is in tenths of a magnitude. The length also picks the label: 120 with length 5 prints 12,
    // and 123 with length 3 prints 12.3.
    int16_t y = magtoy(frame, t * 0.1);
    line(r.x0 - 1, y, r.x0 - length, y);
    line(r.x1 + 1, y, r.x1 + length, y);
    if (labelled != 1) return;
    char text[32];
    if (length == 5) {
        std::snprintf(text, sizeof text, "%3d", t / 10);
        pc98::gputs(text, int16_t(r.x0 - 30), int16_t(y - 8), AXISCOLOUR);
    } else {
        std::snprintf(text, sizeof text, "%4.1f", t * 0.1);
        pc98::gputs(text, int16_t(r.x0 - 38), int16_t(y - 8), AXISCOLOUR);
    }
}

void magaxis(const plotscale* frame)
{
    clrmagaxis(frame);
    double a = frame->mag0, b = magbottom(frame);
    // A frame whose magnitudes fall towards the bottom has its ends swapped, so the loop can still
    // count upwards.
    if (a > b) {
        double t = a;
        a = b;
        b = t;
    }
    // Tenths of a magnitude; a frame cannot hold more than a few hundred of them.
    double lo = std::ceil(a * 10), hi = std::floor(b * 10);
    // The limits are tested before the cast to int, and the negated form also turns away NaN.
    if (!(lo >= -1e6 && hi <= 1e6)) return;
    int ilo = int(lo), ihi = int(hi);
    // 8 tenths in the frame are marked one by one, 15 at every second, and 20 or more at whole
    // magnitudes.
    int step = ihi - ilo < 10 ? 1 : ihi - ilo < 20 ? 2 : 10;
    for (int t = ilo; t <= ihi; t++) {
        if (t % step != 0) continue;
        magtick(frame, t, step == 10 ? 5 : 3, 1);
    }
}

// ---- calendar axis ----

int dtstep(const plotscale* frame, int* unit)
{
    // Rows must stay in ascending order, since the first bound above the days in 600 pixels wins.
    // 100 days pick a 10-day step; exactly 120 already move on to 15 days.
    static const struct {
        double below;
        int unit, step;
    } table[] = {
        {0.0008, DTSECOND, 10}, {0.004, DTSECOND, 30}, {0.008, DTMINUTE, 1}, {0.04, DTMINUTE, 5},
        {0.08, DTMINUTE, 10},   {0.25, DTMINUTE, 30},  {0.5, DTHOUR, 1},     {1.0, DTHOUR, 2},
        {3.0, DTHOUR, 6},       {6.0, DTHOUR, 12},     {12.0, DTDAY, 1},     {24.0, DTDAY, 2},
        {60.0, DTDAY, 5},       {120.0, DTDAY, 10},    {180.0, DTDAY, 15},   {366.0, DTMONTH, 1},
        {732.0, DTMONTH, 2},    {2160.0, DTMONTH, 6},  {4400.0, DTYEAR, 1},  {8800.0, DTYEAR, 2},
        {22000.0, DTYEAR, 5},   {44000.0, DTYEAR, 10},
    };
    double v = 600 / frame->xscale;
    for (const auto& row : table) {
        if (v < row.below) {
            *unit = row.unit;
            return row.step;
        }
    }
    *unit = DTYEAR;
    return 20;
}

int dtminor(int* unit, int step)
{
    // A step of 1 has nothing smaller in its own unit, so unit is changed to a finer one: 1 hour
    // gives 10 minutes. Otherwise the unit stays, as with 6 hours, which give 1 hour.
    switch (*unit) {
    case DTSECOND:
        if (step <= 5) return 1;
        return step < 15 ? 2 : 10;
    case DTMINUTE:
        if (step == 1) {
            *unit = DTSECOND;
            return 10;
        }
        if (step <= 5) return 1;
        return step < 15 ? 2 : 10;
    case DTHOUR:
        if (step == 1) {
            *unit = DTMINUTE;
            return 10;
        }
        return 1;
    case DTDAY:
        if (step == 1) {
            *unit = DTHOUR;
            return 6;
        }
        if (step <= 5) return 1;
        return step < 20 ? 5 : 10;
    case DTMONTH:
        if (step == 1) {
            *unit = DTDAY;
            return 10;
        }
        return 1;
    case DTYEAR:
        if (step == 1) {
            *unit = DTMONTH;
            return 1;
        }
        return step <= 5 ? 1 : 10;
    default: return step;
    }
}

void dtadd(dtrec& rec, int unit, int n)
{
    // Steps are made on calendar fields because months and years have no fixed number of days. An
    // unknown unit leaves rec unchanged, and the loops in dtaxis would then not advance.
    switch (unit) {
    case DTSECOND: records::addsecs(rec, n); break;
    case DTMINUTE: records::addmins(rec, n); break;
    case DTHOUR: records::addhours(rec, n); break;
    case DTDAY: records::adddays(rec, n); break;
    case DTMONTH: records::addmonths(rec, n); break;
    case DTYEAR: records::addyears(rec, n); break;
    default: break;
    }
}

int dtlabel(int16_t x, int16_t y, const dtrec& rec, int unit)
{
    char text[32];
    int level, offset;
    // The finest field that is not at its start names the tick, and the unit stops the search from
    // going too coarse. With minute steps 14:30 prints 30m and 14:00 prints 14h. The comparisons
    // need the unit constants to rise from second to year.
    if (rec.second != 0) {
        level = 0, offset = 12;
        std::snprintf(text, sizeof text, "%2ds", rec.second);
    } else if (rec.minute != 0 || unit == DTSECOND) {
        level = 1, offset = 12;
        std::snprintf(text, sizeof text, "%2dm", rec.minute);
    } else if (rec.hour != 0 || unit < DTHOUR) {
        level = 2, offset = 12;
        std::snprintf(text, sizeof text, "%2dh", rec.hour);
    } else if (rec.day != 0 || unit < DTDAY) {
        level = 3, offset = 8;
        std::snprintf(text, sizeof text, "%2d", rec.day);
    } else if (rec.month != 1 || unit < DTMONTH) {
        level = 4, offset = 12;
        std::snprintf(text, sizeof text, "%s", records::monthname(rec.month, ""));
    } else {
        level = 5, offset = 16;
        std::snprintf(text, sizeof text, "%4d", rec.year);
    }
    pc98::gputs(text, int16_t(x - offset), y, AXISCOLOUR);
    // dtaxis compares this level, where a higher number means a coarser field, to choose the
    // context line.
    return level;
}

void dtctext(char* out, const dtrec& rec, int level)
{
    out[0] = 0;
    size_t n = 0;
    // n advances by the length snprintf wanted, which is right while no piece passes 15
    // characters. Five such pieces and the terminator take 76 bytes, within the 96 of dtcontext.
    auto add = [&](const char* fmt, int v) { n += size_t(std::snprintf(out + n, 16, fmt, v)); };
    // Writes the fields coarser than the label: level 2 gives year, month and day, and level 5
    // leaves the text empty.
    if (level < 5) add("%4d ", rec.year);
    if (level < 4)
        n += size_t(std::snprintf(out + n, 16, "%3s ", records::monthname(rec.month, "")));
    if (level < 3) add("%2d ", rec.day);
    if (level < 2) add("%2dh", rec.hour);
    if (level == 0) add("%2dm", rec.minute);
}

void dtcontext(int16_t x, int16_t y, const dtrec& rec, int level)
{
    char text[96];
    dtctext(text, rec, level);
    pc98::gputs(text, x, y, AXISCOLOUR);
}

double caljd(const dtrec& rec)
{
    // Undoes the nine hours dtaxis takes off, on a copy so the caller's tick keeps its fields.
    // Hour 20 becomes 29 and goes to dt2jd like that.
    dtrec t = rec;
    t.hour = int16_t(t.hour + 9);
    return records::dt2jd(t, nullptr);
}

void clrdtaxis(const plotscale* frame)
{
    const pc98::rect& r = frame->r;
    // The strip holds two text rows of 16 pixels, the context line from y0 - 40 and the labels
    // from y0 - 24. Ticks have the eight rows below it.
    clear(r.x0 - 24, r.x1 + 24, r.y0 - 40, r.y0 - 9);
    clear(r.x0, r.x1, r.y0 - 8, r.y0 - 1);
}

void dtaxis(const plotscale* frame)
{
    const pc98::rect& r = frame->r;
    clrdtaxis(frame);
    double right = jdright(frame);

    dtrec rec;
    records::jd2dt(frame->jd0, &rec);
    // The axis runs nine hours behind the fields jd2dt returns, so this shift and the one in caljd
    // must stay equal and opposite.
    rec.hour = int16_t(rec.hour - 9);
    // Kept because the second pass has to start again from the left edge.
    dtrec left = rec;

    int unit;
    int step = dtstep(frame, &unit);
    records::dtceil(rec, unit, step);
    dtrec context = rec;
    int highest = 0;
    for (;;) {
        double jd = caljd(rec);
        // The negated test also ends the loop on NaN, and a date of zero or less stops it too.
        if (!(jd < right && jd > 0)) break;
        int16_t x = jdtox(frame, jd);
        line(x, r.y0 - 1, x, r.y0 - 6);
        int level = dtlabel(x, int16_t(r.y0 - 24), rec, unit);
        // The strict comparison keeps the first tick of the coarsest level. With hour labels
        // running over midnight, the context comes from the midnight tick.
        if (level > highest) {
            highest = level;
            context = rec;
        }
        dtadd(rec, unit, step);
        if (rec.year > 2099) break;
    }
    // Written after the loop, because the coarsest level is not known until the ticks have been
    // walked.
    dtcontext(r.x0, int16_t(r.y0 - 40), context, highest);

    rec = left;
    // dtminor may change the unit it is given, so it works on a copy. Minor ticks that meet a
    // labelled one are shorter and leave it unchanged.
    int munit = unit;
    int mstep = dtminor(&munit, step);
    records::dtceil(rec, munit, mstep);
    for (;;) {
        double jd = caljd(rec);
        if (!(jd < right && jd > 0)) break;
        int16_t x = jdtox(frame, jd);
        line(x, r.y0 - 1, x, r.y0 - 3);
        dtadd(rec, munit, mstep);
        if (rec.year > 2099) break;
    }
}

}  // namespace plot
