// The real observations of the shared data: all of them merged into a new database, and the
// report checker over them at its highest level.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "reports/repcheck.h"
#include "tests/reports/reptest.h"
#include "tests/support/files.h"

using kittest::readfile;
using kittest::runprog;

namespace {

// The real report files, or none when the shared data is not there.
std::vector<std::string> realfiles()
{
    std::vector<std::string> v;
    std::string dir = kittest::shareddata("aavso");
    if (dir.empty() || !std::filesystem::is_directory(dir)) return v;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".std") v.push_back(e.path().string());
    std::sort(v.begin(), v.end());
    return v;
}

TEST(RealData, IngestEveryObservation)
{
    auto files = realfiles();
    if (files.empty()) GTEST_SKIP() << "shared data not found";
    std::string dir = kittest::mktempdir();
    runprog("newdb", {{"OBS"}, {}, "", {}, "", dir});
    std::vector<std::string> expect;
    size_t total = 0;
    for (const std::string& f : files) {
        auto r = runprog("ingest", {{f}, {{"DB2", "OBS"}}, "", {}, "", dir}, 600);
        ASSERT_EQ(r.status, 0) << f << "\n" << r.err;
        EXPECT_EQ(r.out.find("err data"), std::string::npos) << f;
        for (std::string& l : kittest::lines(readfile(f))) {
            ++total;
            if (reports::chkstd(l) == 0) expect.push_back(l);
        }
    }
    std::sort(expect.begin(), expect.end());
    expect.erase(std::unique(expect.begin(), expect.end()), expect.end());
    auto check = kittest::dbcheck(readfile(dir + "/OBS.DBF"), readfile(dir + "/OBS.CTL"));
    EXPECT_TRUE(check.problems.empty()) << check.text();
    EXPECT_EQ(check.keys.size(), expect.size());
    EXPECT_TRUE(check.keys == expect);
    EXPECT_GT(total, 140000u);
    std::printf("real data: %zu lines, %zu keys, tree depth %d, %d pages\n", total,
                check.keys.size(), check.depth, check.treepages);

    // The checker at level 3 over all of them, against that database: no syntax error.
    std::string all;
    for (const std::string& f : files) all += readfile(f);
    auto r = runprog("repval", {{"-W3"}, {{"DB2", "OBS"}}, all, {}, "", dir}, 600);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find(" error "), std::string::npos);
    kittest::rmtree(dir);
}

}  // namespace
