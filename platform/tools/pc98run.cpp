// pc98run PROGRAM ARGS...: runs a program of the kit with a viewer window (pc98view) beside
// it on the same graphics screen, and ends with the program's status once the program ends.
// The window's title names the program.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cleanup.h"
#include "platform/runstatus.h"
#include "platform/spawn.h"
#include "platform/vram.h"

namespace {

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
    uint8_t* mem = platform::vram();
    uint8_t* st = platform::state();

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
    // Give the window a moment to come up, so the first keys and clicks reach it.
    for (int i = 0; vpid > 0 && i < 100 && !st[platform::ST_VIEWER]; i++) {
        if (waitpid(vpid, nullptr, WNOHANG) == vpid) {
            vpid = -1;
            break;
        }
        usleep(20000);
    }
    (void)mem;
    viewerpid = vpid;
    platform::atcleanup(closeviewer);

    std::vector<std::string> args(argv + 2, argv + argc);
    int status = platform::runprogram(argv[1], args);
    if (status < 0) std::fprintf(stderr, "pc98run: cannot run %s\n", argv[1]);

    closeviewer();
    return status < 0 ? 1 : status;
}
