// The viewer window under a virtual X server: clicks and keys in the window reach the shared
// state block and the mouse driver, the window shows every change and costs little while
// idle, fits a small screen, and shows screen files. Skipped when Xvfb or xdotool is not
// installed; the command-line cases need neither.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "pc98/scrnfile.h"
#include "platform/mousedrv.h"
#include "platform/script.h"
#include "platform/vram.h"
#include "tests/support/doubles.h"
#include "tests/support/files.h"
#include "tests/support/runprog.h"
#include "tests/support/xserver.h"

namespace {

using kittest::waitfor;

const std::vector<std::string> viewerenv = {"ASAN_OPTIONS=detect_leaks=0", "SDL_VIDEODRIVER=x11"};

bool xmissing() { return !kittest::installed("Xvfb") || !kittest::installed("xdotool"); }

// A graphics memory file in a fresh directory, mapped here as a program maps it.
struct screenfile {
    std::string dir = kittest::mktempdir();
    std::string path = dir + "/screen";
    uint8_t* mem = platform::mapvram(path, platform::vrammap::create);
    uint8_t* st = mem ? mem + platform::PLANEBYTES : nullptr;
    ~screenfile() { kittest::rmtree(dir); }
};

// pc98view on path under the server, with the environment for it.
pid_t startviewer(const kittest::xserver& x, const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {kittest::binpath("pc98view")};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = viewerenv;
    env.push_back("DISPLAY=" + x.display);
    return kittest::startproc(argv, env);
}

// The processor time a running process has used so far, in seconds.
double cputime(pid_t pid)
{
    std::string stat = kittest::readfile("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream in(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && in >> field; i++) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// One poll of the host mouse driver of this process: "-", "L", "R" or "LR".
std::string poll()
{
    platform::mouseregs r;
    r.ax = 3;
    platform::mousedriver().int33(r);
    return std::string(r.ax ? "L" : "") + (r.bx ? "R" : "") + (r.ax || r.bx ? "" : "-");
}

// The status a process ends with after SIGTERM.
int terminate(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = -1;
    if (!waitfor([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
        kittest::stopproc(pid);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Viewer, ClickAndKeyReachTheSharedState)
{
    if (xmissing()) GTEST_SKIP() << "Xvfb or xdotool not installed";
    screenfile s;
    ASSERT_NE(s.mem, nullptr);
    uint8_t* st = s.st;
    kittest::xserver x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";

    pid_t view = startviewer(x, {s.path});
    bool up = waitfor([&] { return st[platform::ST_VIEWER] == 1; });
    EXPECT_TRUE(up) << "the viewer did not attach";
    if (up) {
        ASSERT_EQ(x.xdotool("search --sync --name pc98view windowfocus --sync %1 mousemove "
                            "--window %1 200 100"),
                  0);
        EXPECT_TRUE(waitfor([&] { return platform::st16(st, platform::ST_MOUSEX) == 100; }));
        EXPECT_EQ(platform::st16(st, platform::ST_MOUSEY), 50);
        ASSERT_EQ(x.xdotool("mousedown 3"), 0);
        EXPECT_TRUE(waitfor([&] { return st[platform::ST_BUTTONS] == 2; }))
            << int(st[platform::ST_BUTTONS]);
        ASSERT_EQ(x.xdotool("mouseup 3 mousemove --window $(xdotool search --name pc98view | head "
                            "-1) 640 300 mousedown 1"),
                  0);
        EXPECT_TRUE(waitfor([&] { return st[platform::ST_BUTTONS] == 1; }));
        EXPECT_EQ(platform::st16(st, platform::ST_MOUSEX), 320);
        EXPECT_EQ(platform::st16(st, platform::ST_MOUSEY), 150);
        ASSERT_EQ(x.xdotool("mouseup 1 key a Up Escape"), 0);
        EXPECT_TRUE(waitfor([&] { return st[platform::ST_BUTTONS] == 0; }));
        EXPECT_TRUE(waitfor([&] { return platform::get32(st + platform::ST_KEYWRITE) >= 3; }));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(st + platform::ST_KEYRING), 3), "a\x0b\x1b");
        EXPECT_EQ(st[platform::ST_PRESSES], 1);
        EXPECT_EQ(st[platform::ST_PRESSES + 1], 1);
    }
    EXPECT_EQ(terminate(view), 0);
    EXPECT_EQ(st[platform::ST_VIEWER], 0);
}

// Clicks with no hold at all, each over long before the program polls again, reach this
// process's mouse driver as a press, then a release.
TEST(Viewer, ShortClicksReachTheDriverAsPressThenRelease)
{
    if (xmissing()) GTEST_SKIP() << "Xvfb or xdotool not installed";
    screenfile s;
    ASSERT_NE(s.mem, nullptr);
    kittest::xserver x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    platform::setvram(s.mem);
    platform::scriptreset();
    platform::mouseregs reset;
    platform::mousedriver().int33(reset);

    pid_t view = startviewer(x, {s.path});
    bool up =
        waitfor([&] { return s.st[platform::ST_VIEWER] == 1; }) &&
        x.xdotool(
            "search --sync --name pc98view windowfocus --sync %1 mousemove --window %1 200 100") ==
            0 &&
        waitfor([&] { return platform::st16(s.st, platform::ST_MOUSEX) == 100; });
    EXPECT_TRUE(up) << "the viewer did not attach";
    struct {
        const char* what;
        const char* clicks;  // xdotool commands
        int left, right;     // presses they make
        const char* polls;   // the driver's answers after them
    } cases[] = {
        {"a left click", "click 1", 1, 0, "L - -"},
        {"a right click", "click 3", 0, 1, "R - -"},
        {"two left clicks", "click --repeat 2 --delay 1 1", 2, 0, "L - L - -"},
        {"a left and a right click", "click 1 click 3", 1, 1, "LR - -"},
    };
    for (const auto& c : cases) {
        if (!up) break;
        EXPECT_EQ(poll(), "-") << c.what;
        uint8_t left = uint8_t(s.st[platform::ST_PRESSES] + c.left);
        uint8_t right = uint8_t(s.st[platform::ST_PRESSES + 1] + c.right);
        ASSERT_EQ(x.xdotool(c.clicks), 0) << c.what;
        EXPECT_TRUE(waitfor([&] {
            return s.st[platform::ST_PRESSES] == left && s.st[platform::ST_PRESSES + 1] == right &&
                   s.st[platform::ST_BUTTONS] == 0;
        })) << c.what;
        std::string got;
        for (size_t n = std::count(c.polls, c.polls + std::strlen(c.polls), ' ') + 1; n > 0; n--)
            got += poll() + (n > 1 ? " " : "");
        EXPECT_EQ(got, c.polls) << c.what;
    }
    EXPECT_EQ(terminate(view), 0);
    platform::setvram(nullptr);
}

// The window draws again whatever changed (the planes, the pointer), and between changes it
// waits: an idle second and a half costs a small part of that time.
TEST(Viewer, ShowsEveryChangeAndIdlesCheaply)
{
    if (xmissing()) GTEST_SKIP() << "Xvfb or xdotool not installed";
    screenfile s;
    ASSERT_NE(s.mem, nullptr);
    kittest::xserver x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    pid_t view = startviewer(x, {s.path});
    std::string name = "pc98view: " + s.path;
    kittest::windowimage img;
    bool up = waitfor([&] { return x.grab(name, &img); });
    ASSERT_TRUE(up) << "no window named " << name;
    EXPECT_EQ(img.width, 1280);
    EXPECT_EQ(img.height, 800);
    EXPECT_EQ(img.at(600, 400), 0u);

    // Green at (296..303, 200): twice the size, at (592..607, 400..401).
    s.mem[platform::GREEN * platform::PLANESIZE + 200 * 80 + 37] = 0xFF;
    EXPECT_TRUE(waitfor([&] { return x.grab(name, &img) && img.at(600, 401) == 0x00FF00u; }));
    EXPECT_EQ(img.at(590, 400), 0u);

    // The pointer, shown by the driver's flag, at the position the window's mouse gave.
    ASSERT_EQ(x.xdotool("search --sync --name pc98view mousemove --window %1 100 120"), 0);
    EXPECT_TRUE(waitfor([&] { return platform::st16(s.st, platform::ST_MOUSEY) == 60; }));
    EXPECT_TRUE(x.grab(name, &img));
    EXPECT_EQ(img.at(100, 120), 0u);
    platform::setst16(s.st, platform::ST_CURSORFLAG, 0);
    EXPECT_TRUE(waitfor([&] { return x.grab(name, &img) && img.at(100, 120) == 0xFFFFFFu; }));

    double before = cputime(view);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_LT(cputime(view) - before, 0.3);
    EXPECT_EQ(terminate(view), 0);
}

// On a screen 768 pixels high the window takes the screen at its own size; F2 doubles it and
// halves it again, and a window made larger by hand shows the picture doubled and centred.
TEST(Viewer, FitsASmallScreenAndSwitchesItsScale)
{
    if (xmissing()) GTEST_SKIP() << "Xvfb or xdotool not installed";
    screenfile s;
    ASSERT_NE(s.mem, nullptr);
    for (int p = 0; p < 3; p++) s.mem[p * platform::PLANESIZE] = 0x80;  // (0, 0) in colour 7
    kittest::xserver x(1366, 768);
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    pid_t view = startviewer(x, {s.path});
    ASSERT_TRUE(waitfor([&] { return s.st[platform::ST_VIEWER] == 1; }))
        << "the viewer did not attach";
    kittest::windowimage img;
    auto sized = [&](int w, int h) {
        return waitfor(
            [&] { return x.grab("pc98view", &img) && img.width == w && img.height == h; });
    };
    auto pointer = [&](int wx, int wy, int sx, int sy) {
        return x.xdotool("search --sync --name pc98view mousemove --window %1 " +
                         std::to_string(wx) + " " + std::to_string(wy)) == 0 &&
               waitfor([&] {
                   return platform::st16(s.st, platform::ST_MOUSEX) == sx &&
                          platform::st16(s.st, platform::ST_MOUSEY) == sy;
               });
    };
    auto key = [&](const char* k) {
        return x.xdotool(std::string("search --sync --name pc98view windowfocus --sync %1 key ") +
                         k);
    };

    EXPECT_TRUE(sized(640, 400)) << img.width << "x" << img.height;
    EXPECT_TRUE(pointer(200, 100, 200, 100));
    EXPECT_EQ(key("F2"), 0);
    EXPECT_TRUE(sized(1280, 800)) << img.width << "x" << img.height;
    EXPECT_TRUE(pointer(200, 100, 100, 50));
    EXPECT_EQ(x.xdotool("search --sync --name pc98view windowsize %1 1300 820"), 0);
    EXPECT_TRUE(sized(1300, 820)) << img.width << "x" << img.height;
    EXPECT_TRUE(waitfor([&] { return x.grab("pc98view", &img) && img.at(11, 11) == 0xFFFFFFu; }));
    EXPECT_EQ(img.at(9, 9), 0u);
    EXPECT_EQ(img.at(12, 10), 0u);
    EXPECT_TRUE(pointer(210, 110, 100, 50));
    EXPECT_EQ(key("F2"), 0);
    EXPECT_TRUE(sized(640, 400)) << img.width << "x" << img.height;
    EXPECT_EQ(s.st[platform::ST_KEYWRITE], 0) << "F2 is the window's own key";
    EXPECT_EQ(terminate(view), 0);
}

// A screen file from pgram's Save, in a window of its own named after it: its rows white
// where a pixel is set, nothing outside its band, and the file never written.
TEST(Viewer, ShowsAScreenFileReadOnly)
{
    if (xmissing()) GTEST_SKIP() << "Xvfb or xdotool not installed";
    std::string dir = kittest::mktempdir();
    std::string path = dir + "/SHOT.PGM";
    {
        kittest::memscreen s;
        for (int y = 100; y < 120; y++)
            for (int b = 20; b < 40; b++)
                s.plane(platform::GREEN)[y * 80 + b] = 0xFF;    // x 160..319
        s.plane(platform::BLUE)[300 * 80 + 10] = 0xA5;          // x 80, 82, 85, 87 of row 300
        for (int p = 0; p < 3; p++) s.plane(p)[5 * 80] = 0xFF;  // row 5: outside the band
        ASSERT_EQ(pc98::savescrn(path.c_str(), 20, 399), 0);
    }
    std::string bytes = kittest::readfile(path);
    kittest::xserver x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    pid_t view = startviewer(x, {path});
    kittest::windowimage img;
    ASSERT_TRUE(waitfor([&] {
        return x.grab("pc98view: " + path, &img) && img.at(321, 201) == 0xFFFFFF;
    })) << "no window showing the file";
    EXPECT_EQ(img.width, 1280);
    struct {
        int x, y;
        uint32_t rgb;
    } pixels[] = {{160, 100, 0xFFFFFF}, {319, 119, 0xFFFFFF}, {159, 100, 0}, {320, 110, 0},
                  {200, 120, 0},        {80, 300, 0xFFFFFF},  {81, 300, 0},  {82, 300, 0xFFFFFF},
                  {84, 300, 0},         {87, 300, 0xFFFFFF},  {0, 5, 0},     {0, 20, 0}};
    for (const auto& p : pixels)
        EXPECT_EQ(img.at(2 * p.x + 1, 2 * p.y + 1), p.rgb) << p.x << "," << p.y;
    EXPECT_EQ(x.xdotool("search --sync --name SHOT.PGM windowfocus --sync %1 mousemove --window %1 "
                        "300 300 click 1 key a Return"),
              0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(waitpid(view, nullptr, WNOHANG), 0) << "a click, a and Return leave it open";
    // q closes a picture alone.
    // (xdotool may fail on the window that went away under its key.)
    x.xdotool("search --sync --name SHOT.PGM windowfocus --sync %1 key q");
    int status = -1;
    EXPECT_TRUE(waitfor([&] { return waitpid(view, &status, WNOHANG) == view; }));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(kittest::readfile(path), bytes);
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    EXPECT_EQ(names, std::vector<std::string>{"SHOT.PGM"});
    kittest::rmtree(dir);
}

// A dump of the planes alone, in a window of its own in its colours: it takes no input,
// is never written, and Esc closes it.
TEST(Viewer, ShowsADumpOfThePlanesReadOnly)
{
    if (xmissing()) GTEST_SKIP() << "Xvfb or xdotool not installed";
    kittest::scopeddir dir;
    std::string dump(platform::PLANEBYTES, '\0');
    dump[platform::GREEN * platform::PLANESIZE + 200 * 80 + 37] = '\xFF';  // x 296..303, y 200
    kittest::writefile("plot.bin", dump);
    kittest::xserver x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    pid_t view = startviewer(x, {dir.path() + "/plot.bin"});
    kittest::windowimage img;
    EXPECT_TRUE(waitfor([&] { return x.grab("plot.bin", &img) && img.at(600, 401) == 0x00FF00u; }));
    EXPECT_EQ(x.xdotool("search --sync --name plot.bin windowfocus --sync %1 mousemove --window %1 "
                        "300 300 click 1 key a"),
              0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(waitpid(view, nullptr, WNOHANG), 0) << "a click and a key leave it open";
    x.xdotool("search --sync --name plot.bin windowfocus --sync %1 key Escape");
    int status = -1;
    EXPECT_TRUE(waitfor([&] { return waitpid(view, &status, WNOHANG) == view; }));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(kittest::readfile("plot.bin"), dump);
}

// pc98run names its program in the window's title.
TEST(Viewer, Pc98runNamesTheProgram)
{
    if (xmissing()) GTEST_SKIP() << "Xvfb or xdotool not installed";
    screenfile s;
    kittest::xserver x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    std::vector<std::string> env = viewerenv;
    env.push_back("DISPLAY=" + x.display);
    env.push_back("PC98_VRAM=" + s.path);
    // The program runs until the test has looked.
    std::string stop = s.dir + "/stop";
    pid_t run = kittest::startproc({kittest::binpath("pc98run"), "/bin/sh", "-c",
                                    "while ! test -e \"$0\"; do sleep 0.05; done", stop},
                                   env);
    kittest::windowimage img;
    EXPECT_TRUE(waitfor([&] { return x.grab("pc98view: sh", &img); }));
    kittest::writefile(stop, "");
    int status = -1;
    EXPECT_TRUE(waitfor([&] { return waitpid(run, &status, WNOHANG) == run; }));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Help, usage errors and files that cannot be shown, with no display at all: nothing is
// created and no file is changed.
TEST(Viewer, HelpUsageAndRefusalsCreateNothing)
{
    const std::string viewusage = "usage: pc98view [--title text] [screen-file]\n";
    const std::string runusage = "usage: pc98run program [arguments...]\n";
    const std::string nodisplay =
        "pc98view: no display for the window (DISPLAY is not set or names no display that can be "
        "opened)\n";
    std::string screen(platform::VRAMSIZE, '\0');
    std::memcpy(&screen[platform::PLANEBYTES], "P98S", 4);
    const std::map<std::string, std::string> files = {
        {"junk", "not a screen"}, {"other.bin", std::string(110000, '\x5a')}, {"screen", screen}};
    // clang-format off
    struct {
        const char* what;
        const char* program;
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {"viewer help", "pc98view", {"--help"}, 0, viewusage, ""},
        {"runner help", "pc98run", {"--help"}, 0, runusage, ""},
        {"viewer, unknown option", "pc98view", {"-x"}, 2, "", viewusage},
        {"viewer, two files", "pc98view", {"a", "b"}, 2, "", viewusage},
        {"viewer, title without text", "pc98view", {"--title"}, 2, "", viewusage},
        {"viewer, a short file that is no screen file", "pc98view", {"junk"}, 1, "",
         "pc98view: junk is neither a graphics screen nor a screen file\n"},
        {"viewer, 110,000 bytes of other data", "pc98view", {"other.bin"}, 1, "",
         "pc98view: other.bin is neither a graphics screen nor a screen file\n"},
        {"viewer, a file that is not there", "pc98view", {"NOSUCH.PGM"}, 1, "",
         "pc98view: NOSUCH.PGM: No such file or directory\n"},
        {"viewer, no display", "pc98view", {"screen"}, 1, "", nodisplay},
    };
    // clang-format on
    for (const auto& c : cases) {
        kittest::progcase pc;
        pc.args = c.args;
        pc.env = {{"TMPDIR", "."}};
        pc.files = files;
        kittest::progrun r = kittest::runprog(c.program, pc);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        // Without a display the libraries may say so in their own words first.
        std::string err = r.err;
        if (c.err == nodisplay && err.size() > nodisplay.size())
            err = err.substr(err.size() - nodisplay.size());
        EXPECT_EQ(err, c.err) << c.what << ": " << r.err;
        EXPECT_EQ(r.files, files) << c.what;
    }
}

}  // namespace
