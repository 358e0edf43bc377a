// The text console shared with the graphics screen: clearing it, placing the cursor, switching
// the function-key line off and dropping keys typed ahead. Screen control goes to standard
// error; the function-key line is switched through the console device, never on standard
// output or standard error.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pc98 {

// While a key is waiting, reads it without echo and drops it; returns at once when none is.
void kbflush();
// Writes ESC "[2J" to standard error: the text screen is cleared.
void scrclear();
// Writes ESC "[" y+1 ";" x+1 "H" to standard error when 0 <= x <= 79 and 0 <= y <= 23
// (column x, row y, from 0 at the top left); otherwise nothing.
void scrlocate(int16_t x, int16_t y);
// Sends ESC, '[', '>', '1', 'h' one byte at a time to the console device: the function-key
// line goes off for the rest of the run.
void fkeyoff();
// Clears the screen, places the cursor, writes the prompt to standard error, reads one line of
// standard input into answer (without its line end, cut to size - 1 bytes and NUL-terminated;
// empty at the end of input) and clears the screen again.
void askat(int16_t x, int16_t y, const char* prompt, char* answer, size_t size);

}  // namespace pc98
