#include "analysis/pgcore.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/progexit.h"
#include "platform/textio.h"
#include "records/obsrec.h"

pgpoint* pgdata = nullptr;
int16_t npoints = 0;
double refjd = 0.0;
int32_t dmmax = 0, dmmin = 0, dmrange = 0;
int16_t sintab[361], costab[361];

void pgalloc()
{
    if (pgdata) return;
    pgdata = static_cast<pgpoint*>(std::calloc(PGSLOTS, sizeof(pgpoint)));
    if (!pgdata) {
        std::fputs("insufficient memory\n", stderr);
        platform::progexit(1);
    }
}

void pgreset()
{
    npoints = 0;
    refjd = 0.0;
}

int fixpoint(double v, int32_t* out)
{
    if (!std::isfinite(v)) return -1;
    double f = std::floor(v * 10000 + 0.5);
    if (f < double(INT32_MIN) || f > double(INT32_MAX)) return -1;
    *out = int32_t(f);
    return 0;
}

int16_t addpoint(const char* line)
{
    if (npoints >= PGMAXPTS) return -1;
    obsrec rec;
    if (parseline(rec, line) != 0) return 0;
    if (rec.m.flag != ' ' || rec.mark == 'E') return 0;
    // A date that does not convert gives Julian Date 0.0: it has no place in time.
    if (rec.m.jd == 0.0) return 0;
    double ref = refjd != 0.0 ? refjd : rec.m.jd;
    int32_t dt, dm;
    if (fixpoint(rec.m.jd - ref, &dt) != 0 || fixpoint(rec.m.mag, &dm) != 0) return 0;
    if (dm > PGMAXDM || dm < -PGMAXDM) return 0;
    refjd = ref;
    pgdata[npoints].dt = dt;
    pgdata[npoints].dm = dm;
    npoints++;
    return 0;
}

int16_t readstd(FILE* in)
{
    pgreset();
    platform::LineReader reader(in);
    std::string line;
    while (npoints < PGMAXPTS && reader.next(line)) {
        // The program's buffer holds 255 characters of a line; the rest of a longer line
        // is not taken.
        if (line.size() > 255) line.resize(255);
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back(0);
        chopnl(buf.data());
        addpoint(buf.data());
    }
    return npoints;
}

void normdata(pgpoint* pts, int16_t n)
{
    if (n <= 0) {
        dmmax = dmmin = dmrange = 0;
        return;
    }
    int32_t sum = 0;
    for (int i = 0; i < n; i++) sum += pts[i].dm;
    int32_t mean = sum / n;
    int32_t r = 0;
    for (int i = 0; i < n; i++) {
        pts[i].dm -= mean;
        r += pts[i].dm;
    }
    // Spread the remainder of the truncating division over the points, one unit each, so
    // that the deviations sum to exactly 0.
    if (r > 0) {
        int16_t step = int16_t(n / (r + 1));
        for (int32_t k = 0; k < r; k++) pts[k * step].dm -= 1;
    } else if (r < 0) {
        int16_t step = int16_t(n / (-r + 1));
        for (int32_t k = 0; k < -r; k++) pts[k * step].dm += 1;
    }
    dmmax = dmmin = pts[0].dm;
    for (int i = 1; i < n; i++) {
        if (pts[i].dm > dmmax) dmmax = pts[i].dm;
        if (pts[i].dm < dmmin) dmmin = pts[i].dm;
    }
    dmrange = dmmax - dmmin;
}

void mksintab()
{
    for (int i = 0; i <= 90; i++)
        sintab[i] = int16_t(std::floor(std::sin(i * 0.017453292519943295) * 1000 + 0.5));
    for (int i = 180; i >= 91; i--) sintab[i] = sintab[180 - i];
    for (int i = 180; i <= 360; i++) sintab[i] = int16_t(-sintab[i - 180]);
    for (int i = 0; i <= 269; i++) costab[i] = sintab[i + 90];
    for (int i = 270; i <= 360; i++) costab[i] = sintab[i - 270];
}

uint32_t divangle(int32_t dt, int32_t p)
{
    int32_t phi = dt % p;
    if (phi < 0) phi += p;
    // phi * 360 leaves 32 bits for periods above 596.5 days: form it in 64.
    return uint32_t(int64_t(phi) * 360 / p);
}

pgrecip mkrecip(int32_t p)
{
    pgrecip r;
    r.m = UINT64_MAX / uint32_t(p) + 1;  // wraps to 0 for p = 1
    r.c = int64_t(p) * ((INT64_C(1) << 31) / p + 1);
    r.p = p;
    return r;
}

// Why one product decides. With m·p = 2^64 + t (0 <= t < p), a = dt + c = q·p + r (0 < a <
// 3·2^31, r = dt mod p) and 360·r = d·p + s (d the angle, 0 <= s < p):
//   L = m·a mod 2^64 = (r·2^64 + t·a) / p exactly (t·a < p·2^64 leaves no carry), and
//   360·L = d·2^64 + (s·2^64 + 360·t·a) / p, where 360·t·a / p < 360·a < 2^42.
// The high 64 bits of 360·L are d, or d + 1 when the small second term carries; after a
// carry the low 64 bits are below 2^42. So low bits >= 2^42 prove the high bits are d; below
// that (one point in millions, or a phase on a whole degree) the divisions decide. With m = 0
// (p = 1) the low bits are always 0.
__extension__ typedef unsigned __int128 pgu128;
constexpr uint64_t PGSURE = UINT64_C(1) << 42;

uint32_t pgangle(const pgrecip& r, int32_t dt)
{
    pgu128 x = pgu128(r.m * uint64_t(dt + r.c)) * 360;
    if (__builtin_expect(uint64_t(x) >= PGSURE, 1)) return uint32_t(x >> 64);
    return divangle(dt, r.p);
}

double dftpow(const pgpoint* pts, int16_t n, int32_t p)
{
    if (p <= 0) return 0.0;
    // The sine and cosine of an angle in one word, the cosine 2^32 higher. One product with
    // dm then holds dm × sine exactly in its low 32 bits (it fits them) and, that part taken
    // away, dm × cosine × 2^32; both products and shifts are those of 32-bit arithmetic.
    int64_t both[360];
    for (int i = 0; i < 360; i++) both[i] = sintab[i] + costab[i] * (INT64_C(1) << 32);
    const pgrecip r = mkrecip(p);
    int32_t ssum = 0, csum = 0;
    for (int i = 0; i < n; i++) {
        int64_t x = pts[i].dm * both[pgangle(r, pts[i].dt)];
        int32_t sdm = int32_t(x);
        // Right shifts of negative values are arithmetic (floor), as the sums need.
        ssum += sdm >> 13;
        csum += int32_t((x - sdm) >> 45);
    }
    double s = ssum, c = csum;
    return s * s + c * c;
}

int pgmkgrid(double s, double e, double t, pggrid* g)
{
    int32_t sx, ex, tx;
    if (fixpoint(s, &sx) != 0 || fixpoint(e, &ex) != 0 || fixpoint(t, &tx) != 0) return -1;
    if (sx >= ex || sx < 0 || ex < 0 || tx < 0 || tx == 0) return -1;
    g->sx = sx;
    g->ex = ex;
    g->tx = tx;
    return 0;
}

int16_t plotrow(int32_t base, double height)
{
    double y = base - std::floor(height + 0.5);
    if (!(y > -16000)) return -16000;  // also a height that is not a number
    if (y > 16000) return 16000;
    return int16_t(y);
}
