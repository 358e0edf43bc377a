// pgram and pgfile in the window of pc98run under a virtual X server: closing the window ends
// the run as the program's own quit does, and the temporary screen file goes. Skipped when
// Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/analysis/pgtest.h"
#include "tests/support/runprog.h"
#include "tests/support/xserver.h"

using kittest::waitfor;

namespace {

TEST(Window, ClosingItEndsTheRunAsTheProgramsQuit)
{
    if (!kittest::installed("Xvfb") || !kittest::installed("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool not installed";
    kittest::xserver x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    kittest::scopeddir dir;
    const std::vector<std::string> lines = kittest::sinelines("SINE", 10.0, 300);
    for (const auto& [name, bytes] : kittest::obsdb(lines)) kittest::writefile(name, bytes);
    kittest::writefile("sine.std", kittest::joined(lines));
    kittest::writefile("answers", dir.path() + "/sine.std\n5 6 0.5\n");
    ASSERT_EQ(mkfifo("typed", 0600), 0);
    // A person who has not answered yet: the input stays open and empty.
    int typing = open("typed", O_RDWR);

    struct row {
        const char* what;
        const char* program;
        std::string input, waitfor;  // standard input; what it shows once it waits ("": its
                                     // menu bar in the window)
        int status;
        std::string outend;  // how its standard output ends
    } rows[] = {
        {"pgram at its menu, as at Quit", "pgram", "", "", 0, "*** periodogram test version ***\n"},
        {"pgfile waiting for a key, answered N", "pgfile", "answers", "Chnage sensitivity(Y/N)", 0,
         "Chnage sensitivity(Y/N)N\nHard copy(Y/N)N\nTry another period(Y/N)N\n"},
        {"pgfile waiting for an answer, ended after a while", "pgfile", "typed",
         "file name=", 128 + SIGTERM, "file name="},
    };
    for (const row& r : rows) {
        std::string tmp = dir.path() + "/tmp";
        std::filesystem::create_directory(tmp);
        std::string out = dir.path() + "/out.txt";
        std::vector<std::string> env = {"DISPLAY=" + x.display, "DB2=" + dir.path() + "/OBS",
                                        "TMPDIR=" + tmp, "SDL_VIDEODRIVER=x11",
                                        "ASAN_OPTIONS=detect_leaks=0"};
        pid_t run = kittest::startproc({kittest::binpath("pc98run"), r.program}, env,
                                       r.input.empty() ? "" : dir.path() + "/" + r.input, out);
        std::string title = std::string("pc98view: ") + r.program;
        kittest::windowimage img;
        bool up = waitfor([&] {
            if (!x.grab(title, &img)) return false;
            if (r.waitfor.empty()) return img.at(1, 1) == 0xFF00FFu;  // colour 3, twice the size
            return kittest::readfile(out).find(r.waitfor) != std::string::npos;
        });
        EXPECT_TRUE(up) << r.what << ": " << kittest::readfile(out);
        auto closed = std::chrono::steady_clock::now();
        EXPECT_TRUE(up && x.closewindow(title)) << r.what;
        int status = -1;
        bool ended = waitfor([&] { return waitpid(run, &status, WNOHANG) == run; });
        double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - closed).count();
        EXPECT_TRUE(ended) << r.what;
        if (!ended) kittest::stopproc(run);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == r.status)
            << r.what << ": " << status;
        if (r.status == 0) {
            EXPECT_LT(took, 2.0) << r.what << ": ended by itself";
        }
        std::string text = kittest::readfile(out);
        ASSERT_GE(text.size(), r.outend.size()) << r.what;
        EXPECT_EQ(text.substr(text.size() - r.outend.size()), r.outend) << r.what;
        EXPECT_TRUE(std::filesystem::is_empty(tmp)) << r.what << ": the screen file is left";
        kittest::rmtree(tmp);
    }
    close(typing);
}

}  // namespace
