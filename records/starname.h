// Star names and their display form.
//
// Stored form: the constellation's three-letter abbreviation in upper case directly followed
// by the designation (CYGSS, LEOT, LYRalpha); a Greek letter is spelled out in lower case.
// Names without a known abbreviation are stored as they are, with '_' for a blank.
// Display form: the designation, one blank (two when the designation is one character), and
// the abbreviation in mixed case: SS Cyg, T  Leo, alpha Lyr.
#pragma once

namespace records {

// The size of an output buffer of dispname and dispplain: the display form of any name of key
// length fits; a longer name is cut so that the buffer is never overrun.
constexpr int DISPLEN = 64;

// Writes the display form of a stored name into out (DISPLEN bytes), a spelled-out Greek
// letter at the start of the designation as its Shift-JIS glyph (two bytes, 0x83 and 0xBE +
// the letter's number 1 to 24). A name without a known abbreviation is copied with every '_'
// turned into a blank.
void dispname(char* out, const char* name);
// As dispname, but the Greek letter stays spelled out (alpha Lyr).
void dispplain(char* out, const char* name);

// The number of leading characters of text that are digits, '<' or '-': the width of the
// integer part of a magnitude word.
int magwidth(const char* text);

// The size of an output buffer of fmtline: the form of any line of up to 255 characters fits;
// a longer one is cut so that the buffer is never overrun.
constexpr int FMTLEN = 256;

// One line of a star listing (without its line end) into out (FMTLEN bytes). A line that
// begins with '#' becomes a blank and the display form (dispname) of the rest of the line.
// Any other line loses its first four characters; its next word follows, then a blank, then
// 4 - magwidth blanks and the word after it, so that the integer part of a magnitude stands
// right-aligned in four columns.
void fmtline(char* out, const char* line);

}  // namespace records
