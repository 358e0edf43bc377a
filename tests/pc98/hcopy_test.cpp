/*
 * Drives the screen hardcopy calls against a fake device, a logging mouse driver and a screen in
 * memory, then checks the command written, the driver's log and the messages on stderr. The record
 * pc carries what earlier calls left behind, so the tests that count messages or device tests
 * repeat their calls on one record. The isdevice tests use real files in a scratch directory
 * instead, and make the one call that might block in a child process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pc98/hcopy.h"
#include "pc98/mouse.h"
#include "platform/printer.h"
#include "tests/support/doubles.h"
#include "tests/support/files.h"

namespace {

struct Hcopy : ::testing::Test {
    kittest::memscreen screen;
    kittest::logmouse drv;
    kittest::fakedevices dev;
    pc98::pcstate pc;
    Hcopy() { dev.present["GCP"] = true; }
};

TEST_F(Hcopy, WritesTheCommand)
{
    // After C come left, right, top and bottom in four digits each, then L or S: {0, 639, 20, 399}
    // gives 0000 0639 0020 0399.
    struct {
        pc98::rect r;
        bool large;
        const char* command;
    } cases[] = {
        {{0, 639, 0, 399}, true, "C0000063900000399L"},
        {{0, 639, 0, 399}, false, "C0000063900000399S"},
        {{0, 639, 20, 399}, true, "C0000063900200399L"},
        {{5, 5, 7, 7}, false, "C0005000500070007S"},
    };
    for (const auto& c : cases) {
        kittest::fakedevices d;
        d.present["GCP"] = true;
        pc98::pcstate pc;  // a fresh program each
        EXPECT_EQ(c.large ? pc98::hcopyl(pc, c.r) : pc98::hcopys(pc, c.r), 0);
        EXPECT_EQ(d.written(), c.command);
    }
}

TEST_F(Hcopy, RefusesRectanglesOffTheScreenOrOutOfOrder)
{
    kittest::capturefd err(stderr);
    // Each breaks one bound or one order; column 639 and row 399 are the last valid ones, so 640
    // and 400 just miss.
    const pc98::rect bad[] = {{10, 5, 0, 0},     {0, 640, 0, 399}, {-1, 639, 0, 399},
                              {0, 639, -1, 399}, {0, 639, 0, 400}, {0, 639, 20, 10}};
    for (const auto& r : bad) EXPECT_EQ(pc98::hcopyl(pc, r), -1);
    EXPECT_EQ(dev.written(), "");
    EXPECT_EQ(dev.opens, 0);
    EXPECT_EQ(drv.log(), "");
    EXPECT_EQ(err.text(), "");
}

TEST_F(Hcopy, NoDeviceIsReportedOnce)
{
    dev.present.clear();
    kittest::capturefd err(stderr);
    EXPECT_EQ(pc98::hcopyl(pc, pc98::rect{0, 639, 0, 399}), -1);
    EXPECT_EQ(pc98::hcopys(pc, pc98::rect{0, 639, 0, 399}), -1);
    EXPECT_EQ(pc98::hcopyl(pc, pc98::rect{0, 10, 0, 10}), -1);
    EXPECT_EQ(err.text(), "No hardcopy device\r\n");
    // The missing device is remembered: the later calls fail without another test or message.
    EXPECT_EQ(dev.tests, 1);
    EXPECT_EQ(dev.opens, 0);
}

TEST_F(Hcopy, OpenFailureIsReportedEveryTimeAndTriedAgain)
{
    dev.failopen = true;
    kittest::capturefd err(stderr);
    EXPECT_EQ(pc98::hcopyl(pc, pc98::rect{0, 639, 0, 399}), -1);
    EXPECT_EQ(pc98::hcopyl(pc, pc98::rect{0, 639, 0, 399}), -1);
    EXPECT_EQ(err.text(), "Hardcopy device open error\r\nHardcopy device open error\r\n");
    // A failed open leaves the pointer alone, so no hide reaches the driver.
    EXPECT_EQ(drv.log(), "");
    dev.failopen = false;
    EXPECT_EQ(pc98::hcopyl(pc, pc98::rect{0, 639, 0, 399}), 0);
}

TEST_F(Hcopy, AFailedWriteIsNoSuccess)
{
    dev.full = true;
    EXPECT_EQ(pc98::hcopyl(pc, pc98::rect{0, 639, 0, 399}), -1);
    EXPECT_EQ(pc98::msshown(pc), 0);  // the pointer is shown again all the same
}

TEST_F(Hcopy, PointerIsHiddenAroundTheCommandAndTheCounterComesBack)
{
    // as in a program that never shows the pointer: counter 0 -> -1 -> 0, hide by function 2
    EXPECT_EQ(pc98::hcopys(pc, pc98::rect{0, 639, 0, 399}), 0);
    EXPECT_EQ(drv.log(), "hide");
    EXPECT_EQ(pc98::msshown(pc), 0);
    // With the driver found and the counter at 1, hiding goes by a reset, and the return to 1
    // gives the shape and shows the pointer.
    pc98::msinit(pc);
    pc98::setmscur(pc, 0);
    pc98::mson(pc);
    drv.calls.clear();
    EXPECT_EQ(pc98::hcopyl(pc, pc98::rect{0, 639, 0, 399}), 0);
    EXPECT_EQ(drv.log(), "reset 13h 1 shape 0 3 show");
}

TEST_F(Hcopy, PrinterStreamIsFlushedAroundTheCommand)
{
    kittest::scopeddir d;
    FILE* prn = std::fopen("PRN.TXT", "wb");
    ASSERT_NE(prn, nullptr);
    static char buf[4096];
    std::setvbuf(prn, buf, _IOFBF, sizeof buf);
    platform::setprinter(prn);
    std::fputs("legend", prn);
    // The six bytes are still in the 4096-byte buffer, so finding them in the file below proves a
    // flush by hcopyl.
    EXPECT_EQ(d.file("PRN.TXT"), "");
    EXPECT_EQ(pc98::hcopyl(pc, pc98::rect{0, 639, 0, 399}), 0);
    EXPECT_EQ(d.file("PRN.TXT"), "legend");
    // The stream is taken back before fclose, or the platform would keep a closed one.
    platform::setprinter(nullptr);
    std::fclose(prn);
}

TEST(Isdevice, PlainFilesAndMissingNamesAreNoDevices)
{
    kittest::scopeddir d;
    kittest::writefile(d.path() + "/GCP", "");
    EXPECT_EQ(pc98::isdevice("GCP"), 0);
    EXPECT_EQ(pc98::isdevice("NOSUCH"), 0);
    EXPECT_EQ(pc98::isdevice("/dev/null"), 1);
    EXPECT_FALSE(kittest::readfile(d.path() + "/GCP").size());
}

TEST(Isdevice, AFifoWithoutAReaderIsNoDeviceAndDoesNotBlock)
{
    kittest::scopeddir d;
    ASSERT_EQ(mkfifo((d.path() + "/GCP").c_str(), 0600), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(5);  // a blocking open ends the child by the signal
        _exit(pc98::isdevice("GCP") == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
