// The mouse: the driver (INT 33h, PC-98 convention, platform/mousedrv.h), the pointer's show
// counter and shapes, cross-hair markers in the planes, and picking a rectangle by two clicks.
//
// Every routine with state takes the program's pcstate first (pc98/pcstate.h): the presence
// flag, the show counter, the current shape, the shape table and the markers live there for the
// whole run. The pointer is never drawn into the planes, but every drawing where it may stand is
// still bracketed by msoff and mson, which nest.
#pragma once
#include <cstdint>

#include "pc98/graph.h"
#include "pc98/pcstate.h"

namespace pc98 {

// The pointer position in screen pixels and the buttons, each 1 while pressed.
struct msstate {
    int16_t x, y, left, right;
};

// Resets the driver (function 0, which also hides the pointer) and records whether one is
// present, then function 13h with BX = 1. Returns -1 whatever the outcome.
int16_t msinit(pcstate& pc);
// The presence flag: -1 when a driver is present.
int16_t msflag(const pcstate& pc);
// Shows the pointer: gives the current shape again when the counter was 0, counts up, and
// calls the driver's show while the counter is above 0.
void mson(pcstate& pc);
// Hides the pointer: counts down; at 0 or below hides it (by a reset when a driver is
// present, else by function 2).
void msoff(pcstate& pc);
// 1 while the show counter is above 0, else 0.
int16_t msshown(const pcstate& pc);
// Fills st with the position and, when a driver is present, the buttons (else the button
// fields keep what the caller had in them).
void msstat(const pcstate& pc, msstate* st);

// Gives shape 0 to 7 to the driver (shape 0 while none has been given yet; nothing for the
// current shape while shown, nor for a shape outside 0 to 7) and makes it the current shape.
void setmscur(pcstate& pc, int16_t shape);
// setmscur of the current shape (shape 0 in a fresh program).
void remscur(pcstate& pc);
// Puts the shape table into the driver's form; only the first call changes anything.
void cvmscur(pcstate& pc);

// Draws a cross in colour 7 (five pixels across, five down) with its background saved, and
// returns its slot 0 to 9; -1, and nothing drawn, when all ten are in use.
int16_t newmark(pcstate& pc, int16_t x, int16_t y);
// Moves the marker of a slot in use: restores the old background, saves and draws anew.
void setmark(pcstate& pc, int16_t slot, int16_t x, int16_t y);
// Frees the slot and restores what lay under its cross; nothing for a free or invalid slot.
void delmark(pcstate& pc, int16_t slot);
// Moves a marker n pixels in a numeric-keypad direction (y grows downwards), clamped to the
// screen.
void mvmark(pcstate& pc, int16_t slot, int16_t direction, int16_t n);
// The position of a marker in use; the outputs are left alone otherwise.
void getmark(const pcstate& pc, int16_t slot, int16_t* x, int16_t* y);

// Fills r with two clicked corners: the right button sets (x0, y0), the left one (x1, y1),
// as clicked and not ordered. Expects the pointer shown and leaves the counter as it found it.
// Without a driver it returns at once with all four fields 0, and so it does once no mouse
// input can come any more (platform::mouseended).
void mousewin(pcstate& pc, rect* r);

// Moves the mouse pointer to (x, y) through the driver (function 4), inside msoff / mson.
void msmove(pcstate& pc, int16_t x, int16_t y);

}  // namespace pc98
