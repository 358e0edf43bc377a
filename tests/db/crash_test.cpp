// A fast seeded slice of the crash-state campaign (bench/crashstates.h, run by hand as
// bench/dbcrash): runs that change a database stopped at every call that writes or flushes,
// the power cut with every policy of the crash-model file system. Every state must open
// without a manual step, be sound, hold the keys of before or of after the run, and give the
// after-set when the run is made again.
//
// KIT_SEED chooses other torn states.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "bench/crashstates.h"

namespace {

TEST(Crash, EveryStateTheDiskCanBeLeftInHoldsBeforeOrAfter)
{
    crashstates::plan p;
    p.keys = 400;
    p.changes = 150;
    p.torn = 2;
    const char* seed = std::getenv("KIT_SEED");
    if (seed && *seed) p.seed = static_cast<unsigned>(std::strtoul(seed, nullptr, 10));
    auto rs = crashstates::run(p);
    std::fputs(crashstates::table(rs).c_str(), stdout);
    for (const auto& r : rs) {
        EXPECT_GT(r.points, 0) << r.run;
        EXPECT_GT(r.befores, 0) << r.run;
        EXPECT_GT(r.afters, 0) << r.run;
        for (const auto& f : r.faults) ADD_FAILURE() << r.run << ": " << f;
    }
}

}  // namespace
