// The PC-98 library's run state: one record per program, made by its main for the whole run and
// passed first to the mouse, menu and hard-copy routines. A fresh record is the state of a fresh
// program, so a test makes one of its own.
//
// One record for the library rather than one per module: the hard copy and a menu's flash hide
// the pointer around their work, so they need the mouse's state as well as their own; a program
// has one pointer and one hard-copy device, and its callers pass one record down.
#pragma once
#include <cstdint>

namespace pc98 {

// A pointer shape. As loaded, bytes 32 to 63 of the pattern hold the picture, 16 rows of two
// bytes, the left byte first, bit 7 the leftmost pixel; prepared for the driver, bytes 0 to 31
// hold the rows as little-endian words (bit 15 the leftmost pixel) and bytes 32 to 63 are 0.
struct shapeentry {
    uint8_t pattern[64];
    int16_t hotx, hoty;
};

// A cross-hair marker slot and the pixels saved under its cross.
struct marker {
    int16_t inuse;
    int16_t x, y;
    int8_t saved[10];  // horizontal five left to right, then vertical five top to bottom
};

// The mouse: what the driver answered, the pointer's show counter and shape, the markers.
struct mousestate {
    mousestate();           // the shape table loaded from the built-in pictures, not prepared
    int16_t present = 0;    // -1 when a driver answered the reset
    int16_t counter = 0;    // the pointer is meant to be visible while above 0
    int16_t current = -1;   // the shape last given to the driver, -1 while none has been
    int16_t prepared = 0;   // 1 once the table is in the driver's form
    shapeentry table[8];    // the eight shapes, 0 the normal pointer, 2 while picking
    marker marks[10] = {};  // all free
};

// The library's run state.
struct pcstate {
    mousestate mouse;
    // The hard-copy device, tested at the first copy of the run: -1 not yet, 0 none, 1 present.
    int16_t hcdevice = -1;
};

}  // namespace pc98
