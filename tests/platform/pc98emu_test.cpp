/*
 * Drives the screen, keyboard, mouse and hardcopy calls of pc98 on the host and checks what they
 * answer. Input comes from a script named by PC98_INPUT, from standard input, or from a viewer
 * that writes into the state block behind the screen planes; the Script fixture resets the script
 * between tests. Cases that end the program run through exitstatus, and those that need a process
 * of their own fork one. The rest covers mapping the graphics memory from files, starting other
 * programs, and the processor time a waiting program uses.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include "pc98/console.h"
#include "pc98/graph.h"
#include "pc98/hcopy.h"
#include "pc98/keys.h"
#include "pc98/mouse.h"
#include "platform/answer.h"
#include "platform/keys.h"
#include "platform/mousedrv.h"
#include "platform/script.h"
#include "platform/spawn.h"
#include "platform/vram.h"
#include "tests/support/doubles.h"
#include "tests/support/files.h"

namespace {

// The host mouse driver and keyboard over an input script in a fresh directory.
struct Script : ::testing::Test {
    kittest::scopeddir dir;
    kittest::memscreen screen;
    kittest::mapenv env;
    pc98::pcstate pc;
    // Script state lives in the platform and outlasts a fixture, so it is cleared on the way in
    // and on the way out; otherwise steps left over from one test would feed the next.
    Script() { platform::scriptreset(); }
    ~Script() override { platform::scriptreset(); }
    void use(const std::string& text)
    {
        kittest::writefile(dir.path() + "/script", text);
        env.vars["PC98_INPUT"] = dir.path() + "/script";
        // Comes last, when file and variable are both in place. The script is read at the next
        // input call and not here, which is why a bad script ends the program inside ending() and
        // not in use().
        platform::scriptreset();
    }
    pc98::msstate poll()
    {
        pc98::msstate st{0, 0, 0, 0};
        pc98::msstat(pc, &st);
        return st;
    }
    // The status the program ends with, and what it wrote on standard error.
    template <typename F>
    std::pair<int, std::string> ending(F f)
    {
        // Standard error is captured before f runs, so that the message written on the way out is
        // in the text read afterwards.
        kittest::capturefd err(stderr);
        int status = kittest::exitstatus(f);
        return {status, err.text()};
    }
};

TEST_F(Script, MouseStepsAnswerTheirPolls)
{
    // A mouse step gives x, y, the buttons held ('-' for none) and how many polls it answers, 1 if
    // left out. So "30 40 L 2" fills the second and third rows of the table below. Once the key
    // step is next, polls repeat the last place, 1 2, with the buttons up. Coordinates off the
    // screen, -5 and 700, come through unclipped.
    use("# a comment\n"
        "mouse 10 20 -\n"
        "\n"
        "mouse 30 40 L 2\n"
        "mouse -5 700 R\n"
        "mouse 1 2 LR\n"
        "key a\n");
    pc98::msinit(pc);
    struct {
        int x, y, left, right;
    } want[] = {{10, 20, 0, 0}, {30, 40, 1, 0}, {30, 40, 1, 0}, {-5, 700, 0, 1},
                {1, 2, 1, 1},   {1, 2, 0, 0},   {1, 2, 0, 0}};
    for (const auto& w : want) {
        pc98::msstate st = poll();
        EXPECT_EQ(st.x, w.x);
        EXPECT_EQ(st.y, w.y);
        EXPECT_EQ(st.left, w.left);
        EXPECT_EQ(st.right, w.right);
    }
    EXPECT_EQ(pc98::getch(), 'a');
}

TEST_F(Script, KeyStepsGoOnlyToBlockingReads)
{
    use("key ESC\n"
        "mouse 5 5 L 3\n"
        "key UP\n"
        "key 0x41\n"
        "key SPACE\nkey ENTER\nkey DOWN\nkey LEFT\nkey RIGHT\n");
    // A key step waits for a blocking read and is not announced: kbhit answers 0 although ESC is
    // the next step.
    EXPECT_EQ(pc98::kbhit(), 0);
    pc98::kbflush();  // cannot swallow a key step
    EXPECT_EQ(pc98::getch(), 0x1B);
    EXPECT_EQ(pc98::getch(), 0x0B);  // passing over the mouse step
    EXPECT_EQ(pc98::getch(), 0x41);
    for (int k : {0x20, 0x0D, 0x0A, 0x08, 0x0C}) EXPECT_EQ(pc98::getch(), k);
}

TEST_F(Script, TypedKeysWaitAndAreFlushed)
{
    // Unlike a key step, typed text counts as keys already waiting, once the steps before it are
    // used. The first poll takes the first mouse step and frees x and y; getch reads x, and the
    // flush drops y. The second poll frees z in the same way, and q is left for the blocking read.
    use("mouse 1 1 - \n"
        "type x\n"
        "type y\n"
        "mouse 2 2 R\n"
        "type z\n"
        "key q\n");
    pc98::msinit(pc);
    EXPECT_EQ(pc98::kbhit(), 0);
    poll();  // uses the first step: x and y are now waiting
    EXPECT_NE(pc98::kbhit(), 0);
    EXPECT_EQ(pc98::getch(), 'x');
    pc98::kbflush();
    EXPECT_EQ(pc98::kbhit(), 0);
    pc98::msstate st = poll();
    EXPECT_EQ(st.right, 1);
    EXPECT_EQ(pc98::getch(), 'z');
    EXPECT_EQ(pc98::getch(), 'q');
}

TEST_F(Script, DumpWritesThePlanes)
{
    use("dump " + dir.path() +
        "/one.bin\n"
        "key a\n"
        "dump " +
        dir.path() +
        "/two.bin\n"
        "key b\n");
    pc98::gpset(0, 0, 7);
    EXPECT_EQ(pc98::getch(), 'a');  // the dump before the key is done when the key is read
    // The last dot of the screen: byte 399 * 80 + 79 = 31999 of a plane, lowest bit. Colour 2 sets
    // it in the second plane alone, at 32768 + 31999 in the dump, while colour 7 at 0,0 set the
    // top bit of the first byte in all three planes. The file is 3 * 32768 = 98304 bytes.
    pc98::gpset(639, 399, 2);
    EXPECT_EQ(pc98::getch(), 'b');
    std::string one = dir.file("one.bin"), two = dir.file("two.bin");
    ASSERT_EQ(one.size(), 98304u);
    ASSERT_EQ(two.size(), 98304u);
    EXPECT_EQ(uint8_t(one[0]), 0x80);
    EXPECT_EQ(uint8_t(one[32768]), 0x80);
    EXPECT_EQ(uint8_t(one[65536]), 0x80);
    EXPECT_EQ(uint8_t(two[32768 + 31999]), 0x01);
    EXPECT_EQ(uint8_t(two[31999]), 0x00);
}

TEST_F(Script, AScriptThatRunsOutEndsTheProgram)
{
    use("key a\n");
    EXPECT_EQ(pc98::getch(), 'a');
    auto end = ending([] { pc98::getch(); });
    EXPECT_EQ(end.first, 3);
    EXPECT_EQ(end.second, "pc98: input script used up\n");
}

TEST_F(Script, PollingForEverEndsTheProgram)
{
    use("mouse 1 1 -\nkey a\n");
    pc98::msinit(pc);
    pc98::msstate st{0, 0, 0, 0};
    // After its one mouse step the script stands at a key step, which polls never pass. Without a
    // limit on fruitless polls this loop would run for ever. The kbhit loop over an empty script
    // below must end in the same way.
    auto end = ending([&] {
        for (;;) pc98::msstat(pc, &st);
    });
    EXPECT_EQ(end.first, 3);
    EXPECT_EQ(end.second, "pc98: input script used up\n");
    platform::scriptreset();
    use("");
    auto end2 = ending([] {
        for (;;) pc98::kbhit();
    });
    EXPECT_EQ(end2.first, 3);
}

TEST_F(Script, MousewinFromAScript)
{
    use("mouse 100 100 - 5\n"
        "mouse 120 130 R\n"
        "mouse 50 60 - 3\n"
        "mouse 40 30 L\n");
    pc98::msinit(pc);
    pc98::setmscur(pc, 0);
    pc98::mson(pc);
    pc98::rect r;
    pc98::mousewin(pc, &r);
    // The right button sets the first corner and the left one the second. The corners come back as
    // clicked, not sorted: x0 is 120 and x1 is 40, so a caller must not expect x0 <= x1.
    EXPECT_EQ(r.x0, 120);
    EXPECT_EQ(r.y0, 130);
    EXPECT_EQ(r.x1, 40);
    EXPECT_EQ(r.y1, 30);
}

TEST_F(Script, KeysAndMouseEndWithTheScript)
{
    // mousewin gives up with an empty rectangle where no mouse step can come any more: at
    // the end of the script, or at a key step, which only a blocking key read passes.
    for (const char* script : {"", "mouse 120 130 R\n", "mouse 120 130 R\nkey a\nmouse 1 1 L\n"}) {
        use(script);
        pc98::msinit(pc);
        pc98::setmscur(pc, 0);
        pc98::mson(pc);
        // Starts with values other than zero, so that the zeros checked below must have been
        // written by mousewin.
        pc98::rect r{1, 2, 3, 4};
        pc98::mousewin(pc, &r);
        EXPECT_EQ(r.x0, 0) << script;
        EXPECT_EQ(r.x1, 0) << script;
        EXPECT_EQ(r.y0, 0) << script;
        EXPECT_EQ(r.y1, 0) << script;
        // The single mson above made the count 1; mousewin must leave it so on the way out, even
        // when it gives up.
        EXPECT_EQ(pc98::msshown(pc), 1) << script;
    }
    use("type a\nmouse 1 1 L\nkey b\n");
    EXPECT_FALSE(platform::keysended());
    EXPECT_EQ(pc98::getch(), 'a');
    // A mouse step is still ahead here. Reading b passes over it and uses the last step, after
    // which both keys and mouse are at their end.
    EXPECT_FALSE(platform::mouseended());
    EXPECT_FALSE(platform::keysended());
    EXPECT_EQ(pc98::getch(), 'b');
    EXPECT_TRUE(platform::keysended());
    EXPECT_TRUE(platform::mouseended());
}

TEST_F(Script, BadLinesAndMissingScripts)
{
    for (const char* bad : {"mouse 1\n", "mouse 1 2 X\n", "key\n", "key ab\n", "key 0x1FF\n",
                            "jump\n", "mouse 1 2 L 0\n"}) {
        use(bad);
        auto end = ending([] { pc98::getch(); });
        EXPECT_EQ(end.first, 3) << bad;
        EXPECT_NE(end.second.find("bad input script line 1"), std::string::npos) << bad;
    }
    env.vars["PC98_INPUT"] = dir.path() + "/missing";
    platform::scriptreset();
    auto end = ending([] { pc98::kbhit(); });
    EXPECT_EQ(end.first, 3);
}

TEST_F(Script, NoDriverMeansNoMouse)
{
    env.vars["PC98_MOUSE"] = "none";
    pc98::msinit(pc);
    EXPECT_EQ(pc98::msflag(pc), 0);
    // Starts as ones, so the zero below shows that mousewin filled it in. With no driver it has to
    // return at once, for no click could ever end the wait.
    pc98::rect r{1, 1, 1, 1};
    pc98::mousewin(pc, &r);
    EXPECT_EQ(r.x0 | r.x1 | r.y0 | r.y1, 0);
}

TEST_F(Script, HostDriverKeepsPointerStateForTheViewer)
{
    pc98::msinit(pc);
    uint8_t* st = platform::state();
    // The cursor flag in the state block is -1 while the cursor is hidden and 0 while it is shown.
    // The driver counts calls of mson and msoff: two of mson make 2, so the first msoff leaves 1
    // and the flag stays 0, and the second brings it back to -1.
    EXPECT_EQ(platform::st16(st, platform::ST_CURSORFLAG), -1);
    pc98::setmscur(pc, 2);
    pc98::setmscur(pc, 2);
    EXPECT_EQ(platform::st16(st, platform::ST_HOTY), 4);
    EXPECT_EQ(st[platform::ST_SHAPEGIVEN], 1);
    pc98::mson(pc);
    EXPECT_EQ(platform::st16(st, platform::ST_CURSORFLAG), 0);
    pc98::mson(pc);
    EXPECT_EQ(platform::st16(st, platform::ST_CURSORFLAG), 0);
    pc98::msoff(pc);
    EXPECT_EQ(platform::st16(st, platform::ST_CURSORFLAG), 0);  // counter 1: still shown
    pc98::msoff(pc);
    EXPECT_EQ(platform::st16(st, platform::ST_CURSORFLAG), -1);
    pc98::msmove(pc, 33, 44);
    EXPECT_EQ(platform::st16(st, platform::ST_MOUSEX), 33);
    EXPECT_EQ(platform::st16(st, platform::ST_MOUSEY), 44);
    // Written straight into the state block as a viewer would do it: bit 1 is the left button and
    // bit 2 the right, so 2 must be read as right alone.
    st[platform::ST_BUTTONS] = 2;
    pc98::msstate m = poll();
    EXPECT_EQ(m.x, 33);
    EXPECT_EQ(m.right, 1);
    EXPECT_EQ(m.left, 0);
}

// The viewer's side written by hand: "+L" counts a press of the left button and sets its bit,
// "-L" clears it (R the right button); "?X" polls and expects X: '-', L, R or LR.
TEST_F(Script, ClicksBetweenPollsAreLatched)
{
    struct {
        const char* what;
        // A poll reports at most one new press of a button. Clicks missed between polls are handed
        // out one at a time with a released poll between them, so two quick clicks read L, -, L,
        // -. A release and a new press between two polls likewise show as one released poll before
        // the held button.
        const char* steps;
    } cases[] = {
        {"a click over before the next poll", "?- +L -L ?L ?- ?-"},
        {"a press held over polls", "+L ?L ?L -L ?-"},
        {"two clicks between polls", "+L -L +L -L ?L ?- ?L ?- ?-"},
        {"a click while held", "+L ?L -L +L ?- ?L -L ?-"},
        {"a right click", "+R -R ?R ?-"},
        {"both buttons clicked", "+L -L +R -R ?LR ?-"},
        {"a click, then another held", "+L -L +L ?L ?- ?L ?L -L ?-"},
        {"a click before a reset is forgotten", "+L -L !reset ?- ?-"},
    };
    uint8_t* st = platform::state();
    for (const auto& c : cases) {
        pc98::msinit(pc);
        std::string steps = c.steps, got;
        for (size_t i = 0; i < steps.size();) {
            size_t j = steps.find(' ', i);
            std::string w = steps.substr(i, j == std::string::npos ? std::string::npos : j - i);
            i = j == std::string::npos ? steps.size() : j + 1;
            int bit = w.find('R') != std::string::npos && w[0] != '?' ? 2 : 1;
            if (w[0] == '+') {
                // bit / 2 turns the button bits 1 and 2 into 0 and 1, the places of the left and
                // right press counts, one byte each. The count goes up before the bit is set and
                // is not lowered on release; it is all that tells of a click that came and went
                // unseen.
                st[platform::ST_PRESSES + bit / 2]++;
                st[platform::ST_BUTTONS] = uint8_t(st[platform::ST_BUTTONS] | bit);
            } else if (w[0] == '-') {
                st[platform::ST_BUTTONS] = uint8_t(st[platform::ST_BUTTONS] & ~bit);
            } else if (w == "!reset") {
                pc98::msinit(pc);
            } else {
                pc98::msstate m = poll();
                got += std::string(got.empty() ? "" : " ") + "?" + (m.left ? "L" : "") +
                       (m.right ? "R" : "") + (m.left || m.right ? "" : "-");
            }
        }
        // The expected text is made of the '?' words of the steps themselves: "+L -L ?L ?- ?-"
        // gives "?L ?- ?-". At the last word find answers npos, and the huge length that results
        // is cut by substr at the end of the string.
        std::string want;
        for (size_t i = 0; (i = steps.find('?', i)) != std::string::npos; i++)
            want += std::string(want.empty() ? "" : " ") + steps.substr(i, steps.find(' ', i) - i);
        EXPECT_EQ(got, want) << c.what;
    }
}

TEST_F(Script, ViewerKeysComeThroughTheRing)
{
    uint8_t* st = platform::state();
    for (char k : {'a', 'b', '\x0b'}) platform::ringput(st, uint8_t(k));
    EXPECT_EQ(platform::get32(st + platform::ST_KEYWRITE), 3) << "the count little-endian";
    // With standard input at its end the ring is the one source of keys. Once its three keys are
    // read, nothing more can come and getch ends the program instead of waiting.
    std::freopen("/dev/null", "r", stdin);
    EXPECT_NE(pc98::kbhit(), 0);
    EXPECT_EQ(pc98::getch(), 'a');
    EXPECT_EQ(pc98::getch(), 'b');
    EXPECT_EQ(pc98::getch(), 0x0B);
    EXPECT_EQ(pc98::kbhit(), 0);
    auto end = ending([] { pc98::getch(); });  // standard input at its end, no viewer
    EXPECT_EQ(end.first, 3);
    EXPECT_EQ(end.second, "pc98: no more input\n");
}

TEST_F(Script, KeysEndOnlyWhenStandardInputEnds)
{
    // Standard input a pipe whose writer sends a key after a while and closes after another:
    // an empty pipe is no end, so keysended waits for the key, and later for the close.
    using ms = std::chrono::milliseconds;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        close(fds[0]);
        usleep(300000);
        if (write(fds[1], "k", 1) != 1) _exit(1);
        usleep(300000);
        _exit(0);
    }
    // The parent has to give up its own writing end. While it is open the pipe cannot reach its
    // end, and the second keysended would wait for ever.
    close(fds[1]);
    int saved = dup(0);
    dup2(fds[0], 0);
    close(fds[0]);
    // An end of file met by an earlier test stays marked in stdin and would hide the new input.
    // For the same reason the mark is cleared again once the old descriptor is back.
    std::clearerr(stdin);
    auto start = std::chrono::steady_clock::now();
    auto since = [&] {
        return std::chrono::duration_cast<ms>(std::chrono::steady_clock::now() - start);
    };
    EXPECT_FALSE(platform::keysended());
    // The writer waits 300 ms before the key and 300 ms more before it exits. The clock starts
    // only after the fork, so the limits of 250 and 550 ms leave 50 ms for what has gone by.
    EXPECT_GE(since(), ms(250)) << "waited for the key";
    EXPECT_EQ(pc98::getch(), 'k');
    EXPECT_TRUE(platform::keysended());
    EXPECT_GE(since(), ms(550)) << "waited for the end";
    waitpid(writer, nullptr, 0);
    dup2(saved, 0);
    close(saved);
    std::clearerr(stdin);
}

// Reads a grey PNG: width, height and the pixels.
bool readpng(const std::string& path, int* w, int* h, std::vector<uint8_t>* px)
{
    png_image image{};
    // libpng needs the version set before the first call. PNG_FORMAT_GRAY then gives one byte a
    // pixel, and a row stride of 0 packs the rows without gaps, so pixel x, y is at y * w + x. If
    // the header cannot be read, the outputs stay untouched.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_GRAY;
    px->resize(PNG_IMAGE_SIZE(image));
    bool ok = png_image_finish_read(&image, nullptr, px->data(), 0, nullptr);
    *w = int(image.width);
    *h = int(image.height);
    png_image_free(&image);
    return ok;
}

TEST_F(Script, GcpDeviceLogsAndRendersEachCopy)
{
    mkdir((dir.path() + "/gcp").c_str(), 0755);
    env.vars["PC98_GCP"] = dir.path() + "/gcp";
    pc98::gpset(10, 20, 1);
    pc98::gpset(12, 21, 4);
    // The rectangle is given as x0, x1, y0, y1 with both ends included: 10 to 13 by 20 to 21 makes
    // 4 by 2 pixels. The dot at 12, 21 falls at 1 * 4 + 2 = 6, and colours 1 and 4 both print
    // black. The large copy doubles each dot, so px[0] and px[1 + 8] belong to the same black
    // square and px[2] is already white.
    EXPECT_EQ(pc98::hcopys(pc, pc98::rect{10, 13, 20, 21}), 0);
    EXPECT_EQ(pc98::hcopyl(pc, pc98::rect{10, 13, 20, 21}), 0);
    EXPECT_EQ(kittest::readfile(dir.path() + "/gcp/GCP.LOG"),
              "C0010001300200021S\nC0010001300200021L\n");
    int w, h;
    std::vector<uint8_t> px;
    ASSERT_TRUE(readpng(dir.path() + "/gcp/GCP0001.PNG", &w, &h, &px));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(px, (std::vector<uint8_t>{0, 255, 255, 255, 255, 255, 0, 255}));
    ASSERT_TRUE(readpng(dir.path() + "/gcp/GCP0002.PNG", &w, &h, &px));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1 + 8], 0);
    EXPECT_EQ(px[2], 255);
}

TEST_F(Script, GcpIsNoDeviceWithoutItsDirectory)
{
    kittest::writefile(dir.path() + "/GCP", "");
    env.vars["PC98_GCP"] = dir.path() + "/GCP";  // a plain file, not a directory
    kittest::capturefd err(stderr);
    EXPECT_EQ(pc98::hcopyl(pc, pc98::rect{0, 639, 0, 399}), -1);
    EXPECT_EQ(err.text(), "No hardcopy device\r\n");
    // The plain file must still be empty: it was neither taken for a log nor replaced by a
    // directory.
    EXPECT_EQ(dir.file("GCP"), "");
}

TEST_F(Script, GcpCopyThatCannotBeWrittenFails)
{
    std::string gcp = dir.path() + "/gcp";
    mkdir(gcp.c_str(), 0755);
    env.vars["PC98_GCP"] = gcp;
    EXPECT_EQ(pc98::hcopyl(pc, pc98::rect{0, 9, 0, 9}), 0);
    // the log cannot be appended to: the device did not take the command
    unlink((gcp + "/GCP.LOG").c_str());
    // A directory under the log's name cannot be opened for writing by anyone, root included, so
    // this failure does not hang on permissions.
    mkdir((gcp + "/GCP.LOG").c_str(), 0755);
    EXPECT_EQ(pc98::hcopyl(pc, pc98::rect{0, 9, 0, 9}), -1);
    // the directory gone: the device cannot be opened any more
    rmdir((gcp + "/GCP.LOG").c_str());
    kittest::rmtree(gcp);
    kittest::capturefd err(stderr);
    EXPECT_EQ(pc98::hcopys(pc, pc98::rect{0, 9, 0, 9}), -1);
    EXPECT_EQ(err.text(), "Hardcopy device open error\r\n");
}

TEST(Vram, TemporaryFileIsMadeExportedAndRemoved)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        unsetenv("PC98_VRAM");
        // The child drops the memory and the name it inherited, so grinit has to make a file of
        // its own and export its path in PC98_VRAM.
        platform::setvram(nullptr);
        pc98::grinit();
        pc98::gpset(0, 0, 7);
        const char* path = getenv("PC98_VRAM");
        struct stat sb {};
        bool ok = path && stat(path, &sb) == 0 && sb.st_size == platform::VRAMSIZE;
        std::string msg = ok ? path : "";
        ssize_t w = write(fds[1], msg.c_str(), msg.size());
        (void)w;
        // std::exit and not _exit, so that functions registered for the end of the program run.
        // The parent looks for the file only after waitpid, when it must be gone.
        std::exit(0);
    }
    // With this end closed, a child that sent an empty path makes read answer 0, and the check
    // below fails instead of the test hanging.
    close(fds[1]);
    char buf[4096];
    ssize_t n = read(fds[0], buf, sizeof buf);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_GT(n, 0);
    std::string path(buf, size_t(n));
    EXPECT_NE(access(path.c_str(), F_OK), 0) << path << " left behind";
}

TEST(Vram, NamedFileIsSharedAndPlanesOnlyFilesShowEveryColour)
{
    kittest::scopeddir d;
    std::string path = d.path() + "/screen";
    uint8_t* a = platform::mapvram(path, platform::vrammap::create);
    ASSERT_NE(a, nullptr);
    uint8_t* b = platform::mapvram(path, platform::vrammap::shared);
    ASSERT_NE(b, nullptr);
    a[5] = 0x42;
    a[platform::PLANEBYTES + platform::ST_BUTTONS] = 1;
    EXPECT_EQ(b[5], 0x42);
    EXPECT_EQ(b[platform::PLANEBYTES + platform::ST_BUTTONS], 1);
    uint8_t* ro = platform::mapvram(path, platform::vrammap::readonly);
    ASSERT_NE(ro, nullptr);
    EXPECT_EQ(ro[5], 0x42);
    ro[6] = 0x43;  // a private copy: the file never sees it
    EXPECT_EQ(a[6], 0);
    // A file of the three planes alone, without a state block, may be mapped for reading. Its
    // colours must then be the eight full ones: bit 2 is red, bit 4 green and bit 1 blue, so
    // colour 6 gives 255, 255, 0.
    kittest::writefile(d.path() + "/planes", std::string(98304, '\x11'));
    uint8_t* p = platform::mapvram(d.path() + "/planes", platform::vrammap::readonly);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[98303], 0x11);
    for (int c = 0; c < 8; c++) {
        uint8_t rgb[3];
        platform::showncolour(p + platform::PLANEBYTES, c, rgb);
        EXPECT_EQ(rgb[0], (c & 2) ? 255 : 0);
        EXPECT_EQ(rgb[1], (c & 4) ? 255 : 0);
        EXPECT_EQ(rgb[2], (c & 1) ? 255 : 0);
    }
}

// Only a file the platform made is ever written as a graphics memory: any other is refused,
// whatever its size, and left byte for byte as it was; a missing file is made only on request.
TEST(Vram, OtherFilesAreRefusedAndLeftAsTheyWere)
{
    kittest::scopeddir d;
    std::string screen(platform::VRAMSIZE, '\0');
    // The mark stands at the start of the state block, right behind the planes. The unmarked copy
    // differs from it in one byte, so size alone cannot be what lets a file in.
    std::memcpy(&screen[platform::PLANEBYTES], "P98S", 4);
    std::string unmarked = screen;
    unmarked[platform::PLANEBYTES] = 'X';
    struct row {
        const char* what;
        std::string bytes;  // the file ("" none)
        platform::vrammap how;
        bool mapped;
    };
    using m = platform::vrammap;
    const row rows[] = {
        {"a screen the platform made", screen, m::shared, true},
        {"the same, read only", screen, m::readonly, true},
        {"its size without the mark", unmarked, m::shared, false},
        {"110,000 bytes of other data", std::string(110000, '\x5a'), m::create, false},
        {"100 bytes", std::string(100, '\0'), m::readonly, false},
        {"the planes alone, to write", std::string(98304, '\x11'), m::shared, false},
        {"the planes alone, created", std::string(98304, '\x11'), m::create, false},
        {"missing", "", m::shared, false},
        {"missing, read only", "", m::readonly, false},
    };
    for (const row& r : rows) {
        std::string path = d.path() + "/f";
        // The rows share one path. Without this a file from the row before would still be there
        // when a missing one is wanted.
        unlink(path.c_str());
        if (!r.bytes.empty()) kittest::writefile(path, r.bytes);
        uint8_t* mem = platform::mapvram(path, r.how);
        EXPECT_EQ(mem != nullptr, r.mapped) << r.what;
        if (!r.bytes.empty()) {
            EXPECT_EQ(kittest::readfile(path), r.bytes) << r.what;
        } else {
            EXPECT_NE(access(path.c_str(), F_OK), 0) << r.what << ": nothing made";
        }
    }
}

TEST(Spawn, RunsDirectlyWithArgumentsUnchanged)
{
    EXPECT_EQ(platform::runprogram("sh", {"-c", "exit 3"}), 3);
    // After -c and its command, sh takes the next argument as $0. The command compares it with the
    // same text, so a shell in between that acted on the ; > | or $( ) would make the result
    // differ from 0.
    EXPECT_EQ(platform::runprogram("sh", {"-c", "test \"$0\" = 'a;b>c|d $(x)'", "a;b>c|d $(x)"}),
              0);
    EXPECT_EQ(platform::runprogram("no-such-program-here", {}), -1);
    // A program ended by a signal answers 128 plus the signal's number, 143 for TERM; -1 is kept
    // for one that could not be started.
    EXPECT_EQ(platform::runprogram("sh", {"-c", "kill -TERM $$"}), 128 + 15);
}

}  // namespace

namespace {

TEST(Keys, PipedInputIsSharedByKeysAndAnswersInItsOrder)
{
    // Standard input a file: kbhit leaves it to the line reads; each byte goes either to an
    // answer or to a key, in the order of the input. Steps: "kbhit N", "flush", "line TEXT",
    // "noline" (the input has ended), "num V", "nonum" (no number), "endnum" (the input has
    // ended), "key C" (a byte as a character), "ended 0/1" (keysended).
    struct row {
        const char* what;
        // A number skips the blanks before it and stops at the first byte that is not part of it:
        // from "y1e3 rest" the key y is read, then 1000, then the line " rest" with its blank. A
        // refused number takes nothing, so the x of "x7" is still there as a key. 0x1A stops
        // answers until a key read takes it.
        std::string input;
        std::vector<std::string> steps;
    };
    // clang-format off
    const row rows[] = {
        {"a line, then a key", "CYGSS\nx", {"kbhit 0", "flush", "line CYGSS", "key x", "ended 1"}},
        {"numbers leave the line end to the keys", "5 15\ny1e3 rest\n",
         {"num 5", "num 15", "ended 0", "key \n", "key y", "num 1000", "line  rest", "noline"}},
        {"a refused number leaves the byte after it", "x7\n", {"nonum", "key x", "num 7", "key \n"}},
        {"0x1A ends the answers, not the keys", "ab\x1a" "cd\n",
         {"line ab", "noline", "endnum", "key \x1a", "line cd", "noline", "ended 1"}},
        {"CR LF", "one\r\ntwo\r", {"line one", "line two", "noline"}},
    };
    // clang-format on
    for (const row& r : rows) {
        kittest::scopeddir d;
        kittest::memscreen screen;
        platform::scriptreset();
        kittest::writefile(d.path() + "/in", r.input);
        ASSERT_NE(std::freopen((d.path() + "/in").c_str(), "r", stdin), nullptr);
        for (const std::string& step : r.steps) {
            std::string op = step.substr(0, step.find(' '));
            // Everything after the first blank, so the two blanks in "line  rest" mean an expected
            // line that starts with one.
            std::string arg = step.size() > op.size() ? step.substr(op.size() + 1) : "";
            std::string line;
            double v = -1;
            if (op == "kbhit")
                EXPECT_EQ(pc98::kbhit(), std::stoi(arg)) << r.what;
            else if (op == "flush")
                pc98::kbflush();
            else if (op == "line")
                EXPECT_TRUE(platform::readanswer(line) && line == arg) << r.what << ": " << line;
            else if (op == "noline")
                EXPECT_FALSE(platform::readanswer(line)) << r.what << ": " << line;
            else if (op == "num")
                EXPECT_TRUE(platform::readnumber(&v) == 1 && v == std::stod(arg))
                    << r.what << ": " << v;
            else if (op == "nonum")
                EXPECT_EQ(platform::readnumber(&v), 0) << r.what;
            else if (op == "endnum")
                EXPECT_EQ(platform::readnumber(&v), -1) << r.what;
            else if (op == "key")
                EXPECT_EQ(pc98::getch(), uint8_t(arg[0])) << r.what << ": " << step;
            else if (op == "ended")
                EXPECT_EQ(platform::keysended(), arg == "1") << r.what << ": " << step;
            else
                FAIL() << step;
        }
    }
    // The last row's input file went with its directory, so standard input is moved to one that is
    // plainly at its end for whatever runs next.
    std::freopen("/dev/null", "r", stdin);
}

// Child processes that each wait for input on a screen of their own shared with this one,
// marked as watched by a viewer; after a second this process gives each its input. Each
// child's status and the processor time it used.
struct waiter {
    std::function<int()> wait;              // in the child: its status
    std::function<void(uint8_t* st)> give;  // the viewer's part, on the child's state block
};
struct waited {
    // -1 for a child that did not exit by itself but was killed.
    int status;
    double cpu;
};
std::vector<waited> waitcost(const std::vector<waiter>& waiters)
{
    std::vector<uint8_t*> mems;
    std::vector<pid_t> pids;
    for (const waiter& w : waiters) {
        // Shared and not private: after the fork, parent and child must see the same bytes, or the
        // viewer's input would never reach the child.
        void* m = mmap(nullptr, platform::VRAMSIZE, PROT_READ | PROT_WRITE,
                       MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) return {};
        uint8_t* mem = static_cast<uint8_t*>(m);
        platform::initstate(mem + platform::PLANEBYTES);
        // Set before the fork, so the child finds its viewer from the start. With standard input
        // at its end and no viewer, a key read would end the program instead of waiting.
        mem[platform::PLANEBYTES + platform::ST_VIEWER] = 1;
        pid_t pid = fork();
        if (pid == 0) {
            platform::setvram(mem);
            unsetenv("PC98_INPUT");
            unsetenv("PC98_MOUSE");
            platform::scriptreset();
            std::freopen("/dev/null", "r", stdin);
            // _exit leaves out the exit handlers and stream buffers copied from the test program,
            // which are the parent's to run and flush.
            _exit(w.wait());
        }
        mems.push_back(mem);
        pids.push_back(pid);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::vector<waited> out;
    for (size_t i = 0; i < waiters.size(); i++) {
        waiters[i].give(mems[i] + platform::PLANEBYTES);
        int status = 0;
        struct rusage ru {};
        bool ended = false;
        // 250 tries of 20 ms give a child five seconds to end after its input. One that still
        // waits is killed, so a lost input shows as status -1 and not as a hang.
        for (int t = 0; t < 250 && !ended; t++) {
            ended = wait4(pids[i], &status, WNOHANG, &ru) == pids[i];
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!ended) {
            kill(pids[i], SIGKILL);
            wait4(pids[i], &status, 0, &ru);
        }
        munmap(mems[i], platform::VRAMSIZE);
        // User and system time together, in seconds, as wait4 reports them for this one child.
        double cpu = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                     (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
        out.push_back({WIFEXITED(status) ? WEXITSTATUS(status) : -1, cpu});
    }
    return out;
}

// A wait of a second for the viewer's input costs a small part of that second (a busy poll
// takes all of it), and the input still ends the wait.
TEST(Waiting, ForAKeyOrAClickSleepsBetweenPolls)
{
    struct {
        const char* what;
        waiter w;
        int status;
    } cases[] = {
        {"a key read with standard input at its end",
         {[] { return platform::keyboard().getch(); },
          [](uint8_t* st) { platform::ringput(st, 'q'); }},
         'q'},
        {"a poll loop for the left button, ended by a click shorter than a poll",
         {[] {
              pc98::pcstate pc;
              pc98::msinit(pc);
              pc98::msstate m{0, 0, 0, 0};
              while (!m.left) pc98::msstat(pc, &m);
              return 7;
          },
          [](uint8_t* st) {
              // The count goes up before the button is set, and the release order keeps a child
              // from seeing the button without the count. The three stores follow at once, so a
              // poll will most likely find the button up again, and only the count can end its
              // loop.
              __atomic_store_n(&st[platform::ST_PRESSES], uint8_t(1), __ATOMIC_RELEASE);
              __atomic_store_n(&st[platform::ST_BUTTONS], uint8_t(1), __ATOMIC_RELEASE);
              __atomic_store_n(&st[platform::ST_BUTTONS], uint8_t(0), __ATOMIC_RELEASE);
          }},
         7},
    };
    std::vector<waiter> ws;
    for (const auto& c : cases) ws.push_back(c.w);
    std::vector<waited> got = waitcost(ws);
    ASSERT_EQ(got.size(), ws.size());
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].status, cases[i].status) << cases[i].what;
        // Each child waits at least the second that waitcost sleeps. A loop without sleep would
        // use about 1.0 of processor time, so 0.25 tells the two apart and leaves room for a slow
        // machine.
        EXPECT_LT(got[i].cpu, 0.25) << cases[i].what;
    }
}

}  // namespace
