// Windows under a virtual X server, for the tests of the viewer and of programs run in it.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace kittest {

// True when the program is installed in one of the usual places.
bool installed(const char* program);

// Starts argv in an environment of its own (runprog.h's ownenv) with env ("NAME=value" texts)
// added, standard input from in and standard output to out (paths; empty for /dev/null),
// standard error to /dev/null, and fd 3 from fd3 when given.
pid_t startproc(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                const std::string& in = "", const std::string& out = "", int fd3 = -1);
// Ends a started process: SIGTERM, then SIGKILL after two seconds.
void stopproc(pid_t pid);

// Asks cond every 20 ms until it holds or ms milliseconds have passed on the clock (however
// long each answer takes); its last answer.
template <typename F>
bool waitfor(F cond, int ms = 20000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return cond();
}

// A window's picture as the X server holds it.
constexpr uint32_t OFFSCREEN = 0xFF000000;  // a pixel of the window beyond the screen's edge
struct windowimage {
    int width = 0, height = 0;
    std::vector<uint32_t> px;  // 0xRRGGBB, row by row, or OFFSCREEN
    uint32_t at(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
};

// An Xvfb server for the scope, with one screen of width x height; display is ":N", empty
// when it did not start.
class xserver {
public:
    explicit xserver(int width = 1400, int height = 900);
    ~xserver();
    xserver(const xserver&) = delete;
    xserver& operator=(const xserver&) = delete;
    std::string display;

    // Runs "xdotool ARGS" (through sh, so ARGS may hold $(...)) on this display; its status.
    int xdotool(const std::string& args) const;
    // Closes the first mapped window whose name contains name as a window manager does when
    // the person closes it (WM_DELETE_WINDOW); false when there is none.
    bool closewindow(const std::string& name) const;
    // The picture of the first mapped window whose name contains name; false when none.
    bool grab(const std::string& name, windowimage* image) const;

private:
    pid_t pid_ = -1;
};

}  // namespace kittest
