// The printer stream.
//
// Output is appended to the file named by PC98_PRN, or to PRN.TXT in the current directory when
// that is unset. The stream is opened on first use and stays open for the program's life; the
// kit never closes it. nullptr when the file cannot be opened.
#pragma once
#include <cstdio>

namespace platform {

FILE* printer();
// Flushes the printer stream when it has been opened (or installed); opens nothing.
void flushprinter();
// True when f is the printer stream, opened or installed; opens nothing.
bool isprinter(FILE* f);
// Installs a stream for tests; nullptr goes back to the file above.
void setprinter(FILE* stream);

}  // namespace platform
