// Work to be done however the program ends: at exit and on the signals that end it (the
// terminal's line discipline put back, the temporary graphics memory file removed).
#pragma once

namespace platform {

// Registers fn to run once at exit or on SIGINT, SIGTERM, SIGHUP or SIGQUIT (after which the
// signal ends the program as it would have). fn must be safe in a signal handler.
void atcleanup(void (*fn)());

}  // namespace platform
