// sqlitepeer: the SQLite peer of the benchmarks as a program (bench/sqlitepeer.h, bench/peercmd.h).
//   sqlitepeer fast|safe DATABASE load [FILE] | count | scan | stars
#include <cstring>
#include <memory>

#include "bench/peercmd.h"
#include "bench/sqlitepeer.h"

int main(int argc, char** argv)
{
    const char* usage = "usage: sqlitepeer fast|safe DATABASE load [FILE] | count | scan | stars\n";
    bool fast = argc > 1 && std::strcmp(argv[1], "fast") == 0;
    bool safe = argc > 1 && std::strcmp(argv[1], "safe") == 0;
    if (argc < 4 || argc > 5 || !(fast || safe)) {
        std::fputs(usage, stderr);
        return 1;
    }
    std::string path = argv[2];
    return bench::peercmd("sqlitepeer", usage, argv[3], argc > 4 ? argv[4] : nullptr,
                          [&](bool) { return std::make_unique<bench::sqlitepeer>(path, safe); });
}
