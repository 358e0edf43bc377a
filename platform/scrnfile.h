// Screen files NAME.PGM, as pgram's Save writes them (pc98/scrnfile.h): a band of whole screen
// rows in black and white, run-length coded.
//
//   offset  size        field
//   0       2           first row, 0 to 399 (little-endian)
//   2       2           last row, first row to 399
//   4       to the end  the coded image
//
// The image before coding is (last - first + 1) * 80 bytes, row by row, each byte the OR of
// the same byte of the three planes. Coded items, with no terminator, runs going on across
// row ends:
//   literal    b (not 252, 253, 254)        one byte b
//   zero run   252 n                        n bytes 0, n 2 to 255
//   short run  253 b n                      n bytes b, n 1 to 255
//   long run   254 b n-low n-high           n bytes b, n 256 to 32000
//
// The programs write such files and read none; the viewer (pc98view) shows them.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// Decodes a whole screen file held in memory: the two rows and the image, (last - first + 1)
// * 80 bytes, into image (room for 32000 bytes). 0 when the bytes are one: the rows in range
// and items that make exactly the image and end with the file; -1 otherwise (image then
// undefined).
int readscrn(const uint8_t* data, size_t size, uint16_t* first, uint16_t* last, uint8_t* image);

}  // namespace platform
