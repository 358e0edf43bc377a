// The small text helpers every program uses: the first word of a text, a line cut at its line
// end, decimal numbers read as the run-time library reads them but held in 16 or 32 bits, a
// text copied and cut into a fixed buffer, a cursor's key as a string, and the month names.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "db/db.h"

namespace records {

// Copies text up to its first blank or its end into out, NUL-terminated, at most size - 1
// characters (a longer word is cut). A text that begins with a blank gives the empty word.
void firstword(char* out, size_t size, const char* text);
template <size_t N>
void firstword(char (&out)[N], const char* text)
{
    firstword(out, N, text);
}
// The first word of text as a string, whole: up to its first blank (or its end).
std::string firstword(const std::string& text);
// The first word of text after leading white space, up to the next white space.
std::string spaceword(const std::string& text);

// Cuts text in place at its first line feed, then at its first carriage return.
void chopnl(char* text);
void chopnl(std::string& text);

// The number of times ch occurs in text.
int countch(const char* text, char ch);

// A decimal number as atoi reads it (leading white space, an optional sign, the digits up to
// the first other character; 0 for a text that is no number), within the first len bytes of
// text (without len: up to its NUL), held in 16 bits: the value wraps as a 16-bit integer.
int16_t atoi16(const char* text, size_t len);
int16_t atoi16(const char* text);
// As atoi16, but the sign or the first digit must come first: no white space is passed over.
int16_t int16at(const char* text);
// As atoi16, held in 32 bits: a value beyond the 32-bit range gives the nearest end of that
// range instead of wrapping.
int32_t atoi32(const char* text);

// Copies text into out, NUL-terminated, cut to at most max characters (out holds max + 1).
void copycut(char* out, const char* text, size_t max);

// The key a cursor holds, up to its NUL (all KEYLEN bytes when it has none).
std::string keystr(const db::cursor& c);
// True when text can be stored as a key: at most 59 bytes and no NUL inside. A longer text
// would be cut by the engine and then name another key.
bool keytext(const std::string& text);

// The month names "Jan" to "Dec" by month 1 to 12; other for any other number.
const char* monthname(int month, const char* other);

}  // namespace records
