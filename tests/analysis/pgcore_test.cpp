#include "analysis/pgcore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/doubles.h"
#include "tests/support/files.h"

using analysis::dftpow;
using analysis::pgangle;
using analysis::PGMAXDM;
using analysis::PGMAXPTS;
using analysis::pgpoint;

namespace {

// The periodogram state of a fresh program, with the tables built.
struct pgcore : ::testing::Test {
    analysis::pgstate pg;
    void SetUp() override
    {
        analysis::pgalloc(pg);
        analysis::mksintab(pg);
    }
};

std::vector<pgpoint> pts(std::vector<int32_t> dms)
{
    // The times are all 0, since the mean removal is judged by the magnitudes alone.
    std::vector<pgpoint> v;
    for (int32_t dm : dms) v.push_back({0, dm});
    return v;
}

TEST_F(pgcore, normdata_removes_the_mean_exactly)
{
    struct row {
        const char* what;
        std::vector<int32_t> in, out;
        int32_t max, min;
    };
    const row rows[] = {
        {"remainder 2 taken from points 0 and 1", {1, 2, 2}, {-1, 0, 1}, 1, -1},
        {"negative remainder given to points 0 and 1", {-1, -2, -2}, {1, 0, -1}, 1, -1},
        {"one point becomes 0", {123456}, {0}, 0, 0},
        {"all equal: no variation", {5, 5, 5, 5}, {0, 0, 0, 0}, 0, 0},
        {"remainder 1 of 4: step 2, point 0 only", {0, 0, 0, 1}, {-1, 0, 0, 1}, 1, -1},
        {"remainder 3 of 4: step 1, points 0 to 2", {0, 1, 1, 1}, {-1, 0, 0, 1}, 1, -1},
        {"mean truncates toward zero", {-3, -4}, {1, -1}, 1, -1},
    };
    for (const row& r : rows) {
        std::vector<pgpoint> p = pts(r.in);
        analysis::normdata(pg, p.data(), int16_t(p.size()));
        std::vector<int32_t> got;
        int32_t sum = 0;
        for (const pgpoint& q : p) {
            got.push_back(q.dm);
            sum += q.dm;
        }
        EXPECT_EQ(got, r.out) << r.what;
        EXPECT_EQ(sum, 0) << r.what;
        EXPECT_EQ(pg.dmmax, r.max) << r.what;
        EXPECT_EQ(pg.dmmin, r.min) << r.what;
        EXPECT_EQ(pg.dmrange, r.max - r.min) << r.what;
    }
}

TEST_F(pgcore, normdata_of_many_points_sums_to_zero)
{
    // 4999 points whose sum leaves every possible remainder size along the way.
    std::vector<pgpoint> p;
    for (int i = 0; i < PGMAXPTS; i++) p.push_back({0, int32_t((i * 7919) % 100003) - 50000});
    for (int n : {2, 17, 1000, 4998, 4999}) {
        std::vector<pgpoint> q(p.begin(), p.begin() + n);
        analysis::normdata(pg, q.data(), int16_t(n));
        int64_t sum = 0;
        for (const pgpoint& x : q) sum += x.dm;
        EXPECT_EQ(sum, 0) << n;
    }
}

TEST_F(pgcore, tables_hold_the_rounded_sines_and_cosines)
{
    const int sines[][2] = {{0, 0},   {1, 17},      {2, 35},   {3, 52},   {4, 70},
                            {5, 87},  {30, 500},    {45, 707}, {60, 866}, {90, 1000},
                            {180, 0}, {270, -1000}, {360, 0}};
    for (const auto& s : sines) EXPECT_EQ(pg.sintab[s[0]], s[1]) << "sin " << s[0];
    const int cosines[][2] = {{0, 1000}, {90, 0}, {180, -1000}, {270, 0}, {360, 1000}};
    for (const auto& c : cosines) EXPECT_EQ(pg.costab[c[0]], c[1]) << "cos " << c[0];
    for (int i = 0; i <= 360; i++) {
        EXPECT_LE(std::fabs(pg.sintab[i] - 1000 * std::sin(i * M_PI / 180)), 0.5) << i;
        EXPECT_LE(std::fabs(pg.costab[i] - 1000 * std::cos(i * M_PI / 180)), 0.5) << i;
    }
    // The second half is the exact negative of the first: the table is built by symmetry.
    for (int i = 0; i <= 180; i++) EXPECT_EQ(pg.sintab[i + 180], -pg.sintab[i]) << i;
}

// The power computed another way: 64-bit remainders and angles, floor division instead of
// the shift.
double refpow(const analysis::pgstate& pg, const std::vector<pgpoint>& p, int64_t period)
{
    if (period == 0) return 0.0;
    int64_t s = 0, c = 0;
    for (const pgpoint& q : p) {
        int64_t phi = ((int64_t(q.dt) % period) + period) % period;
        int64_t d = phi * 360 / period;
        s += int64_t(std::floor(double(int64_t(q.dm) * pg.sintab[d]) / 8192.0));
        c += int64_t(std::floor(double(int64_t(q.dm) * pg.costab[d]) / 8192.0));
    }
    return double(s) * double(s) + double(c) * double(c);
}

TEST_F(pgcore, dftpow_matches_an_independent_integer_reference)
{
    std::vector<pgpoint> p;
    uint32_t seed = 12345;
    auto rnd = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int i = 0; i < PGMAXPTS; i++)
        p.push_back({int32_t(rnd() % 200000000) - 50000000, int32_t(rnd() % 80001) - 40000});
    for (int32_t period :
         {1, 2, 359, 360, 361, 10000, 71766, 5965233, 5965234, 20000000, INT32_MAX})
        EXPECT_EQ(dftpow(pg, p.data(), int16_t(p.size()), period), refpow(pg, p, period)) << period;
}

TEST_F(pgcore, dftpow_small_cases)
{
    EXPECT_EQ(dftpow(pg, nullptr, 0, 10000), 0.0);
    std::vector<pgpoint> one = {{0, 5000}};
    EXPECT_EQ(dftpow(pg, one.data(), 1, 0), 0.0) << "period 0";
    // dt 0: angle 0, nothing to the sine sum, (5000 * 1000) >> 13 = 610 to the cosine sum.
    EXPECT_EQ(dftpow(pg, one.data(), 1, 10000), 610.0 * 610.0);
    // dt -1 at period 10000: remainder 9999, angle 359; sin -17, cos 1000.
    std::vector<pgpoint> neg = {{-1, 8192}};
    EXPECT_EQ(dftpow(pg, neg.data(), 1, 10000), 17.0 * 17.0 + 1000.0 * 1000.0);
    // The shift rounds toward minus infinity: (-1 * 1000) >> 13 is -1.
    std::vector<pgpoint> tiny = {{0, -1}};
    EXPECT_EQ(dftpow(pg, tiny.data(), 1, 10000), 1.0);
}

// The phase angle by the plain formula: the remainder in 0 ... p - 1, then a quotient.
int32_t angleof(int32_t dt, int32_t p)
{
    int32_t phi = dt % p;
    if (phi < 0) phi += p;
    return int32_t(int64_t(phi) * 360 / p);
}

// A 64-bit xorshift generator: the whole 32-bit range of times, periods of every size.
struct xorshift {
    uint64_t x = 88172645463325252u;
    uint64_t next()
    {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    }
    int32_t any32() { return int32_t(uint32_t(next())); }
    // 1 to INT32_MAX, about as many of each bit length.
    int32_t period()
    {
        uint64_t v = next();
        int32_t p = int32_t((v >> 32) & (UINT64_C(0x7fffffff) >> (v % 31)));
        return p > 0 ? p : 1;
    }
};

// Every degree's first and last remainder for one period, each at the smallest and largest
// multiples of the period that keep dt within 32 bits and around 0: the phases where the
// product carries into the next degree are among them.
std::vector<int32_t> edgetimes(int32_t p)
{
    std::vector<int64_t> rs = {0, 1, int64_t(p) - 1};
    for (int64_t j = 1; j < 360; j++) {
        int64_t first = (j * p + 359) / 360;  // the smallest remainder of angle j
        rs.insert(rs.end(), {first - 1, first, first + 1});
    }
    int64_t kmin = -(INT64_C(1) << 31) / p, kmax = INT32_MAX / p;
    std::vector<int32_t> dts = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX};
    for (int64_t r : rs) {
        if (r < 0 || r >= p) continue;
        for (int64_t k :
             {kmin - 1, kmin, kmin + 1, INT64_C(-1), INT64_C(0), INT64_C(1), kmax - 1, kmax}) {
            int64_t dt = k * p + r;
            if (dt >= INT32_MIN && dt <= INT32_MAX) dts.push_back(int32_t(dt));
        }
    }
    return dts;
}

TEST(Pgangle, EqualsTheDivisionsAtEveryDegreeBoundary)
{
    // Periods of every size and shape: the smallest, around 360 and its multiples, powers of
    // 2 and their neighbours, the largest, those where phi * 360 leaves 32 bits, primes.
    // clang-format off
    const int32_t periods[] = {1, 2, 3, 7, 180, 359, 360, 361, 719, 720, 1000, 4096, 10000,
                               50000, 65535, 65536, 65537, 71766, 99991, 360 * 8192, 5965232,
                               5965233, 5965234, 16777216, 100000007, 1073741823, 1073741824,
                               1073741825, 1879048192, INT32_MAX - 360, INT32_MAX - 1, INT32_MAX};
    for (int32_t p : periods) {
        const analysis::pgrecip r = analysis::mkrecip(p);
        for (int32_t dt : edgetimes(p)) {
            ASSERT_EQ(int32_t(pgangle(r, dt)), angleof(dt, p)) << "dt " << dt << " p " << p;
        }
    }
    // clang-format on
}

TEST(Pgangle, EqualsTheDivisionsOverTheWholeRange)
{
    xorshift g;
    // Random times and periods over the whole 32-bit range.
    for (int i = 0; i < 4000000; i++) {
        int32_t p = g.period(), dt = g.any32();
        ASSERT_EQ(int32_t(pgangle(analysis::mkrecip(p), dt)), angleof(dt, p))
            << "dt " << dt << " p " << p;
    }
    // Every remainder of the periods up to 2000, near 0 and at both ends of the range.
    for (int32_t p = 1; p <= 2000; p++) {
        const analysis::pgrecip r = analysis::mkrecip(p);
        int64_t kmin = -(INT64_C(1) << 31) / p, kmax = INT32_MAX / p - 1;
        for (int32_t phi = 0; phi < p; phi++)
            for (int64_t k : {kmin, INT64_C(-1), INT64_C(0), kmax}) {
                int32_t dt = int32_t(k * p + phi);
                ASSERT_EQ(int32_t(pgangle(r, dt)), angleof(dt, p)) << "dt " << dt << " p " << p;
            }
    }
}

// The power by the plain formula: a remainder and a quotient per point, then a product and
// a shift for each table.
double plainpow(const analysis::pgstate& pg, const pgpoint* pts, int16_t n, int32_t p)
{
    if (p <= 0) return 0.0;
    int32_t ssum = 0, csum = 0;
    for (int i = 0; i < n; i++) {
        int32_t d = angleof(pts[i].dt, p);
        ssum += (pts[i].dm * pg.sintab[d]) >> 13;
        csum += (pts[i].dm * pg.costab[d]) >> 13;
    }
    double s = ssum, c = csum;
    return s * s + c * c;
}

TEST_F(pgcore, dftpow_equals_the_plain_formula)
{
    // 4999 points over the whole range of times, magnitudes up to the largest allowed, half
    // of them at the largest, the first ones at the extreme times.
    xorshift g;
    std::vector<pgpoint> p(PGMAXPTS);
    for (int i = 0; i < PGMAXPTS; i++) {
        uint64_t v = g.next();
        int32_t dm = int32_t((v >> 33) % (2 * PGMAXDM + 1)) - PGMAXDM;
        p[i] = {int32_t(uint32_t(v)), i % 2 ? dm : (v >> 32) % 2 ? PGMAXDM : -PGMAXDM};
    }
    p[0].dt = INT32_MIN;
    p[1].dt = INT32_MAX;
    p[2].dt = 0;
    p[3].dt = -1;
    std::vector<int32_t> periods = {1,       2,       3,          359,           360,
                                    361,     10000,   50000,      65536,         71766,
                                    5965233, 5965234, 1073741824, INT32_MAX - 1, INT32_MAX};
    for (int i = 0; i < 300; i++) periods.push_back(g.period());
    for (int32_t period : periods)
        for (int16_t n : {int16_t(1), int16_t(4), int16_t(1000), int16_t(PGMAXPTS)})
            ASSERT_EQ(dftpow(pg, p.data(), n, period), plainpow(pg, p.data(), n, period))
                << "period " << period << " n " << n;

    // One point at every angle with the magnitudes where a shift or the packing of both
    // products could slip: the extremes, the edges of 8192, 0 and ±1.
    for (int32_t dm :
         {PGMAXDM, -PGMAXDM, PGMAXDM - 1, 8191, 8192, 8193, -8191, -8192, -8193, 1, -1, 0}) {
        for (int32_t d = 0; d < 360; d++) {
            pgpoint one = {10 * d, dm};  // period 3600: angle d
            ASSERT_EQ(dftpow(pg, &one, 1, 3600), plainpow(pg, &one, 1, 3600))
                << "dm " << dm << " d " << d;
        }
    }
}

TEST_F(pgcore, grid_ends_and_refusals)
{
    struct row {
        const char* what;
        double s, e, t;
        int result;
        int32_t sx, ex, tx;
    };
    const double inf = INFINITY, nan = NAN;
    const row rows[] = {
        {"1 to 2 by 0.1", 1.0, 2.0, 0.1, 0, 10000, 20000, 1000},
        {"start 0 allowed", 0.0, 1.0, 0.5, 0, 0, 10000, 5000},
        {"rounding half up", 0.00005, 0.99995, 0.0002, 0, 1, 10000, 2},
        {"largest end", 1.0, 214748.3647, 1.0, 0, 10000, INT32_MAX, 10000},
        {"start equal to end", 0.5, 0.5, 0.1, -1},
        {"start above end", 2.0, 1.0, 0.1, -1},
        {"negative start", -1.0, 1.0, 0.1, -1},
        {"negative end", -3.0, -1.0, 0.1, -1},
        {"step 0", 1.0, 2.0, 0.0, -1},
        {"step rounds to 0", 1.0, 2.0, 0.00004, -1},
        {"negative step", 1.0, 2.0, -0.1, -1},
        {"end beyond 32 bits", 1.0, 214748.3648, 1.0, -1},
        {"end infinite", 1.0, inf, 1.0, -1},
        {"start not a number", nan, 2.0, 1.0, -1},
        {"step not a number", 1.0, 2.0, nan, -1},
        {"step infinite", 1.0, 2.0, inf, -1},
    };
    for (const row& r : rows) {
        analysis::pggrid g = {-7, -7, -7};
        EXPECT_EQ(analysis::pgmkgrid(r.s, r.e, r.t, &g), r.result) << r.what;
        if (r.result == 0) {
            EXPECT_EQ(g.sx, r.sx) << r.what;
            EXPECT_EQ(g.ex, r.ex) << r.what;
            EXPECT_EQ(g.tx, r.tx) << r.what;
        }
    }
}

TEST_F(pgcore, addpoint_takes_and_skips_lines)
{
    struct row {
        const char* what;
        const char* line;
        bool taken;
    };
    const row rows[] = {
        {"plain", "AQLeta 20000101 40 ABC", true},
        {"uncertain", "AQLeta 20000102 41: ABC", true},
        {"doubtful with mode", "AQLeta 20000103 4.12?V ABC", true},
        {"fainter than", "AQLeta 20000104 <60 ABC", false},
        {"mark E", "AQLeta 20000105 40 ABC E", false},
        {"other mark", "AQLeta 20000106 40 ABC X", true},
        {"no observer", "AQLeta 20000107 40", false},
        {"bad magnitude", "AQLeta 20000108 4.1 ABC", false},
        {"date that does not convert", "AQLeta 20001399 40 ABC", false},
        {"magnitude too large for the sums", "AQLeta 20000109 43.00 ABC", false},
        {"large magnitude still taken", "AQLeta 20000109 42.95 ABC", true},
        {"negative magnitude", "AQLeta 20000110 -15 ABC", true},
        {"empty", "", false},
    };
    for (const row& r : rows) {
        analysis::pgreset(pg);
        analysis::addpoint(pg, "AQLeta 20000101 50 REF");
        EXPECT_EQ(analysis::addpoint(pg, r.line), 0) << r.what;
        EXPECT_EQ(pg.npoints, r.taken ? 2 : 1) << r.what;
    }
}

TEST_F(pgcore, points_are_fixed_point_from_the_first_date)
{
    analysis::pgreset(pg);
    analysis::addpoint(pg, "X 20001399 30 A");     // date does not convert: skipped, sets nothing
    analysis::addpoint(pg, "X 2000010121 -15 A");  // noon: refjd 2451545.0
    analysis::addpoint(pg, "X 2000010109 12.3456 A");   // 12 hours earlier
    analysis::addpoint(pg, "X 2000010215 12.03125 A");  // 18 hours after the reference
    analysis::addpoint(pg, "X 2000010221 -0.03125 A");  // one day after
    ASSERT_EQ(pg.npoints, 4);
    EXPECT_EQ(pg.refjd, 2451545.0);
    EXPECT_EQ(pg.pgdata[0].dt, 0);
    EXPECT_EQ(pg.pgdata[0].dm, -15000);
    EXPECT_EQ(pg.pgdata[1].dt, -5000);
    EXPECT_EQ(pg.pgdata[1].dm, 123456);
    EXPECT_EQ(pg.pgdata[2].dt, 7500);
    EXPECT_EQ(pg.pgdata[2].dm, 120313) << "half rounds up";
    EXPECT_EQ(pg.pgdata[3].dt, 10000);
    EXPECT_EQ(pg.pgdata[3].dm, -312) << "half rounds up, also below 0";
}

TEST_F(pgcore, the_array_stops_at_4999_points)
{
    analysis::pgreset(pg);
    char line[64];
    int accepted = 0;
    for (int i = 0; i < 5100; i++) {
        std::snprintf(line, sizeof line, "X 2000%02d%02d %d A", 1 + i / 28 % 12, 1 + i % 28,
                      40 + i % 7);
        int16_t r = analysis::addpoint(pg, line);
        if (i < PGMAXPTS)
            EXPECT_EQ(r, 0) << i;
        else
            EXPECT_EQ(r, -1) << i;
        accepted += r == 0;
    }
    EXPECT_EQ(pg.npoints, PGMAXPTS);
    EXPECT_EQ(accepted, PGMAXPTS);
}

TEST_F(pgcore, readstd_reads_whole_lines_up_to_4999_points)
{
    kittest::scopeddir dir;
    // Last line with and without a line end; CR LF ends; a line of 300 characters whose
    // tail would parse as an observation if it were read as a piece.
    std::string longline(255, 'X');
    longline += " 20000101 40 ABC";
    for (const char* tail : {"X 20000103 42 ABC\n", "X 20000103 42 ABC"}) {
        std::string text = "X 20000101 40 ABC\r\nX 20000102 <41 ABC\n" + longline + "\n" + tail;
        kittest::writefile(dir.path() + "/r.std", text);
        FILE* f = std::fopen((dir.path() + "/r.std").c_str(), "r");
        ASSERT_TRUE(f);
        EXPECT_EQ(analysis::readstd(pg, f), 2) << tail;
        std::fclose(f);
        EXPECT_EQ(pg.pgdata[1].dm, 42000);
        EXPECT_EQ(pg.pgdata[1].dt, 20000);
    }
    std::string many;
    for (int i = 0; i < 5200; i++) many += "X 20000101 " + std::to_string(i % 100) + " A\n";
    kittest::writefile(dir.path() + "/m.std", many);
    FILE* f = std::fopen((dir.path() + "/m.std").c_str(), "r");
    ASSERT_TRUE(f);
    EXPECT_EQ(analysis::readstd(pg, f), PGMAXPTS);
    // The reading stopped at the 4999th point: the next line is still unread.
    char next[64] = "";
    ASSERT_TRUE(std::fgets(next, sizeof next, f));
    EXPECT_STREQ(next, "X 20000101 99 A\n");
    std::fclose(f);
}

// The period of the highest power over a grid: the first strictly greater, in days.
double peakof(const analysis::pgstate& pg, double s, double e, double t)
{
    analysis::pggrid g;
    EXPECT_EQ(analysis::pgmkgrid(s, e, t, &g), 0);
    double best = 0.0, at = -1.0;
    for (int64_t p = g.sx; p <= g.ex; p += g.tx) {
        double w = dftpow(pg, pg.pgdata, pg.npoints, int32_t(p));
        if (w > best) {
            best = w;
            at = double(p) / 10000.0;
        }
    }
    return at;
}

TEST_F(pgcore, a_sine_of_period_10_days_peaks_at_10)
{
    // Points straight into the array: 4000 samples 1.37 days apart.
    analysis::pgreset(pg);
    for (int i = 0; i < 4000; i++) {
        double t = i * 1.37;
        pg.pgdata[i].dt = int32_t(std::lround(t * 10000));
        pg.pgdata[i].dm = int32_t(std::lround((8.0 + 0.8 * std::sin(2 * M_PI * t / 10.0)) * 10000));
    }
    pg.npoints = 4000;
    analysis::normdata(pg, pg.pgdata, pg.npoints);
    EXPECT_NEAR(peakof(pg, 5.0, 15.0, 0.001), 10.000, 0.0005);
}

// The first 4999 accepted observations of a real star.
int16_t loadreal(analysis::pgstate& pg, const char* file)
{
    std::string path = kittest::shareddata(file);
    if (path.empty()) return -1;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return -1;
    int16_t n = analysis::readstd(pg, f);
    std::fclose(f);
    analysis::normdata(pg, pg.pgdata, n);
    return n;
}

TEST_F(pgcore, real_cepheids_peak_at_their_periods)
{
    struct row {
        const char* file;
        double period;
    };
    const row rows[] = {{"aavso/AQLeta.std", 7.1766}, {"aavso/CEPdelta.std", 5.3663}};
    for (const row& r : rows) {
        int16_t n = loadreal(pg, r.file);
        if (n < 0) GTEST_SKIP() << "no shared data";
        ASSERT_GT(n, 1000) << r.file;
        double p = peakof(pg, 3.0, 10.0, 0.0005);
        EXPECT_NEAR(p, r.period, r.period * 0.005) << r.file;
    }
}

TEST(Plotrow, RoundsHalfUpAndStaysDrawable)
{
    struct row {
        double h;
        int y;
    };
    const row rows[] = {{0.0, 380},      {0.49, 380},        {0.5, 379},
                        {340.0, 40},     {-2.5, 382},        {1e300, -16000},
                        {-1e300, 16000}, {INFINITY, -16000}, {NAN, -16000}};
    for (const row& r : rows) EXPECT_EQ(analysis::plotrow(380, r.h), r.y) << r.h;
}

}  // namespace
