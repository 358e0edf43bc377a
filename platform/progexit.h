// Ending the program from inside a library, after a fatal finding.
#pragma once

namespace platform {

// Called with the status; it must not return (a test's handler throws).
using exithandler = void (*)(int status);

// Flushes the standard streams and ends the program with status, through the installed handler;
// without one, the program ends as main's last step does (endrun, runstatus.h).
[[noreturn]] void progexit(int status);
// Installs a handler for tests; nullptr puts the normal end back.
void setexithandler(exithandler handler);

}  // namespace platform
