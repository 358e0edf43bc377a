// The graphics screen: 640 x 400 pixels in eight colours, held in three bit planes.
//
// Coordinates are signed 16-bit: x from 0 (left) to 639, y from 0 (top) to 399. Any value may
// be passed; each routine drops or clips what falls off the screen and reports nothing.
// A colour is a number whose bit 0 selects the blue plane, bit 1 the red plane and bit 2 the
// green plane (0 black, 1 blue, 2 red, 3 magenta, 4 green, 5 cyan, 6 yellow, 7 white); only
// those three bits of a colour argument count. Every pixel written takes exactly its colour:
// each plane bit is set or cleared, never ORed.
//
// Plane memory (platform/vram.h): a plane is 32768 bytes, pixel (x, y) is byte 80 * y + x / 8,
// bit 7 - x % 8; the 400 shown rows fill the first 32000 bytes, the last 768 are never shown.
// The primitives never hide the mouse pointer; callers bracket them with msoff and mson.
#pragma once
#include <cstdint>

namespace pc98 {

// A screen rectangle; both edges belong to it. Some routines accept the corners in any order.
struct rect {
    int16_t x0, x1, y0, y1;
};

// Puts the screen into 640 x 400 graphics with the eight-colour palette: grmode(3, 0, 0).
void grinit();
// Graphics mode set-up through the CRT BIOS: mode (area 1, 2, 3 -> 40h, 80h, C0h; +20h when
// opt1 is 1, +10h when opt2 is 1), display on, the palette table, then the palette ports.
void grmode(int16_t area, int16_t opt1, int16_t opt2);

// Erases all 32768 bytes of each plane (the unshown ones included) to colour 0.
void gcls();
// Sets one pixel to the colour; nothing happens off the screen.
void gpset(int16_t x, int16_t y, int16_t colour);
// The colour 0 to 7 of one pixel, or -1 off the screen.
int16_t gpoint(int16_t x, int16_t y);

// A solid line, both ends included, clipped to the screen (glinec with the pattern "0"+colour).
void gline(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
// A line in a colour pattern (one character a pixel by its low three bits, repeating),
// clipped to the screen by outcodes; a line that misses the screen draws nothing.
void glinec(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* pattern);
// The same without clipping: Bresenham from the end with the smaller x + y (of equal sums the
// one with the larger x), a diagonal step only when the error is positive; pixels via gpset.
void glinep(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* pattern);
// The clipping code of a point: 1 x < 0, 2 x > 639, 4 y < 0, 8 y > 399, ORed; 0 on the screen.
int16_t outcode(int16_t x, int16_t y);

// Erases the rectangle with the corners (xa, ya) and (xb, yb), in any order and clipped to
// the screen, to colour 0; the other pixels of its edge bytes keep their colours.
void gclrrect(int16_t xa, int16_t ya, int16_t xb, int16_t yb);
// gclrrect(r.x0, r.y0, r.x1, r.y1).
void gclrbox(rect r);
// The outline of r in one colour: four clipped solid lines (top, left, bottom, right).
void gframe(rect r, int16_t colour);

// gscroll of r when x1 - x0 >= 16 and |dx| <= x1 - x0; otherwise nothing.
void scrollbox(rect r, int16_t dx, int16_t dy);
// Moves the contents of a box, in whole bytes, sideways by |dx| / 8 byte columns (dx > 0 to
// the right) and then by dy rows (dy > 0 down), erasing to colour 0 what is uncovered. The
// box is clipped to the screen; a shift as large as the box or larger erases the whole box.
void gscroll(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t dx, int16_t dy);

}  // namespace pc98
