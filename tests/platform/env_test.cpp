/*
 * Checks the environment lookup, the ending of a program with a status, and the printer stream.
 * Variables come either from the real environment or from a mapenv that stands in for it, and an
 * empty value must read as nullptr from both.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "platform/env.h"
#include "platform/printer.h"
#include "platform/progexit.h"
#include "tests/support/doubles.h"
#include "tests/support/files.h"

namespace {

TEST(Environment, EmptyCountsAsUnset)
{
    setenv("KIT_TEST_VAR", "", 1);
    EXPECT_EQ(platform::getenv("KIT_TEST_VAR"), nullptr);
    setenv("KIT_TEST_VAR", "x", 1);
    EXPECT_STREQ(platform::getenv("KIT_TEST_VAR"), "x");
    unsetenv("KIT_TEST_VAR");
    EXPECT_EQ(platform::getenv("KIT_TEST_VAR"), nullptr);

    kittest::mapenv env({{"DB2", ""}, {"SYS2", "C:\\SYS"}});
    EXPECT_EQ(platform::getenv("DB2"), nullptr);
    EXPECT_STREQ(platform::getenv("SYS2"), "C:\\SYS");
}

TEST(ProgExit, TestHandlerObservesTheStatus)
{
    EXPECT_EQ(kittest::exitstatus([] { platform::progexit(1); }), 1) << "-1: progexit returned";
}

TEST(Printer, AppendsToTheNamedFile)
{
    kittest::scopeddir d;
    kittest::printercapture cap;
    std::fputs("report\n", platform::printer());
    EXPECT_EQ(cap.text(), "report\n");
}

// closeerr relies on it to tell the printer stream from a report file it must close.
TEST(Printer, IsprinterKnowsOnlyThePrinterStreamAndOpensNothing)
{
    kittest::scopeddir d;
    kittest::mapenv env({{"PC98_PRN", std::string("prn.txt")}});
    EXPECT_FALSE(platform::isprinter(nullptr));
    EXPECT_FALSE(platform::isprinter(stdout));
    // Comes before the printercapture and the first call of printer(), since from then on a
    // printer stream may be open. Asking isprinter about other streams must not create the file
    // that PC98_PRN names.
    EXPECT_NE(::access("prn.txt", F_OK), 0) << "nothing opened";
    kittest::printercapture cap;
    EXPECT_TRUE(platform::isprinter(platform::printer()));
    EXPECT_FALSE(platform::isprinter(stderr));
}

}  // namespace
