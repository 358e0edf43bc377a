// pgram's screen: the menu bar, loading one star from the observation database, the period
// questions, drawing the periodogram with its peak, the rescale, the zoom and the readout of
// the period under the pointer. Japanese texts are written as Shift-JIS bytes.
#pragma once
#include <cstdint>
#include <string>

#include "analysis/pgcore.h"
#include "pc98/graph.h"
#include "pc98/menu.h"
#include "pc98/pcstate.h"

namespace db {
struct dbhandle;
}  // namespace db

namespace analysis {

// The six buttons: Star 1, Range 2, Large 3, Copy 4, Save 5, Quit 99.
extern const pc98::menubar pgmenu;
// The plot frame: x 40 to 600, y 40 to 380; its width and height scale the periodogram.
constexpr pc98::rect pgframe = {40, 600, 40, 380};
constexpr int PGWIDTH = pgframe.x1 - pgframe.x0;   // 560
constexpr int PGHEIGHT = pgframe.y1 - pgframe.y0;  // 340
// The plot area below the menu bar: cleared before each plot, printed and saved.
constexpr pc98::rect pgarea = {0, 639, 20, 399};

// What the menu loop keeps for the whole run.
struct pgsession {
    double s = 1.0, e = 10.0, t = 0.01;  // period range and step in days
    double sens = 0.0;                   // sensitivity; 0.0 asks for it again
    int plot = -1;                       // 0 while a periodogram is on the screen
    std::string star, start, end;        // as last typed
    int16_t lastx = -1;                  // the column last read out
};

// The menu loop over the points of pg; returns at Quit, and when the window of pc98run was
// closed.
void pgloop(pgstate& pg, pc98::pcstate& pc, db::dbhandle* h);
// Loads one star's points in a date range into pg (empty dates: no bound; the end date's own
// day is not taken) and normalises them: 0, or -1 (refused, no point, or no variation).
int loadstar(pgstate& pg, db::dbhandle* h, const std::string& star, const std::string& start,
             const std::string& end);
// Asks the period range and, while sens is 0.0, the sensitivity (1.0 for an answer that is
// not a number above 0, an empty one too). An answer that is not a number leaves that value
// and the later ones.
void askrange(double& s, double& e, double& t, double& sens);
// Checks the grid and draws the periodogram of the points of pg: 0, or -1 for a refused grid
// (the screen is left as it was).
int drawpgm(const pgstate& pg, pc98::pcstate& pc, double s, double e, double t, double sens);
// The two end periods under the frame.
void drawaxis(pc98::rect frame, double s, double e);
// The period at a screen column (not limited to the frame).
double xtoper(int16_t x, pc98::rect frame, double s, double e);
// The right button at row y: the sensitivity scaled so that a peak at y comes to about 283
// pixels, and the curve drawn again; the result of drawpgm.
int rescale(const pgstate& pg, pc98::pcstate& pc, pgsession& ps, int16_t y);
// Large: a rectangle picked with the mouse gives the new period range; the step keeps the
// number of trial periods. The plot state after it.
int zoom(const pgstate& pg, pc98::pcstate& pc, pgsession& ps);

}  // namespace analysis
