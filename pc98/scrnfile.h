// Screen files NAME.PGM: a band of whole screen rows in black and white, run-length coded.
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
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace pc98 {

// Writes rows first to last to the file named (a DOS-style path): 0 when written; -1 when the
// rows are out of range (no file), when the file cannot be created ("file open failure - %s\r\n"
// on standard error), or when a write or the close fails (the partial file is removed).
int16_t savescrn(const char* name, uint16_t first, uint16_t last);
// Writes a 16-bit value low byte first.
void putword(uint16_t value, FILE* stream);

// The current run of one write (its byte and its length) and the stream it goes to; each
// write starts with an empty one.
struct scrnrun {
    FILE* stream;
    uint8_t b = 0;
    uint16_t n = 0;
};
// Adds one image byte to the current run, writing out the run before it when b ends it.
void putrun(scrnrun& run, uint8_t b);
// Writes out the current run as one item and empties it.
void flushrun(scrnrun& run);

// Decodes a whole screen file held in memory (for the viewer; no program reads them): the two
// rows and the image, (last - first + 1) * 80 bytes, into image (room for 32000 bytes). 0 when
// the bytes are one: the rows in range and items that make exactly the image and end with the
// file; -1 otherwise (image then undefined).
int16_t readscrn(const uint8_t* data, size_t size, uint16_t* first, uint16_t* last, uint8_t* image);

}  // namespace pc98
