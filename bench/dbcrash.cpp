// The crash-state campaign (bench/crashstates.h), run by hand:
//
//     build/bench/dbcrash [KEYS [CHANGES [TORN [EVERY [SEED]]]]]
//
// KEYS keys in the database (600), CHANGES keys each run changes (300), TORN seeds of the torn
// policy at each stopping point (2), every EVERY-th stopping point (1), SEED (1). Prints a line
// per kind of run and the first faults of each; ends with status 1 when any state failed.
#include <cstdio>
#include <cstdlib>

#include "bench/crashstates.h"

int main(int argc, char** argv)
{
    crashstates::plan p;
    auto arg = [&](int i, int dflt) { return argc > i ? std::atoi(argv[i]) : dflt; };
    p.keys = arg(1, p.keys);
    p.changes = arg(2, p.changes);
    p.torn = arg(3, p.torn);
    p.every = arg(4, p.every) < 1 ? 1 : arg(4, p.every);
    p.seed = static_cast<unsigned>(arg(5, static_cast<int>(p.seed)));
    auto rs = crashstates::run(p);
    std::fputs(crashstates::table(rs).c_str(), stdout);
    for (const auto& r : rs)
        if (!r.faults.empty()) return 1;
    return 0;
}
