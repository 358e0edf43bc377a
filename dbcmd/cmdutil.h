// Small helpers shared by the database commands: counts from the command line, lines read
// whole, and the test whether a text can be a key at all.
#pragma once
#include <cstdint>
#include <string>

namespace dbcmd {

// A decimal count as atoi reads it (leading white space, an optional sign, the digits up to
// the first other character; 0 for a text that is no number), held in 32 bits: a value beyond
// the 32-bit range gives the nearest end of that range instead of wrapping.
int32_t atoi32(const char* text);

// Cuts a line at its first line feed, then at its first carriage return.
void chopline(std::string& line);

// The first word of text: up to its first blank (or its end).
std::string headword(const std::string& text);

// The first word of text after leading white space, up to the next white space.
std::string spaceword(const std::string& text);

// True when text can be stored as a key: at most 59 bytes and no NUL inside. A longer text
// would be cut by the engine and then name another key.
bool keytext(const std::string& text);

}  // namespace dbcmd
