/*
 * Flushes all open output streams before the handler runs, so a handler that throws leaves no
 * output waiting in a buffer.
 */
#include "platform/progexit.h"

#include <cstdio>
#include <cstdlib>

#include "platform/runstatus.h"

namespace platform {
namespace {
exithandler current = nullptr;
}

[[noreturn]] void progexit(int status)
{
    std::fflush(nullptr);
    if (current) current(status);
    std::exit(endrun(status));
}

void setexithandler(exithandler handler) { current = handler; }

}  // namespace platform
