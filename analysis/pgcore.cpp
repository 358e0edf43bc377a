#include "analysis/pgcore.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/textio.h"
#include "records/obsrec.h"
#include "records/text.h"

namespace analysis {

pgstate::~pgstate() { std::free(pgdata); }

int pgalloc(pgstate& pg)
{
    if (!pg.pgdata) pg.pgdata = static_cast<pgpoint*>(std::calloc(PGSLOTS, sizeof(pgpoint)));
    if (pg.pgdata) return 0;
    std::fputs("insufficient memory\n", stderr);
    return -1;
}

void pgreset(pgstate& pg)
{
    pg.npoints = 0;
    pg.refjd = 0.0;
}

int fixpoint(double v, int32_t* out)
{
    if (!std::isfinite(v)) return -1;
    double f = std::floor(v * 10000 + 0.5);
    if (f < double(INT32_MIN) || f > double(INT32_MAX)) return -1;
    *out = int32_t(f);
    return 0;
}

int16_t addpoint(pgstate& pg, const char* line)
{
    if (pg.npoints >= PGMAXPTS) return -1;
    records::obsrec rec;
    if (records::parseline(rec, line) != 0) return 0;
    if (rec.m.flag != ' ' || rec.mark == 'E') return 0;
    // A date that does not convert gives Julian Date 0.0: it has no place in time.
    if (rec.m.jd == 0.0) return 0;
    double ref = pg.refjd != 0.0 ? pg.refjd : rec.m.jd;
    int32_t dt, dm;
    if (fixpoint(rec.m.jd - ref, &dt) != 0 || fixpoint(rec.m.mag, &dm) != 0) return 0;
    if (dm > PGMAXDM || dm < -PGMAXDM) return 0;
    pg.refjd = ref;
    pg.pgdata[pg.npoints].dt = dt;
    pg.pgdata[pg.npoints].dm = dm;
    pg.npoints++;
    return 0;
}

int16_t readstd(pgstate& pg, FILE* in)
{
    pgreset(pg);
    platform::LineReader reader(in);
    std::string line;
    while (pg.npoints < PGMAXPTS && reader.next(line)) {
        // The program's buffer holds 255 characters of a line; the rest of a longer line
        // is not taken.
        if (line.size() > 255) line.resize(255);
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back(0);
        records::chopnl(buf.data());
        addpoint(pg, buf.data());
    }
    return pg.npoints;
}

void normdata(pgstate& pg, pgpoint* pts, int16_t n)
{
    if (n <= 0) {
        pg.dmmax = pg.dmmin = pg.dmrange = 0;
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
    int32_t hi = pts[0].dm, lo = pts[0].dm;
    for (int i = 1; i < n; i++) {
        if (pts[i].dm > hi) hi = pts[i].dm;
        if (pts[i].dm < lo) lo = pts[i].dm;
    }
    pg.dmmax = hi;
    pg.dmmin = lo;
    pg.dmrange = hi - lo;
}

void mksintab(pgstate& pg)
{
    int16_t* sintab = pg.sintab;
    int16_t* costab = pg.costab;
    for (int i = 0; i <= 90; i++)
        sintab[i] = int16_t(std::floor(std::sin(i * 0.017453292519943295) * 1000 + 0.5));
    for (int i = 180; i >= 91; i--) sintab[i] = sintab[180 - i];
    for (int i = 180; i <= 360; i++) sintab[i] = int16_t(-sintab[i - 180]);
    for (int i = 0; i <= 269; i++) costab[i] = sintab[i + 90];
    for (int i = 270; i <= 360; i++) costab[i] = sintab[i - 270];
}

pgrecip mkrecip(int32_t p)
{
    pgrecip r;
    r.m = UINT64_MAX / uint32_t(p) + 1;  // wraps to 0 for p = 1
    r.c = int64_t(p) * ((INT64_C(1) << 31) / p + 1);
    r.p = uint32_t(p);
    return r;
}

// Why the products are exact. With m·p = 2^64 + t (0 <= t < p), a = dt + c = q·p + r (0 < a <
// 3·2^31, r = dt mod p) and 360·r = d·p + s (d the angle, 0 <= s < p):
//   L = m·a mod 2^64 = (r·2^64 + t·a) / p exactly (no wrap, as t·a < 2^64), so
//   L·p = r·2^64 + t·a, whose high 64 bits are r, and
//   360·L = d·2^64 + (s·2^64 + 360·t·a) / p, where s·2^64 / p < 2^64 and 360·t·a / p < 2^42.
// The high 64 bits h of 360·L are therefore d, or d + 1 when the second term carries, and
// after a carry the low 64 bits are below 2^42: low bits >= 2^42 prove h = d. Below that (a
// phase exactly on a whole degree, or about one point in four million otherwise) the
// remainder r decides: h is one too many exactly when h·p > 360·r. With m = 0 (p = 1) L is 0,
// and so are r and h.
__extension__ typedef unsigned __int128 pgu128;
constexpr uint64_t PGSURE = UINT64_C(1) << 42;

size_t pgangle(const pgrecip& r, int32_t dt)
{
    uint64_t l = r.m * uint64_t(dt + r.c);
    pgu128 x = pgu128(l) * 360;
    uint64_t h = uint64_t(x >> 64);
    if (__builtin_expect(uint64_t(x) < PGSURE, 0)) {
        uint64_t rem = uint64_t((pgu128(l) * r.p) >> 64);
        if (h * r.p > rem * 360) h--;
    }
    return size_t(h);
}

double dftpow(const pgstate& pg, const pgpoint* pts, int16_t n, int32_t p)
{
    if (p <= 0) return 0.0;
    // The sine and cosine of an angle in one word, the cosine 2^32 higher: one product with
    // dm gives both 32-bit products, x = dm × sine + dm × cosine × 2^32, |dm × sine| < 2^29.
    int64_t both[360];
    for (int i = 0; i < 360; i++) both[i] = pg.sintab[i] + pg.costab[i] * (INT64_C(1) << 32);
    const pgrecip r = mkrecip(p);
    int32_t ssum = 0, csum = 0;
    for (int i = 0; i < n; i++) {
        int64_t x = pts[i].dm * both[pgangle(r, pts[i].dt)];
        // The low 32 bits of x are dm × sine. Raised by 2^31 - 1 the sine part lies in
        // 0 ... 2^32 - 2, too little to carry dm × cosine × 2^32 past a multiple of 2^45, so
        // the shift by 45 gives dm × cosine >> 13.
        // Right shifts of negative values are arithmetic (floor), as the sums need.
        ssum += int32_t(x) >> 13;
        csum += int32_t((x + INT32_MAX) >> 45);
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

}  // namespace analysis
