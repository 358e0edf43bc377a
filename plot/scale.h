// Plot scales and axes of a light curve.
//
// A light curve is drawn in a frame: the plot window with two linear scales, Julian Date to x
// and magnitude to y (brighter magnitudes higher on the screen). Around the frame go three
// axes, all in colour 7 with labels in the 8 x 16 font: magnitudes on the left and right edges
// (labelled on the left), Julian Dates below and calendar dates and times in UT above, with
// the coarser calendar fields written once as a context label at the top left. Each axis
// clears its own strips first. Tick steps fall on 1, 2 or 5 times a power of ten, or on a
// calendar unit from a table of 23 ranges.
//
// Calendar records on the axis are dtrec with a UT hour 0 to 23: 9 is subtracted from the
// hour that jd2dt gives and added again for every conversion back (caljd).
#pragma once
#include <cstdint>

#include "pc98/graph.h"
#include "records/dates.h"

namespace plot {

// The frame of one plot.
struct plotscale {
    pc98::rect r;   // the plot window in screen pixels
    double jd0;     // Julian Date at x0
    double xscale;  // pixels per day
    double mag0;    // magnitude at y0 (the top edge)
    double yscale;  // pixels per magnitude
    pc98::rect r2;  // copy of r; its x0 and x1 give the date span that is drawn and counted
};

// Left and right Julian Date, top and bottom magnitude.
struct plotrange {
    double jd0, jd1, mag0, mag1;
};

// Builds the frame: 0, or -1 (frame unchanged) when a Julian Date is 0 or less, a magnitude
// -100 or less, or the two Julian Dates are equal. Equal magnitudes, which no scale can span,
// are widened by half a magnitude either way.
int mkscale(plotscale* frame, const plotrange* range, pc98::rect window);

// floor((jd - jd0) * xscale + x0 + 0.5), kept within 16 bits.
int16_t jdtox(const plotscale* frame, double jd);
// (x - x0) / xscale + jd0.
double xtojd(const plotscale* frame, int16_t x);
// floor((mag - mag0) * yscale + y0 + 0.5), kept within 16 bits.
int16_t magtoy(const plotscale* frame, double mag);
// The magnitude at y1 and the Julian Date at x1.
double magbottom(const plotscale* frame);
double jdright(const plotscale* frame);

// Splits x into m * 10^e with 1 <= |m| < 10 and returns m; 0 (e = 0) for x = 0.
double decomp10(double x, int* e);

// The major step of the Julian Date axis in days: 0.2, 0.5 or 1 times a power of ten, so
// that 600 pixels hold 4 to 10 steps.
double jdstep(const plotscale* frame);
// Julian Date ticks and labels below the frame, then the minor ticks.
void jdaxis(const plotscale* frame);
// The label of one tick: the last five integer digits of a whole Julian Date at x - 20, else
// the point and three decimals at x - 16.
void jdlabel(int16_t x, int16_t y, double jd);

// Magnitude ticks on both edges, labelled on the left.
void magaxis(const plotscale* frame);
// One tick at t tenths of a magnitude: "%3d" of whole magnitudes for length 5, else "%4.1f".
void magtick(const plotscale* frame, int t, int length, int labelled);

// Calendar ticks above the frame with their labels and the context label, then minor ticks.
void dtaxis(const plotscale* frame);
// The major calendar step count, its unit (DTSECOND .. DTYEAR) written to *unit.
int dtstep(const plotscale* frame, int* unit);
// The minor step count for a major unit and step; *unit may become finer. A unit outside
// 0 to 5 is left as it is with the step unchanged.
int dtminor(int* unit, int step);
// Advances a record by n of the unit; any other unit leaves it unchanged.
void dtadd(records::dtrec& rec, int unit, int n);
// Draws the label of a tick at (x - offset, y) and returns its level 0 (second) to 5 (year).
int dtlabel(int16_t x, int16_t y, const records::dtrec& rec, int unit);
// The context text of a record at a label level: the fields coarser than it.
void dtctext(char* out, const records::dtrec& rec, int level);
// Draws dtctext at (x, y).
void dtcontext(int16_t x, int16_t y, const records::dtrec& rec, int level);
// The Julian Date of a record with a UT hour.
double caljd(const records::dtrec& rec);

// Clear the strips of one axis.
void clrjdaxis(const plotscale* frame);
void clrdtaxis(const plotscale* frame);
void clrmagaxis(const plotscale* frame);

}  // namespace plot
