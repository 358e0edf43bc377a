/*
 * Draws on a 640 by 400 screen held as three bit planes, one bit of a pixel's colour in each. A
 * line passes from gline to glinec, which clips it, and on to glinep, which sets its pixels
 * through gpset. Clearing and scrolling skip that path and change whole bytes of the planes, with
 * masks at the edges where gclrrect needs them. The planes are the state these functions share, so
 * each call works on what earlier ones left there.
 */
#include "pc98/graph.h"

#include <cstring>

#include "platform/crtbios.h"
#include "platform/vram.h"

using platform::plane;

namespace pc98 {

namespace {

constexpr int ROWBYTES = 80;

// Sets or clears the masked bits of byte off in each plane by the colour's plane bits.
inline void putmasked(int off, uint8_t mask, int colour)
{
    // Colour 5 sets the bit in planes 0 and 2 and clears it in plane 1; the clearing is what lets
    // a new colour replace the old one instead of mixing with it.
    for (int p = 0; p < 3; p++) {
        uint8_t* b = plane(p) + off;
        if (colour & (1 << p))
            *b |= mask;
        else
            *b &= uint8_t(~mask);
    }
}

}  // namespace

void grmode(int16_t area, int16_t opt1, int16_t opt2)
{
    platform::CrtBios& bios = platform::crtbios();
    // An area outside 1 to 3 leaves the top two bits zero. Area 3 with opt2 at 1 gives 0xC0 + 0x10
    // = 0xD0.
    uint8_t ch = area == 1 ? 0x40 : area == 2 ? 0x80 : area == 3 ? 0xC0 : 0;
    if (opt1 == 1) ch += 0x20;
    if (opt2 == 1) ch += 0x10;
    bios.setmode(ch);
    bios.displayon();
    static const uint8_t table[8] = {0, 0, 0, 0, 0x67, 0x45, 0x23, 0x01};
    bios.setpalette(table);
    bios.outport(0xA8, 0x0037);
    bios.outport(0xAA, 0x0015);
    bios.outport(0xAC, 0x0026);
    bios.outport(0xAE, 0x0004);
}

void grinit() { grmode(3, 0, 0); }

void gcls()
{
    for (int p = 0; p < 3; p++) std::memset(plane(p), 0, platform::PLANESIZE);
}

void gpset(int16_t x, int16_t y, int16_t colour)
{
    // As unsigned values negative coordinates become 32768 or more, so one comparison per axis
    // rejects both sides.
    if (uint16_t(x) > 639 || uint16_t(y) > 399) return;
    // The leftmost pixel of a byte is its top bit: x 10, y 2 is byte 2 * 80 + 1 = 161 with mask
    // 0x80 >> 2 = 0x20.
    putmasked(y * ROWBYTES + x / 8, uint8_t(0x80 >> (x % 8)), colour);
}

int16_t gpoint(int16_t x, int16_t y)
{
    if (uint16_t(x) > 639 || uint16_t(y) > 399) return -1;
    int off = y * ROWBYTES + x / 8;
    int bit = 7 - x % 8;
    // The weights 4, 2 and 1 must agree with the plane order in putmasked, or a colour would not
    // read back as it was set.
    return int16_t(((plane(platform::GREEN)[off] >> bit) & 1) * 4 +
                   ((plane(platform::RED)[off] >> bit) & 1) * 2 +
                   ((plane(platform::BLUE)[off] >> bit) & 1));
}

int16_t outcode(int16_t x, int16_t y)
{
    // Each bit stands for one edge that the point lies beyond: (-5, 450) gives 1 + 8 = 9, and 0
    // means on the screen.
    int16_t c = 0;
    if (x < 0) c |= 1;
    if (x > 639) c |= 2;
    if (y < 0) c |= 4;
    if (y > 399) c |= 8;
    return c;
}

void gline(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour)
{
    // The colour becomes a one-digit pattern; glinep takes the low three bits of the character, so
    // '5' (0x35) is 5 again.
    char pattern[2] = {char('0' + (colour & 7)), 0};
    glinec(x1, y1, x2, y2, pattern);
}

void glinec(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* pattern)
{
    int16_t c1 = outcode(x1, y1), c2 = outcode(x2, y2);
    for (;;) {
        if ((c1 | c2) == 0) {
            glinep(x1, y1, x2, y2, pattern);
            return;
        }
        // A shared bit puts both ends beyond the same edge, so no part of the line can show.
        if (c1 & c2) return;
        // The swap makes point 2 the one outside, so the steps below move just that end. Turning
        // the line round is harmless, as glinep picks its own direction.
        if (c2 == 0) {
            int16_t t = x1;
            x1 = x2;
            x2 = t;
            t = y1;
            y1 = y2;
            y2 = t;
            t = c1;
            c1 = c2;
            c2 = t;
        }
        // Products at 64 bits (two 16-bit spans can pass 2^31), quotients truncated toward
        // zero, results 16-bit coordinates (they lie between the two end points).
        if (c2 & 1) {
            // Point 1 is not beyond this edge, or the test above would have returned, so x1 - x2
            // is not zero. From (10, 20) to (-10, 0) the end moves to y 0 + 20 * 10 / 20 = 10 at x
            // 0.
            y2 = int16_t(y2 + int64_t(y1 - y2) * (0 - x2) / (x1 - x2));
            x2 = 0;
        } else if (c2 & 2) {
            y2 = int16_t(y2 + int64_t(y1 - y2) * (639 - x2) / (x1 - x2));
            x2 = 639;
        } else if (c2 & 4) {
            x2 = int16_t(x2 + int64_t(x1 - x2) * (0 - y2) / (y1 - y2));
            y2 = 0;
        } else {
            x2 = int16_t(x2 + int64_t(x1 - x2) * (399 - y2) / (y1 - y2));
            y2 = 399;
        }
        // The moved end can still lie above or below the screen, so its code is taken again and
        // the loop goes on.
        c2 = outcode(x2, y2);
    }
}

void glinep(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* pattern)
{
    if (!pattern || !*pattern) return;
    // Both argument orders give the same pixels and the same pattern phase.
    int s = (x2 - x1) + (y2 - y1);
    // After this the longer axis runs upward, as the loops below need. On a falling diagonal such
    // as (0, 5) to (5, 0) the sum is 0, and the swap makes y the rising one.
    if (s < 0 || (s == 0 && x2 > x1)) {
        int16_t t = x1;
        x1 = x2;
        x2 = t;
        t = y1;
        y1 = y2;
        y2 = t;
    }
    const char* p = pattern;
    auto plot = [&](int x, int y) {
        gpset(int16_t(x), int16_t(y), int16_t(*p & 7));
        // The pattern advances once per pixel and starts over at its NUL: "12" alternates colours
        // 1 and 2.
        if (!*++p) p = pattern;
    };
    int x = x1, y = y1;
    plot(x, y);
    int dx = x2 > x1 ? x2 - x1 : x1 - x2;
    int dy = y2 > y1 ? y2 - y1 : y1 - y2;
    if (dx > dy) {
        int sy = y2 > y1 ? 1 : -1;
        // The sign of e tells when to take a side step, without fractions. From (0, 0) to (4, 2)
        // it starts at 0 and the rows are 0, 0, 1, 1, 2.
        int e = 2 * dy - dx;
        for (x = x1 + 1; x <= x2; x++) {
            if (e > 0) {
                y += sy;
                e += 2 * dy - 2 * dx;
            } else {
                e += 2 * dy;
            }
            plot(x, y);
        }
    } else {
        // Exact diagonals and single points come here too; a single point is already plotted and
        // the loop does not run.
        int sx = x2 > x1 ? 1 : -1;
        int e = 2 * dx - dy;
        for (y = y1 + 1; y <= y2; y++) {
            if (e > 0) {
                x += sx;
                e += 2 * dx - 2 * dy;
            } else {
                e += 2 * dx;
            }
            plot(x, y);
        }
    }
}

void gclrrect(int16_t xa, int16_t ya, int16_t xb, int16_t yb)
{
    int left = xa, right = xb, top = ya, bottom = yb;
    if (left > right) {
        left = xb;
        right = xa;
    }
    if (top > bottom) {
        top = yb;
        bottom = ya;
    }
    if (left < 0) left = 0;
    if (right > 639) right = 639;
    if (top < 0) top = 0;
    if (bottom > 399) bottom = 399;
    // A rectangle wholly off the screen comes out of the clipping with its edges crossed.
    if (left > right || top > bottom) return;
    int L = left / 8, R = right / 8;
    // The masks keep the bits outside the rectangle.
    uint8_t lmask = uint8_t((0xFF << (8 - left % 8)) & 0xFF);
    // With left 10 and right 20, lmask is 0xC0 and keeps pixels 8 and 9, while rmask is 0xFF >> 5
    // = 0x07 and keeps 21 to 23.
    uint8_t rmask = uint8_t(0xFF >> (right % 8 + 1));
    // When both edges share a byte, one mask must keep both sides: left 10 and right 12 give 0xC0
    // | 0x07 = 0xC7.
    if (L == R) lmask |= rmask;
    for (int y = top; y <= bottom; y++) {
        for (int p = 0; p < 3; p++) {
            uint8_t* row = plane(p) + y * ROWBYTES;
            row[L] &= lmask;
            if (R != L) {
                row[R] &= rmask;
                if (R - L > 1) std::memset(row + L + 1, 0, size_t(R - L - 1));
            }
        }
    }
}

void gclrbox(rect r) { gclrrect(r.x0, r.y0, r.x1, r.y1); }

void gframe(rect r, int16_t colour)
{
    gline(r.x0, r.y0, r.x1, r.y0, colour);
    gline(r.x0, r.y0, r.x0, r.y1, colour);
    gline(r.x1, r.y1, r.x0, r.y1, colour);
    gline(r.x1, r.y1, r.x1, r.y0, colour);
}

void scrollbox(rect r, int16_t dx, int16_t dy)
{
    int w = r.x1 - r.x0;
    // The width test also drops boxes with crossed sides. dy needs no test, since gscroll limits
    // it to the height.
    if (w < 16 || dx < -w || dx > w) return;
    gscroll(r.x0, r.y0, r.x1, r.y1, dx, dy);
}

void gscroll(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t dx, int16_t dy)
{
    // The box is clipped to the screen first, so nothing outside the planes is touched.
    int left = x0 < 0 ? 0 : x0, right = x1 > 639 ? 639 : x1;
    int top = y0 < 0 ? 0 : y0, bottom = y1 > 399 ? 399 : y1;
    // The move works on whole bytes: left 10 and right 30 give columns 1 and 2, that is pixels 8
    // to 23.
    int cl = left / 8, cr = (right + 1) / 8;  // byte columns cl .. cr - 1
    if (cl >= cr || top > bottom) return;
    int width = cr - cl, height = bottom - top + 1;
    // Sideways steps are rounded down to 8 pixels: dx 12 moves by 8, and dx 7 by nothing.
    int sb = (dx < 0 ? -dx : dx) / 8;
    if (sb > 0) {
        for (int y = top; y <= bottom; y++) {
            for (int p = 0; p < 3; p++) {
                uint8_t* row = plane(p) + y * ROWBYTES + cl;
                if (sb >= width) {
                    std::memset(row, 0, size_t(width));
                } else if (dx > 0) {
                    // Source and target overlap within the row, so this has to be memmove.
                    std::memmove(row + sb, row, size_t(width - sb));
                    std::memset(row, 0, size_t(sb));
                } else {
                    std::memmove(row, row + sb, size_t(width - sb));
                    std::memset(row + width - sb, 0, size_t(sb));
                }
            }
        }
    }
    int n = dy < 0 ? -dy : dy;
    if (n == 0) return;
    // A move past the full height then just clears the box, and the row loops stay inside it.
    if (n > height) n = height;
    for (int p = 0; p < 3; p++) {
        uint8_t* pl = plane(p);
        if (dy > 0) {
            // Going down, rows are copied from the bottom up, so each is read before it is
            // overwritten; the upward move runs the other way for the same reason.
            for (int y = bottom; y >= top + n; y--)
                std::memcpy(pl + y * ROWBYTES + cl, pl + (y - n) * ROWBYTES + cl, size_t(width));
            for (int y = top; y < top + n; y++)
                std::memset(pl + y * ROWBYTES + cl, 0, size_t(width));
        } else {
            for (int y = top; y <= bottom - n; y++)
                std::memcpy(pl + y * ROWBYTES + cl, pl + (y + n) * ROWBYTES + cl, size_t(width));
            for (int y = bottom - n + 1; y <= bottom; y++)
                std::memset(pl + y * ROWBYTES + cl, 0, size_t(width));
        }
    }
}

}  // namespace pc98
