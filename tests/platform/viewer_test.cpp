// The viewer window under a virtual X server: a click and a key in the window reach the
// shared state block. Skipped when Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/vram.h"
#include "tests/support/files.h"
#include "tests/support/runprog.h"

namespace {

bool installed(const char* prog)
{
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
        if (access((std::string(dir) + prog).c_str(), X_OK) == 0) return true;
    return false;
}

pid_t start(const std::vector<std::string>& argv, const std::vector<std::string>& env, int fd3 = -1)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (fd3 >= 0 && fd3 != 3) {
            dup2(fd3, 3);
            close(fd3);
        }
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> a;
        for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        execvp(a[0], a.data());
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid)
{
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; i++) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Runs a shell command with the display set; its status.
int xdo(const std::string& display, const std::string& args)
{
    pid_t pid = start({"sh", "-c", "timeout 30 xdotool " + args}, {"DISPLAY=" + display});
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

template <typename F>
bool waitfor(F cond, int ms = 10000)
{
    for (int t = 0; t < ms; t += 20) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return cond();
}

TEST(Viewer, ClickAndKeyReachTheSharedState)
{
    if (!installed("Xvfb") || !installed("xdotool")) GTEST_SKIP() << "Xvfb or xdotool not installed";
    std::string dir = kittest::mktempdir();
    std::string vram = dir + "/screen";
    uint8_t* mem = platform::mapvram(vram, true);
    ASSERT_NE(mem, nullptr);
    uint8_t* st = mem + platform::PLANEBYTES;

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t xvfb = start({"Xvfb", "-displayfd", "3", "-screen", "0", "1400x900x24", "-nolisten", "tcp"}, {}, fds[1]);
    close(fds[1]);
    char buf[32] = {};
    std::string number;
    while (read(fds[0], buf, 1) == 1 && buf[0] != '\n') number += buf[0];
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    std::string display = ":" + number;

    pid_t view = start({kittest::binpath("pc98view"), vram},
                       {"DISPLAY=" + display, "ASAN_OPTIONS=detect_leaks=0", "SDL_VIDEODRIVER=x11"});
    bool up = waitfor([&] { return st[platform::ST_VIEWER] == 1; });
    EXPECT_TRUE(up) << "the viewer did not attach";
    if (up) {
        ASSERT_EQ(xdo(display, "search --sync --name pc98view windowfocus --sync %1 mousemove --window %1 200 100"), 0);
        EXPECT_TRUE(waitfor([&] { return platform::st16(st, platform::ST_MOUSEX) == 100; }));
        EXPECT_EQ(platform::st16(st, platform::ST_MOUSEY), 50);
        ASSERT_EQ(xdo(display, "mousedown 3"), 0);
        EXPECT_TRUE(waitfor([&] { return st[platform::ST_BUTTONS] == 2; })) << int(st[platform::ST_BUTTONS]);
        ASSERT_EQ(xdo(display, "mouseup 3 mousemove --window $(xdotool search --name pc98view | head -1) 640 300 mousedown 1"), 0);
        EXPECT_TRUE(waitfor([&] { return st[platform::ST_BUTTONS] == 1; }));
        EXPECT_EQ(platform::st16(st, platform::ST_MOUSEX), 320);
        EXPECT_EQ(platform::st16(st, platform::ST_MOUSEY), 150);
        ASSERT_EQ(xdo(display, "mouseup 1 key a Up Escape"), 0);
        EXPECT_TRUE(waitfor([&] { return st[platform::ST_BUTTONS] == 0; }));
        uint32_t w = 0;
        EXPECT_TRUE(waitfor([&] {
            std::memcpy(&w, st + platform::ST_KEYWRITE, 4);
            return w >= 3;
        }));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(st + platform::ST_KEYRING), 3), "a\x0b\x1b");
    }
    stop(view);
    EXPECT_EQ(st[platform::ST_VIEWER], 0);
    stop(xvfb);
    kittest::rmtree(dir);
}

}  // namespace
