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
#include "tests/support/xserver.h"

using namespace plottest;
using kittest::installed;
using kittest::waitfor;

namespace {

// Matches are counted without overlap, since the search resumes after the end of the last hit. The
// text searched for must not be empty, because an empty match would leave p where it is and the
// loop would not end.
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
    if (!installed("Xvfb") || !installed("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool not installed";
    kittest::xserver x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    std::string display = "DISPLAY=" + x.display;

    // Each line answers one question on standard input, and an empty line is an empty answer. A
    // changed order of questions needs the same change here.
    kittest::writefile(dir.path() + "/answers", "CYG\n\n20000101\n20000131\n\nn\nn\n\n\n\n\n");
    std::string out = dir.path() + "/out.txt";
    std::vector<std::string> env = {display,
                                    "DB2=" + dir.path() + "/OBS",
                                    "SYS2=" + dir.path() + "/SYS/",
                                    "PC98_VRAM=" + dir.path() + "/screen",
                                    "SDL_VIDEODRIVER=x11",
                                    "ASAN_OPTIONS=detect_leaks=0"};
    pid_t run = kittest::startproc({kittest::binpath("pc98run"), "lcshot"}, env,
                                   dir.path() + "/answers", out);

    // The output file is read afresh on each call, so the number of prompts tells how far the
    // program has come.
    auto hits = [&] { return count(kittest::readfile(out), "Hit space or cursor (ESC to end)"); };
    // The first --sync waits until the window exists and the second until it has the focus; %1 is
    // the first window found. Without the focus the key could go nowhere.
    auto key = [&](const char* k) {
        return x.xdotool("search --sync --name pc98view windowfocus --sync %1 key " +
                         std::string(k));
    };
    bool ok = waitfor([&] { return hits() == 1; });
    EXPECT_TRUE(ok) << kittest::readfile(out);
    // Keys are sent only once the first prompt is out, because xdotool would otherwise wait for a
    // window that may not come.
    if (ok) {
        EXPECT_EQ(key("Right"), 0);
        EXPECT_TRUE(waitfor([&] { return hits() == 2; })) << kittest::readfile(out);
        EXPECT_EQ(key("Left"), 0);
        EXPECT_TRUE(waitfor([&] { return hits() == 3; })) << kittest::readfile(out);
        EXPECT_EQ(key("Escape"), 0);
    }
    int status = -1;
    // WNOHANG makes waitpid return 0 while the child still runs, so it can be polled. The call
    // that returns the pid also reaps the child and fills status.
    bool ended = waitfor([&] { return waitpid(run, &status, WNOHANG) == run; });
    EXPECT_TRUE(ended);
    if (!ended)
        kittest::stopproc(run);
    else
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string text = kittest::readfile(out);
    size_t cyg = text.find("ABC     2 NEW     1 XYZ     1 \n");
    // The search starts behind the first star's line, so this also checks the order of the two
    // stars.
    size_t sgr = text.find("ABC     2 \n", cyg + 1);
    EXPECT_NE(cyg, std::string::npos) << text;
    EXPECT_NE(sgr, std::string::npos) << text;
    // Right and then Left bring the first star up again, so its line is in the output twice.
    EXPECT_EQ(count(text, "ABC     2 NEW     1 XYZ     1 \n"), 2u) << text;
}
