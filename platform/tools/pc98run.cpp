// pc98run PROGRAM ARGS...: runs a program of the kit with a viewer window (pc98view) beside
// it on the same graphics screen, and ends with the program's status once the program ends.
// The window's title names the program.
//
// Closing the window ends the run: the screen's state block says so (ST_CLOSED), no key or
// click comes any more, and the program ends as at its own quit (lcshot and lcprint as at
// ESC, pgfile answering N, pgram as at Quit). A program that is not waiting for a key or a
// click then (but for an answer on the terminal, say) is ended after a few seconds. Either
// way pc98run ends with the program's status and removes the screen file it made.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cleanup.h"
#include "platform/clock.h"
#include "platform/runstatus.h"
#include "platform/spawn.h"
#include "platform/vram.h"

namespace {

constexpr int QUITWAIT = 3000;  // ms a program has to end by itself after its window closed

volatile pid_t viewerpid = -1;

// The window goes with pc98run, also when a signal ends it.
void closeviewer()
{
    if (viewerpid > 0) {
        kill(viewerpid, SIGTERM);
        waitpid(viewerpid, nullptr, 0);
        viewerpid = -1;
    }
}

const char* usagetext = "usage: pc98run program [arguments...]\n";

// pc98view beside this program, else along PATH.
std::string viewerpath()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        std::string p(buf, size_t(n));
        p = p.substr(0, p.rfind('/') + 1) + "pc98view";
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return "pc98view";
}

// The status of an ended process as a shell gives it.
int statusof(int st) { return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st); }

// Waits for the program, watching the window: once the window was closed by the person (the
// viewer, which had come up, ended by itself), the screen says so, and a program still
// running QUITWAIT ms later is ended with SIGTERM. The program's status.
int waitprogram(pid_t prog, uint8_t* st, bool attached)
{
    long closedat = -1;  // ms since the start when the window closed
    long now = 0;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(-1, &status, closedat < 0 ? 0 : WNOHANG);
        if (done < 0 && errno == EINTR) continue;
        if (done == prog) return statusof(status);
        if (done > 0 && done == viewerpid) {
            viewerpid = -1;
            if (attached) {
                __atomic_store_n(&st[platform::ST_CLOSED], uint8_t(1), __ATOMIC_RELEASE);
                closedat = now;
            }
            continue;
        }
        if (done < 0) return -1;
        if (closedat >= 0 && now - closedat >= QUITWAIT) {
            kill(prog, SIGTERM);
            closedat = -1;  // from here on the wait blocks
            continue;
        }
        platform::nap(20);
        now += 20;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return platform::usage(usagetext, 2);
    if (std::string(argv[1]) == "--help") {
        std::fputs(usagetext, stdout);
        return 0;
    }
    // The program's screen: PC98_VRAM, or a temporary file exported for the viewer and the
    // program and removed when pc98run ends.
    platform::vram();
    uint8_t* st = platform::state();
    st[platform::ST_RUNWINDOW] = 1;

    std::string viewer = viewerpath();
    std::string name = argv[1];
    name = name.substr(name.rfind('/') + 1);
    std::fflush(nullptr);
    pid_t vpid = fork();
    if (vpid == 0) {
        execlp(viewer.c_str(), "pc98view", "--title", name.c_str(), static_cast<char*>(nullptr));
        std::perror("pc98run: pc98view");
        _exit(127);
    }
    // Give the window a moment to come up, so the first keys and clicks reach it. A viewer that
    // ends before it came up (no display) leaves the program to run without a window.
    for (int i = 0; vpid > 0 && i < 100 && !st[platform::ST_VIEWER]; i++) {
        if (waitpid(vpid, nullptr, WNOHANG) == vpid) {
            vpid = -1;
            break;
        }
        usleep(20000);
    }
    bool attached = vpid > 0 && st[platform::ST_VIEWER];
    viewerpid = vpid;
    platform::atcleanup(closeviewer);

    std::vector<std::string> args(argv + 2, argv + argc);
    pid_t prog = platform::startprogram(argv[1], args);
    int status = prog < 0 ? -1 : waitprogram(prog, st, attached);
    if (status < 0) std::fprintf(stderr, "pc98run: cannot run %s\n", argv[1]);

    closeviewer();
    st[platform::ST_RUNWINDOW] = 0;
    return status < 0 ? 1 : status;
}
