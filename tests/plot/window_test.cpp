// lcshot in a window for a person: pc98run under a virtual X server, the questions answered on
// standard input, two stars stepped through with the cursor keys in the window and ESC.
// Skipped when Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/plot/progfix.h"

using namespace plottest;

namespace {

bool installed(const char* prog)
{
    for (const char* d : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
        if (access((std::string(d) + prog).c_str(), X_OK) == 0) return true;
    return false;
}

// Starts argv with the environment added, standard input from in and output to out (paths;
// empty for /dev/null), fd 3 from fd3 when given.
pid_t start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& in = "", const std::string& out = "", int fd3 = -1)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (fd3 >= 0 && fd3 != 3) {
            dup2(fd3, 3);
            close(fd3);
        }
        int i = open(in.empty() ? "/dev/null" : in.c_str(), O_RDONLY);
        int o = open(out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int n = open("/dev/null", O_WRONLY);
        dup2(i, 0);
        dup2(o, 1);
        dup2(n, 2);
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

template <typename F>
bool waitfor(F cond, int ms = 20000)
{
    for (int t = 0; t < ms; t += 20) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return cond();
}

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t p = 0; (p = text.find(what, p)) != std::string::npos; p += what.size()) n++;
    return n;
}

class Window : public progtest {};

}  // namespace

TEST_F(Window, PersonStepsThroughTwoStarsAndEndsWithEsc)
{
    if (!installed("Xvfb") || !installed("xdotool")) GTEST_SKIP() << "Xvfb or xdotool not installed";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t xvfb = start({"Xvfb", "-displayfd", "3", "-screen", "0", "1400x900x24", "-nolisten", "tcp"},
                       {}, "", "", fds[1]);
    close(fds[1]);
    char c;
    std::string number;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    std::string display = "DISPLAY=:" + number;

    kittest::writefile(dir.path() + "/answers", "CYG\n\n20000101\n20000131\n\nn\nn\n\n\n\n\n");
    std::string out = dir.path() + "/out.txt";
    std::vector<std::string> env = {display, "DB2=" + dir.path() + "/OBS", "SYS2=" + dir.path() + "/SYS/",
                                    "PC98_VRAM=" + dir.path() + "/screen", "SDL_VIDEODRIVER=x11",
                                    "ASAN_OPTIONS=detect_leaks=0"};
    pid_t run = start({kittest::binpath("pc98run"), "lcshot"}, env, dir.path() + "/answers", out);

    auto hits = [&] { return count(kittest::readfile(out), "Hit space or cursor (ESC to end)"); };
    auto key = [&](const char* k) {
        std::string cmd = "timeout 30 xdotool search --sync --name pc98view windowfocus --sync %1 key " +
                          std::string(k);
        pid_t p = start({"sh", "-c", cmd}, {display});
        int st = 0;
        waitpid(p, &st, 0);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    };
    bool ok = waitfor([&] { return hits() == 1; });
    EXPECT_TRUE(ok) << kittest::readfile(out);
    if (ok) {
        EXPECT_EQ(key("Right"), 0);
        EXPECT_TRUE(waitfor([&] { return hits() == 2; })) << kittest::readfile(out);
        EXPECT_EQ(key("Left"), 0);
        EXPECT_TRUE(waitfor([&] { return hits() == 3; })) << kittest::readfile(out);
        EXPECT_EQ(key("Escape"), 0);
    }
    int status = -1;
    bool ended = waitfor([&] { return waitpid(run, &status, WNOHANG) == run; });
    EXPECT_TRUE(ended);
    if (!ended) stop(run);
    else EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string text = kittest::readfile(out);
    size_t cyg = text.find("ABC     2 NEW     1 XYZ     1 \n");
    size_t sgr = text.find("ABC     2 \n", cyg + 1);
    EXPECT_NE(cyg, std::string::npos) << text;
    EXPECT_NE(sgr, std::string::npos) << text;
    EXPECT_EQ(count(text, "ABC     2 NEW     1 XYZ     1 \n"), 2u) << text;
    stop(xvfb);
}
