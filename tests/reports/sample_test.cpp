// The generator of synthetic observations and the sample reports it wrote for the demo.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "records/stdline.h"
#include "tests/support/files.h"
#include "tests/support/runprog.h"

using kittest::readfile;
using kittest::runprog;

namespace {

const std::string SAMPLE = std::string(KIT_SOURCE_DIR) + "/sample/reports/";

TEST(Sample, GeneratorRewritesTheCommittedReports)
{
    // The command of sample/reports/README.md, run in a fresh directory.
    auto r = runprog("obsgen", {{"-s", "20261101", "-f", "20260901", "-n", "100", "-b", "0.008",
                                 "-o", "RP", "-t", "TYPES.LST"}});
    ASSERT_EQ(r.status, 0) << r.err;
    int reports = 0;
    // Each committed report must come out of the run byte for byte. The count after the loop
    // covers the other direction: a file the run wrote but the directory lacks makes the two
    // numbers differ.
    for (const auto& e : std::filesystem::directory_iterator(SAMPLE)) {
        std::string name = e.path().filename().string();
        if (name == "README.md") continue;
        ++reports;
        // Asked before r.files[name] below, which adds an empty entry for a missing name.
        EXPECT_TRUE(r.files.count(name)) << name;
        EXPECT_EQ(r.files[name], readfile(e.path().string())) << name;
    }
    EXPECT_EQ(static_cast<size_t>(reports), r.files.size());
}

TEST(Sample, ReportsHoldGoodAndAFewBadLines)
{
    int good = 0, bad = 0;
    for (const char* name : {"RP2609.STD", "RP2610.STD", "RP2611.STD", "RP2612.STD"}) {
        std::string text = readfile(SAMPLE + name);
        size_t p = 0;
        // A line counts only once its newline is found, so text after the last one is left out.
        for (size_t nl; (nl = text.find('\n', p)) != std::string::npos; p = nl + 1)
            (records::chkline(text.substr(p, nl - p).c_str()) == 0 ? good : bad) += 1;
    }
    EXPECT_GT(good, 1000);
    EXPECT_GE(bad, 5);
    // Integer division: with 1001 good lines the bound is 20, so at most 19 may be bad.
    EXPECT_LT(bad, good / 50);
}

TEST(Sample, GeneratorScalesAndRefusesBadArguments)
{
    // Other seeds and sizes: every undamaged line passes the check.
    auto r = runprog("obsgen", {{"-s", "7", "-n", "30", "-x", "40", "-k", "10", "-b", "0"}});
    ASSERT_EQ(r.status, 0);
    size_t p = 0, n = 0;
    for (size_t nl; (nl = r.out.find('\n', p)) != std::string::npos; p = nl + 1, ++n)
        ASSERT_EQ(records::chkline(r.out.substr(p, nl - p).c_str()), 0) << r.out.substr(p, nl - p);
    // The loop above also passes on empty output, so the number of lines is checked as well.
    EXPECT_GT(n, 2000u);
    for (std::vector<std::string> args : {std::vector<std::string>{"-f", "20261301"},
                                          {"-n", "0"},
                                          {"-q", "1"},
                                          {"-s"},
                                          {"-b", "2"},
                                          {"-n", "5x"}}) {
        r = runprog("obsgen", {args});
        EXPECT_EQ(r.status, 1) << args[0];
        // rfind from position 0 can match only there, so the usage text must come first on the
        // error output.
        EXPECT_EQ(r.err.rfind("usage: obsgen", 0), 0u) << args[0];
    }
}

}  // namespace
