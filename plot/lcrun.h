// The light-curve plotter's run: its settings from questions or from the command line, the
// choice of the first star, the loop over the stars from a start name to an end name, and the
// output of each plot (a GIF file through capenc, a hard copy on GCP with the legend on the
// printer, or the screen with the legend on the console and a key to step on).
//
// Two programs share it: lcshot (GIF files, a batch mode, the banner) and lcprint (hard
// copies, no batch mode, no banner). Their differences are told by plotopts.build.
#pragma once
#include <cstdint>
#include <string>

#include "db/db.h"
#include "pc98/graph.h"
#include "pc98/pcstate.h"
#include "plot/pattern.h"
#include "plot/scale.h"
#include "plot/starcur.h"
#include "records/sysdb.h"

namespace plot {

// The two programs.
enum lcbuild { LCSHOT = 0, LCPRINT = 1 };

// The screen's plot area: every plot window lies inside it. lcprint's default window fills
// it; lcshot's ends at LCSHOTY1, leaving room for the banner below it.
constexpr pc98::rect PLOTAREA = {39, 600, 40, 370};
constexpr int16_t LCSHOTY1 = 358;
// The smallest window: pickwin refuses a smaller one, and a variable window is never lower.
constexpr int16_t MINWINW = 100;
constexpr int16_t MINWINH = 50;

// The settings of a run.
struct plotopts {
    int build;           // LCSHOT or LCPRINT
    pc98::rect win;      // plot frame
    int16_t fntflag;     // 1: fainter-than observations are counted, drawn and listed
    char star[100];      // start text, later the name of the current star
    char endstar[100];   // last star to draw (byte-wise, inclusive)
    double margin;       // magnitudes added below the faintest and above the brightest value
    int16_t copymode;    // 0 screen; lcshot 1 or 2 GIF; lcprint 1 large, 2 small hard copy
    int16_t waitkey;     // screen mode: wait for a key after each plot
    int16_t perpage;     // lcprint: graphs per printer page before a form feed (0: never)
    int16_t minobs;      // least number of observations in the date range
    int16_t varwin;      // 1: the frame's height follows the star's magnitude span
    int16_t dpm;         // pixels per magnitude of the variable frame
    std::string gifdir;  // directory of the GIF files (lcshot batch mode)
};

// The state of one run, owned by the program's main.
struct lcrun {
    plotopts o;
    plotrange range;  // jd0 and jd1 asked for the run; mag0 and mag1 of the current star
    char datelo[15];  // 14-digit date strings of jd0 and jd1, the key bounds of countobs
    char datehi[15];
    int dir;                     // 1 next star, -1 previous star
    int graphs;                  // lcprint: hard copies since the last form feed
    patlist pats;                // the observer patterns and the legend's counts
    starcur stars;               // the current star and its neighbours
    records::vartypedb vartype;  // the types of the titles
    pc98::pcstate pc;            // the mouse and the hard-copy device
};

// The defaults of a run of the program.
void defopts(lcrun* run, int build);
// Asks the questions on standard output, each answer a line of standard input: 0, or -1 after
// "illegal value" for dates out of range, out of order or less than 0.005 days apart.
int askparam(lcrun* run);
// lcshot's batch mode from "directory startymd endymd num_thres [startname]" (argv[1] on):
// 0, or -1 after "illegal value".
int batchparam(lcrun* run, int argc, char** argv);
// Picks the plot window with two mouse clicks, ordered and clamped to the screen's plot area;
// a window under 100 x 50 pixels is refused with "too small window, ignored".
void pickwin(lcrun* run);

// The number of observations of the star between the two key bounds that the plot would
// show: keys after "name datelo" and before "name datehi \x7f" that parse and have no mark E,
// fainter-than ones only with fntflag 1.
int countobs(db::dbhandle* h, const char* name, int fntflag, const char* datelo,
             const char* datehi);
// 1 when something exists under the path (readable or not, a dangling link too), else 0.
int fexist(const char* path);
// Makes the name part of a GIF path safe and DOS-like: every '+', '\', '/' and ':' becomes
// '#', so the file stays in its directory.
void plus2sharp(char* name);
// The GIF path of a star: gifdir and '\' when gifdir is not empty, the first 8 characters of
// the name through plus2sharp, and ".GIF".
std::string gifpath(const std::string& gifdir, const char* star);
// Turns every '#' of the name part of the path back into '+' and renames the file so,
// printing the rename command first. No program calls it.
void renplus(const char* path);

// Makes the first star current (the database's first, or the first after the start text):
// 0 with its name in run->o.star, or -1 when there is none.
int firstplot(db::dbhandle* h, lcrun* run);
// The loop over the stars from the current one; returns at its end, after ESC or at the end
// of the keys.
void starloop(db::dbhandle* h, lcrun* run);
// Screen mode's key wait: 1 (space, up, right) or -1 (left, down) for the direction, 0 for ESC
// (also at the end of the keys).
int keywait();
// The end of a run: the database closed, the console and the planes cleared.
void lcend(db::dbhandle* h);

}  // namespace plot
