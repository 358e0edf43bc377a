// bltn on real observations: SS Cyg in September 2009, quiescent near 12th magnitude for
// three weeks and then in outburst near 8.6 from the 21st on; and the outburst listing of
// that month.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "bulletin/daysum.h"
#include "db/db.h"
#include "tests/bulletin/fixture.h"
#include "tests/support/files.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// SS Cyg's records of August to October 2009, or none when the shared data are not here.
std::vector<std::string> sscyg()
{
    std::vector<std::string> keys;
    std::string path = kittest::shareddata("aavso/CYGSS.std");
    if (path.empty()) return keys;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 12, "CYGSS 200908") == 0 || line.compare(0, 12, "CYGSS 200909") == 0 ||
            line.compare(0, 12, "CYGSS 200910") == 0)
            keys.push_back(line);
    return keys;
}

TEST(RealData, SSCygOutburst)
{
    std::vector<std::string> keys = sscyg();
    if (keys.empty()) GTEST_SKIP() << "the shared observations are not here";
    ASSERT_GT(keys.size(), 300u);

    auto r = bltntest::runbltn("bltn", {"200909"}, keys,
                               {{"SYS/BLTNUG.LST", "CYGSS UGSS 1\n"}, {"SYS/BLTNPEC.LST", ""}});
    ASSERT_EQ(r.status, 0) << r.err;
    size_t start = r.out.find("SS Cyg     (UGSS) ");
    ASSERT_NE(start, std::string::npos) << r.out;
    size_t end = r.out.find("\n\n", start);
    std::string starline = r.out.substr(start, end - start);

    // Every printed line of the star stays within 77 columns.
    for (const std::string& line : kittest::lines(starline)) EXPECT_LE(line.size(), 77u) << line;

    // The entries: value in tenths, marks, day.
    std::regex entry("(<?)(\\d+)[:?]?\\((\\d+)\\)[!*]* ");
    std::map<int, int> mean;
    for (std::sregex_iterator it(starline.begin(), starline.end(), entry), stop; it != stop; ++it)
        if ((*it)[1].str().empty()) mean[std::stoi((*it)[3])] = std::stoi((*it)[2]);
    EXPECT_EQ(mean.size(), 30u) << "a positive mean for every day of September";
    for (const auto& [day, value] : mean) {
        if (day <= 19) {
            EXPECT_GE(value, 115) << "quiescent on the " << day;
        } else if (day >= 22) {
            EXPECT_LE(value, 92) << "in outburst on the " << day;
        }
    }
    EXPECT_LT(mean[21], mean[20]) << "the rise";
}

TEST(RealData, SSCygOutburstListing)
{
    std::vector<std::string> keys = sscyg();
    if (keys.empty()) GTEST_SKIP() << "the shared observations are not here";
    bltntest::tinydb db(keys);
    ASSERT_NE(db.h, nullptr);
    CaptureStdout();
    bulletin::ugburst(db.h, "CYGSS", "200909", 100);  // brighter than 10.0
    std::string out = GetCapturedStdout();

    // The first record brighter than 10.0 is of the 21st; from it every day to the 30th, with
    // no look-back, since every day before had a positive observation.
    ASSERT_EQ(out.compare(0, 11, "SS Cyg     "), 0) << out;
    std::regex entry("(<?)(\\d+)[:?]?\\((\\d+)\\)[!*]* ");
    std::vector<int> days;
    for (std::sregex_iterator it(out.begin(), out.end(), entry), stop; it != stop; ++it) {
        EXPECT_TRUE((*it)[1].str().empty()) << (*it).str();
        days.push_back(std::stoi((*it)[3]));
        if (days.back() >= 22) {
            EXPECT_LE(std::stoi((*it)[2]), 92) << "in outburst on the " << days.back();
        }
    }
    EXPECT_EQ(days, (std::vector<int>{21, 22, 23, 24, 25, 26, 27, 28, 29, 30}));
    for (const std::string& line : kittest::lines(out)) EXPECT_LE(line.size(), 77u) << line;
    EXPECT_EQ(out.back(), '\n');
}

}  // namespace
