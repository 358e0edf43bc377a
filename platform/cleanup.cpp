/*
 * Runs the registered functions once, last registered first, at exit or on a terminating signal.
 * The first registration installs the hooks, leaving signals that are already ignored or handled
 * alone.
 */
#include "platform/cleanup.h"

#include <csignal>
#include <cstdlib>
#include <initializer_list>

namespace platform {
namespace {

constexpr int MAXFN = 8;
void (*fns[MAXFN])();
int nfns = 0;
volatile sig_atomic_t done = 0;

void runall()
{
    if (done) return;
    done = 1;
    for (int i = nfns - 1; i >= 0; i--) fns[i]();
}

void onsignal(int sig)
{
    runall();
    // With the default action back, raising the signal again ends the process by it.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

void atcleanup(void (*fn)())
{
    if (nfns == 0) {
        std::atexit(runall);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            struct sigaction old {};
            sigaction(sig, nullptr, &old);
            if (old.sa_handler == SIG_DFL) std::signal(sig, onsignal);
        }
    }
    if (nfns < MAXFN) fns[nfns++] = fn;
}

}  // namespace platform
