// bltn on real observations: SS Cyg in September 2009, quiescent near 12th magnitude for
// three weeks and then in outburst near 8.6 from the 21st on.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/bulletin/fixture.h"
#include "tests/support/files.h"

namespace {

TEST(RealData, SSCygOutburst)
{
    std::string path = kittest::shareddata("aavso/CYGSS.std");
    if (path.empty())
        GTEST_SKIP() << "the shared observations are not here";
    std::ifstream in(path);
    std::vector<std::string> keys;
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 12, "CYGSS 200908") == 0 || line.compare(0, 12, "CYGSS 200909") == 0 ||
            line.compare(0, 12, "CYGSS 200910") == 0)
            keys.push_back(line);
    ASSERT_GT(keys.size(), 300u);

    auto r = bltntest::runbltn("bltn", {"200909"}, keys,
                               {{"SYS/BLTNUG.LST", "CYGSS UGSS 1\n"}, {"SYS/BLTNPEC.LST", ""}});
    ASSERT_EQ(r.status, 0) << r.err;
    size_t start = r.out.find("SS Cyg     (UGSS) ");
    ASSERT_NE(start, std::string::npos) << r.out;
    size_t end = r.out.find("\n\n", start);
    std::string starline = r.out.substr(start, end - start);

    // Every printed line of the star stays within 77 columns.
    std::istringstream lines(starline);
    while (std::getline(lines, line))
        EXPECT_LE(line.size(), 77u) << line;

    // The entries: value in tenths, marks, day.
    std::regex entry("(<?)(\\d+)[:?]?\\((\\d+)\\)[!*]* ");
    std::map<int, int> mean;
    for (std::sregex_iterator it(starline.begin(), starline.end(), entry), stop; it != stop; ++it)
        if ((*it)[1].str().empty())
            mean[std::stoi((*it)[3])] = std::stoi((*it)[2]);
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

}  // namespace
