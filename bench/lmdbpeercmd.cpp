// lmdbpeer: the LMDB peer of the benchmarks as a program (bench/lmdbpeer.h, bench/peercmd.h).
//   lmdbpeer DATABASE load [FILE] | count | scan | stars
#include <memory>

#include "bench/lmdbpeer.h"
#include "bench/peercmd.h"

int main(int argc, char** argv)
{
    const char* usage = "usage: lmdbpeer DATABASE load [FILE] | count | scan | stars\n";
    if (argc < 3 || argc > 4) {
        std::fputs(usage, stderr);
        return 1;
    }
    std::string path = argv[1];
    return bench::peercmd(
        "lmdbpeer", usage, argv[2], argc > 3 ? argv[3] : nullptr,
        [&](bool writable) { return std::make_unique<bench::lmdbpeer>(path, writable); });
}
