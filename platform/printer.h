// The printer stream.
//
// Output is appended to the file named by PC98_PRN, or to PRN.TXT in the current directory when
// that is unset. PRN.TXT is the printer's own file: a symbolic link of that name is never
// written through (a file PC98_PRN names is opened as named, also through a link). The stream
// is opened on first use and stays open for the program's life; the kit never closes it.
//
// A printer file that cannot be opened, or that does not take what was written to it (a full
// disk), is a failure of the run: one line naming the file goes to standard error and the run
// ends with status 1 (runstatus.h). The programs go on without the printer.
#pragma once
#include <cstdio>

namespace platform {

// The printer stream; nullptr when the file cannot be opened ("pc98: cannot open the printer
// file NAME: REASON" on standard error the first time, a noted failure).
FILE* printer();
// Flushes the printer stream when it has been opened (or installed); opens nothing. A file
// that did not take the bytes gives "pc98: cannot write the printer file NAME" on standard
// error, once, and a noted failure. endrun calls it.
void flushprinter();
// True when f is the printer stream, opened or installed; opens nothing.
bool isprinter(FILE* f);
// Installs a stream for tests; nullptr goes back to the file above.
void setprinter(FILE* stream);

}  // namespace platform
