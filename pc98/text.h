// Text and kanji drawn into the graphics planes.
//
// (x, y) is the top left pixel of the first character. Glyphs are drawn with a transparent
// background: only the pixels under set glyph bits change, each to exactly the colour (so a
// string drawn in colour 0 over itself erases it). Two built-in fonts of 128 glyphs: 8 x 16 and
// 8 x 8, the JIS X 0201 Roman set at its codes (5Ch is the yen sign). Shift-JIS characters
// come as 16 x 16 patterns from the font ROM (platform/crtbios.h).
#pragma once
#include <cstdint>

namespace pc98 {

// Draws s in the 8 x 16 font, 8 pixels a character, no wrapping; a character beyond the glyph
// bound is skipped and the next ones are still tried at their own positions.
void gputs(const char* s, int16_t x, int16_t y, int16_t colour);
// The same in the 8 x 8 font.
void gputss(const char* s, int16_t x, int16_t y, int16_t colour);
// ASCII bytes (below 80h) in the 8 x 16 font, 8 pixels each, and two-byte Shift-JIS characters
// (lead byte 80h or more) as 16 x 16 font-ROM characters, 16 pixels each; stops at the NUL,
// also when it stands right after a lead byte (nothing is drawn for that lead byte).
void gputks(const char* s, int16_t x, int16_t y, int16_t colour);

// One glyph of the 8 x 16 font, drawn whole or not at all: nothing when x > 631 or y > 391
// (tested unsigned, so negatives fail too) or for a code outside 0 to 127. Rows below 399 fall
// into the unshown part of the planes.
void gputc(int16_t x, int16_t y, int16_t code, int16_t colour);
// One glyph of the 8 x 8 font, with the same bound.
void gputcs(int16_t x, int16_t y, int16_t code, int16_t colour);
// One 16 x 16 font-ROM character, pixel by pixel through gputbits, so it is clipped at the
// screen's edges.
void gputk(uint16_t jis, int16_t x, int16_t y, int16_t colour);
// The set bits of one byte as a row of pixels, bit 7 at x, each through gpset.
void gputbits(int16_t x, int16_t y, uint8_t bits, int16_t colour);

// Reads the font-ROM pattern of a JIS code into buffer (at least 34 bytes): two size bytes,
// then 16 rows of two bytes, the left byte first, bit 7 leftmost. A code the ROM does not hold
// gives a blank pattern.
void romfont(uint16_t jis, uint8_t* buffer);
// The JIS code (row byte high, cell byte low) of the Shift-JIS character b1 b2.
uint16_t sjis2jis(uint8_t b1, uint8_t b2);

}  // namespace pc98
