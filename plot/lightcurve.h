// One star's light curve: its magnitude span, the frame with its axes and one symbol per
// observation, each in its observer's pattern (from the run's pattern list) or as a red
// fainter-than mark.
#pragma once
#include <cstdint>

#include "db/db.h"
#include "pc98/pcstate.h"
#include "plot/pattern.h"
#include "plot/scale.h"
#include "records/obsrec.h"

namespace plot {

// The summary of one star's records.
struct starsum {
    double jdfirst;  // Julian Date of the first record (jdrange only)
    double jdlast;   // Julian Date of the last record (jdrange only)
    double magmin;   // brightest magnitude (the smallest value)
    double magmax;   // faintest magnitude (the largest value)
    int16_t nobs;    // records counted by magrange
};

// Builds the frame and draws it with its axes and the star's observations: 0, or -1 from
// mkscale with nothing drawn.
int drawlc(patlist* pl, pc98::pcstate& pc, db::dbhandle* h, plotscale* frame,
           const plotrange* range, pc98::rect window, const char* name, int fntflag);
// The brightest and faintest magnitude over all records of the star, read from the key text
// in tenths: 0, or -1 when the star has no record. Nothing counted gives 0.0 to 10.0.
int magrange(db::dbhandle* h, starsum* summary, const char* name);
// Draws the star's observations inside the frame's date span, in date order.
void plotobs(patlist* pl, db::dbhandle* h, const plotscale* frame, const char* name, int fntflag);
// The callback of plotobs's scan and one parsed observation.
void plotobs_cb(patlist* pl, const plotscale* frame, const char* key, int fntflag);
void plotobs1(patlist* pl, const plotscale* frame, const records::obsrec* obs, int fntflag);
// The fainter-than mark: a red V with its tip at (x, y), only on black pixels strictly inside
// the window.
void fainter(pc98::rect window, int16_t x, int16_t y);
// An observer's symbol around (x, y), its cells drawn only strictly inside the window.
void putpattern(pc98::rect window, int16_t x, int16_t y, const patrec* pattern);
// The frame's outline, then the magnitude, Julian Date and calendar axes.
void drawaxes(const plotscale* frame);

// Offered by the module, used by no program.
// Julian Dates of the star's first and last record: 0, or -1.
int jdrange(db::dbhandle* h, starsum* summary, const char* name);
// jdrange, then magrange: 0, or -1 when either fails.
int starrange(db::dbhandle* h, starsum* summary, const char* name);
// Every field -10000.0, nobs 0.
void clrrange(starsum* summary);
// The magnitude of a record line; -10000.0 when it has none.
double recmag(const char* line);

}  // namespace plot
