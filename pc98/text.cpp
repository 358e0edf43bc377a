#include "pc98/text.h"

#include "pc98/graph.h"
#include "platform/crtbios.h"
#include "platform/fonts.h"
#include "platform/vram.h"

using platform::plane;

namespace pc98 {

namespace {

// One glyph of a built-in font, a row at a time: the row byte shifted into a 16-pixel window
// at byte column x / 8, so that bit 7 falls on pixel x. Only the pixels under set bits change.
void drawglyph(const uint8_t* rows, int nrows, int16_t x, int16_t y, int16_t colour)
{
    if (uint16_t(x) > 631 || uint16_t(y) > 391) return;
    int shift = x % 8;
    for (int r = 0; r < nrows; r++) {
        // Rows past 399 land in the unshown bytes of the planes (at most row 406, byte 32559).
        int off = (y + r) * 80 + x / 8;
        unsigned w = unsigned(rows[r]) << 8 >> shift;
        uint8_t hi = uint8_t(w >> 8), lo = uint8_t(w & 0xFF);
        for (int p = 0; p < 3; p++) {
            uint8_t* b = plane(p) + off;
            if (colour & (1 << p)) {
                b[0] |= hi;
                b[1] |= lo;
            } else {
                b[0] &= uint8_t(~hi);
                b[1] &= uint8_t(~lo);
            }
        }
    }
}

template <typename F>
void eachchar(const char* s, int16_t x, F put)
{
    for (int i = 0; s[i]; i++) {
        int px = x + 8 * i;
        if (px > 631) break;  // this and every later character lie beyond the bound
        put(int16_t(px), static_cast<unsigned char>(s[i]));
    }
}

}  // namespace

void gputc(int16_t x, int16_t y, int16_t code, int16_t colour)
{
    if (code < 0 || code > 127) return;
    drawglyph(platform::font8x16[code], 16, x, y, colour);
}

void gputcs(int16_t x, int16_t y, int16_t code, int16_t colour)
{
    if (code < 0 || code > 127) return;
    drawglyph(platform::font8x8[code], 8, x, y, colour);
}

void gputs(const char* s, int16_t x, int16_t y, int16_t colour)
{
    eachchar(s, x, [&](int16_t px, int c) { gputc(px, y, int16_t(c), colour); });
}

void gputss(const char* s, int16_t x, int16_t y, int16_t colour)
{
    eachchar(s, x, [&](int16_t px, int c) { gputcs(px, y, int16_t(c), colour); });
}

void gputks(const char* s, int16_t x, int16_t y, int16_t colour)
{
    int px = x;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p;) {
        if (px > 32767) return;
        if (*p < 0x80) {
            gputc(int16_t(px), y, int16_t(*p), colour);
            px += 8;
            p++;
        } else {
            if (p[1] == 0) return;  // a lone lead byte before the NUL: nothing drawn
            gputk(sjis2jis(p[0], p[1]), int16_t(px), y, colour);
            px += 16;
            p += 2;
        }
    }
}

void gputk(uint16_t jis, int16_t x, int16_t y, int16_t colour)
{
    uint8_t buf[34];
    romfont(jis, buf);
    for (int r = 0; r < 16; r++) {
        int row = y + r;
        if (row > 32767) return;
        gputbits(x, int16_t(row), buf[2 + 2 * r], colour);
        if (x + 8 <= 32767) gputbits(int16_t(x + 8), int16_t(row), buf[3 + 2 * r], colour);
    }
}

void gputbits(int16_t x, int16_t y, uint8_t bits, int16_t colour)
{
    for (int bit = 7; bit >= 0; bit--) {
        int px = x + (7 - bit);
        if ((bits >> bit & 1) && px <= 32767) gpset(int16_t(px), y, colour);
    }
}

void romfont(uint16_t jis, uint8_t* buffer) { platform::crtbios().readfont(jis, buffer); }

uint16_t sjis2jis(uint8_t b1, uint8_t b2)
{
    int row = b1 <= 0x9F ? (b1 - 0x71) * 2 + 1 : (b1 - 0xB1) * 2 + 1;
    int cell;
    if (b2 > 0x9E) {
        row += 1;
        cell = b2 - 0x7E;
    } else {
        cell = b2 > 0x7E ? b2 - 0x20 : b2 - 0x1F;
    }
    return uint16_t(row * 256 + cell);
}

}  // namespace pc98
