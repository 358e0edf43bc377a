#include "platform/runstatus.h"

#include <cerrno>
#include <cstdio>

#include "platform/printer.h"

namespace platform {
namespace {
bool failed = false;
}

void notefailure() { failed = true; }
bool failurenoted() { return failed; }
void clearfailure() { failed = false; }

bool outputsound() { return std::fflush(stdout) == 0 && std::ferror(stdout) == 0; }

int endrun(int status)
{
    // A stream that already failed, or a flush or close that fails now (a full device, a
    // closed pipe), means the output is not all there. A run started with standard output
    // closed that never wrote to it lost nothing: only its close fails, with EBADF (a write
    // would have failed the stream first).
    // The printer file is part of the output as well (printer.h).
    flushprinter();
    bool lost = std::ferror(stdout) != 0;
    if (std::fflush(stdout) != 0) lost = true;
    errno = 0;
    if (std::fclose(stdout) != 0 && (lost || errno != EBADF)) lost = true;
    if (lost) std::fputs("write error - standard output\n", stderr);
    std::fflush(stderr);
    if (status == 0 && (lost || failed)) status = 1;
    return status;
}

int usage(const char* text, int status)
{
    std::fputs(text, stderr);
    return endrun(status);
}

}  // namespace platform
