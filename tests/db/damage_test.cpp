// A fast seeded slice of the damaged-database campaign (bench/campaign.h, run by hand as
// bench/dbdamage): 24 corrupted copies of a real database, each run through three of the
// readers and writers in turn, so that every kind of damage and every program is met. No run
// may hang, crash or draw a sanitizer finding; a reader that misses data ends with status 1;
// a writer that fails leaves the files byte-identical, one that succeeds loses no readable key.
//
// KIT_SEED chooses other copies.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "bench/campaign.h"
#include "tests/support/files.h"

namespace {

TEST(Damaged, EveryRunEndsAndNoneMakesTheDatabaseWorse)
{
    std::string data = kittest::shareddata("aavso");
    if (data.empty()) GTEST_SKIP() << "shared data not found";
    campaign::config cf;
    cf.data = data;
    cf.stars = {"CYGSS", "AQLeta"};
    cf.newstar = "CASTU";
    cf.renamestar = "AQLeta";
    campaign::world w = campaign::makeworld(cf);
    ASSERT_EQ(w.problem, "");

    campaign::plan pl;
    pl.copies = 24;
    pl.rotate = 3;
    const char* seed = std::getenv("KIT_SEED");
    if (seed && *seed) pl.seed = static_cast<unsigned>(std::strtoul(seed, nullptr, 10));
    auto fs = campaign::run(w, pl);
    ASSERT_GE(fs.size(), 70u);
    for (const auto& f : fs) EXPECT_EQ(f.faults, "") << f.text();
    std::fputs(campaign::table(fs).c_str(), stdout);
    std::fputs(campaign::summary(fs, pl).c_str(), stdout);
}

}  // namespace
