// pgfile's console: the questions in English, one plot of the points in memory, the hard copy
// with the period range on the printer.
#pragma once
#include <cstdint>

#include "analysis/pgcore.h"
#include "pc98/graph.h"
#include "pc98/pcstate.h"

namespace analysis {

// The plot frame of pgfile: x 40 to 600, y 20 to 380; its width and height scale the plot.
constexpr pc98::rect pfframe = {40, 600, 20, 380};
constexpr int PFWIDTH = pfframe.x1 - pfframe.x0;   // 560
constexpr int PFHEIGHT = pfframe.y1 - pfframe.y0;  // 360

// Writes question and "(Y/N)", reads keys without echo until one is Y or N in either case,
// writes it in upper case and a newline, and answers it. At the end of the input (no key
// will ever come) the answer is 'N'.
char askyn(const char* question);
// Writes the prompt and reads one floating-point number from standard input into v: 1 read;
// 0 not a number (the rest of that input line is dropped, v unchanged); -1 end of input.
int asknum(const char* prompt, double* v);
// One plot of the points of pg with its questions; 'Y' when another one is to follow.
char pground(const pgstate& pg, pc98::pcstate& pc);

}  // namespace analysis
