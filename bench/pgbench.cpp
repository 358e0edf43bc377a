// The periodogram core timed on one set of points over one period grid, for bench/pgbench.py.
//
//   pgbench POINTS S E T [REPORT]
//
// The points are the first 4999 accepted observations of REPORT, or without it 4999
// synthetic ones (a 7.3-day sine with noise, irregularly spaced over about 3000 days). They
// are written to POINTS after normalisation, one "days magnitude" pair a line, so that
// another periodogram can be run on exactly the same values. Then the whole grid S, E, T is
// computed over and over for at least a second, and one line is printed:
//   points periods seconds-per-grid peak-period
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "analysis/pgcore.h"

namespace {

void synthetic(analysis::pgstate& pg)
{
    uint32_t seed = 20261221;
    auto rnd = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1 << 24);
    };
    double t = 0;
    for (int i = 0; i < analysis::PGMAXPTS; i++) {
        t += 0.2 + 1.0 * rnd();
        double m = 6.0 + 0.4 * std::sin(2 * M_PI * t / 7.3) + 0.15 * (rnd() - 0.5);
        pg.pgdata[i].dt = int32_t(std::floor(t * 10000 + 0.5));
        pg.pgdata[i].dm = int32_t(std::floor(m * 10000 + 0.5));
    }
    pg.npoints = analysis::PGMAXPTS;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        std::fputs("usage: pgbench POINTS S E T [REPORT]\n", stderr);
        return 1;
    }
    analysis::pgstate pg;
    if (analysis::pgalloc(pg) != 0) return 1;
    analysis::mksintab(pg);
    if (argc == 6) {
        FILE* in = std::fopen(argv[5], "r");
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[5]);
            return 1;
        }
        analysis::readstd(pg, in);
        std::fclose(in);
    } else {
        synthetic(pg);
    }
    analysis::normdata(pg, pg.pgdata, pg.npoints);
    FILE* out = std::fopen(argv[1], "w");
    if (!out) return 1;
    for (int i = 0; i < pg.npoints; i++)
        std::fprintf(out, "%.4f %.4f\n", pg.pgdata[i].dt / 10000.0, pg.pgdata[i].dm / 10000.0);
    std::fclose(out);

    analysis::pggrid g;
    if (analysis::pgmkgrid(std::atof(argv[2]), std::atof(argv[3]), std::atof(argv[4]), &g) != 0) {
        std::fputs("bad grid\n", stderr);
        return 1;
    }
    int periods = 0;
    double peak = 0.0, best = 0.0;
    int runs = 0;
    auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    do {
        periods = 0;
        for (int64_t p = g.sx; p <= g.ex; p += g.tx) {
            double w = analysis::dftpow(pg, pg.pgdata, pg.npoints, int32_t(p));
            if (w > best) {
                best = w;
                peak = p / 10000.0;
            }
            periods++;
        }
        runs++;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (elapsed < 1.0);
    std::printf("%d %d %.6f %.4f\n", pg.npoints, periods, elapsed / runs, peak);
    return 0;
}
