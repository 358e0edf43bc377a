// Screen files NAME.PGM: a band of whole screen rows in black and white, run-length coded.
// The layout of the file is described in platform/scrnfile.h, beside its reader (the viewer
// shows such files; no program reads them).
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

}  // namespace pc98
