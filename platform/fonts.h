// Font tables, made at build time from the installed bitmap fonts (see platform/fonts/).
#pragma once
#include <cstdint>

namespace platform {

// 8 x 16 glyphs of the codes 0..127 (JIS X 0201 Roman: 5Ch is the yen sign), 16 bytes each,
// top row first, bit 7 the leftmost pixel.
extern const uint8_t font8x16[128][16];
// 8 x 8 glyphs of the codes 0..127 with the same rules; 60h and the space are blank.
extern const uint8_t font8x8[128][8];
// The 16 x 16 pattern of a JIS X 0208 code (row byte high, cell byte low): 16 rows of two
// bytes, the left byte first. false, and a blank pattern, for a code the table does not hold.
bool kanjiglyph(uint16_t jis, uint8_t out[32]);

}  // namespace platform
