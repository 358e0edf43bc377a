// Keys from a terminal (a pseudo-terminal here) and the runner of programs with a viewer.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <thread>

#include "platform/keys.h"
#include "tests/support/doubles.h"
#include "tests/support/files.h"
#include "tests/support/runprog.h"

namespace {

TEST(Terminal, EscapeSequencesBecomePc98KeysAndTheLineDisciplineComesBack)
{
    // The keys are typed once the child has looked at the keyboard (it says so on ready), so
    // that none of them meets a terminal the child has not taken over yet.
    int results[2], ready[2];
    ASSERT_EQ(pipe(results), 0);
    ASSERT_EQ(pipe(ready), 0);
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(results[0]);
        close(ready[0]);
        // The keyboard looks at the viewer's key ring: a screen in memory, no file to leave.
        kittest::memscreen screen;
        platform::setkeyboard(nullptr);
        std::string got;
        int hit = platform::keyboard().kbhit();
        if (write(ready[1], "r", 1) != 1) _exit(1);
        close(ready[1]);
        while (hit == 0) {
            usleep(1000);
            hit = platform::keyboard().kbhit();
        }
        for (int i = 0; i < 8; i++) got += char(platform::keyboard().getch());
        struct termios t {};
        tcgetattr(0, &t);
        got += (t.c_lflag & ICANON) && (t.c_lflag & ECHO) ? "restored" : "raw";
        ssize_t w = write(results[1], got.data(), got.size());
        _exit(w == ssize_t(got.size()) ? 0 : 1);
    }
    close(results[1]);
    close(ready[1]);
    char r = 0;
    ASSERT_EQ(read(ready[0], &r, 1), 1);
    close(ready[0]);
    const char first[] = "x\x1b[A\x1b[B\x1b[C\x1b[D\x1b[5~\x1bOAy";
    ASSERT_EQ(write(master, first, sizeof first - 1), ssize_t(sizeof first - 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(write(master, "\x1b", 1), 1);  // a lone ESC
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(write(master, "z", 1), 1);
    std::string got;
    char buf[64];
    ssize_t n;
    while ((n = read(results[0], buf, sizeof buf)) > 0) got.append(buf, size_t(n));
    close(results[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    EXPECT_EQ(got, std::string("x\x0b\x0a\x0c\x08\x0by\x1b") + "restored");
}

TEST(Terminal, ASignalDuringAKeyReadPutsTheLineDisciplineBack)
{
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        kittest::memscreen screen;
        platform::setkeyboard(nullptr);
        platform::keyboard().getch();  // waits until the signal ends it
        _exit(0);
    }
    struct termios t {};
    bool wasraw = false;
    for (int i = 0; i < 200 && !wasraw; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        wasraw = tcgetattr(master, &t) == 0 && !(t.c_lflag & ICANON) && !(t.c_lflag & ECHO);
    }
    EXPECT_TRUE(wasraw);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    ASSERT_EQ(tcgetattr(master, &t), 0);
    EXPECT_TRUE((t.c_lflag & ICANON) && (t.c_lflag & ECHO));
    close(master);
}

TEST(Pc98run, RunsTheProgramOnASharedScreenAndPassesItsStatus)
{
    struct {
        const char* what;
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {"status passed on", {"sh", "-c", "exit 4"}, 4},
        {"screen exported",
         {"sh", "-c", "test -f \"$PC98_VRAM\" && test $(stat -c %s \"$PC98_VRAM\") = 102400"},
         0},
        {"arguments unchanged", {"sh", "-c", "test \"$0\" = 'a;b|c'", "a;b|c"}, 0},
        {"no such program", {"no-such-program-here"}, 1},
        {"usage", {}, 2},
    };
    for (const auto& c : cases) {
        // no DISPLAY: the window cannot open, the program runs all the same
        kittest::progrun r = kittest::runprog("pc98run", {c.args, {{"TMPDIR", "."}}});
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        for (const auto& f : r.files)
            EXPECT_EQ(f.first.find("pc98vram"), std::string::npos) << c.what << " left " << f.first;
    }
}

}  // namespace
