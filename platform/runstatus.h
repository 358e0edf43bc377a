// How a run ends: the one place that turns what happened during the run into its status.
//
// A program may go on after a failure that must still fail the run: the engine reported a
// damaged database or an I/O failure while a walk printed what it could. Such a failure is
// noted here; endrun then ends the run with status 1 however the program's own loop ended.
// endrun also makes sure standard output really took what was written: a stream already in
// error, or a flush or close that fails, gives "write error - standard output" on standard
// error, and status 1; so does a printer file that did not take its bytes (printer.h). Standard
// output that was closed when the program started and was never written to is no failure.
#pragma once

namespace platform {

// Notes a failure that must end the run with status 1.
void notefailure();
// Whether a failure was noted since the start (or since clearfailure).
bool failurenoted();
// Forgets noted failures; for tests that run many cases in one process.
void clearfailure();

// Whether everything written to standard output so far was taken: flushes it and looks at its
// error indicator (a program checks it before it commits a change that outlives it).
bool outputsound();

// The status a program ends with: status, or 1 when it was 0 and a failure was noted or
// standard output could not be written out; any other status stays as it is. Flushes and
// closes standard output, so nothing may be written to it afterwards; call it once, as main's
// last step (progexit calls it too).
int endrun(int status);
// A program's usage text: writes text on standard error and ends the run as endrun does, so
// that `if (argc < 2) return platform::usage("usage: prog file\n", 1);` checks the arguments.
int usage(const char* text, int status);

}  // namespace platform
