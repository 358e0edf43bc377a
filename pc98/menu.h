// Mouse menus: rows of framed buttons, hit-tested by the click position.
#pragma once
#include <cstdint>

#include "pc98/graph.h"
#include "pc98/mouse.h"

namespace pc98 {

// One button: its rectangle (x0 <= x1, y0 <= y1, edges included), the code a hit returns and
// the label, an ASCII text drawn inside.
struct menuitem {
    int16_t x0, x1, y0, y1;
    int16_t code;
    const char* label;
};

// A bar of count buttons; it owns neither the items nor their labels.
struct menubar {
    int16_t count;
    const menuitem* items;
};

// The button's frame in colour 3 and its label in the 8 x 8 font at (x0 + 2, y0 + 2) in the
// colour. The label is not fitted to the frame; the pointer is not hidden here.
void drawbtn(const menuitem& item, int16_t colour);
// drawbtn of every item in order.
void drawmenu(const menubar& bar, int16_t colour);
// -1 when (x, y) lies in r, edges included (signed comparisons), otherwise 0.
int16_t inrect(int16_t x, int16_t y, rect r);
// The code of the first item holding (x, y), after flashing its frame white (pointer hidden
// for the flash); -1, with nothing drawn, when none does.
int16_t hitmenu(pcstate& pc, int16_t x, int16_t y, const menubar& bar);
// (msmove, which moves the pointer, is in pc98/mouse.h.)

// A busy wait of n counts; returns at once when n <= 0.
void waitloop(int32_t n);

}  // namespace pc98
