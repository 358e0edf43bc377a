// The periodogram core shared by pgram and pgfile: observations as fixed-point points, the
// mean removed exactly, integer sine and cosine tables in whole degrees, and the Fourier
// power of the points at one trial period, with 32-bit integer sums.
//
// The state is one record, pgstate, that a program's main holds for the whole run: the point
// array, npoints, refjd, the range of the normalised magnitudes and the tables. A program
// resets npoints and refjd before it offers the lines of one star or file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace analysis {

// One observation: time since refjd in 0.0001 day and magnitude in 0.0001 mag (after
// normdata, its deviation from the mean).
struct pgpoint {
    int32_t dt;
    int32_t dm;
};

// Slots of the point array, and the most points ever stored (one slot stays unused).
constexpr int PGSLOTS = 5000;
constexpr int PGMAXPTS = 4999;

// The largest |dm| a point may have: the 32-bit sum of 4999 such values cannot overflow, so
// magnitudes up to about 42.9 in absolute value are taken.
constexpr int32_t PGMAXDM = INT32_MAX / PGMAXPTS;

struct pgstate {
    pgpoint* pgdata = nullptr;                   // the point array, PGSLOTS slots (pgalloc)
    int16_t npoints = 0;                         // points stored
    double refjd = 0.0;                          // Julian Date of dt 0; 0.0 while not set
    int32_t dmmax = 0, dmmin = 0, dmrange = 0;   // of the points after normdata
    int16_t sintab[361] = {}, costab[361] = {};  // mksintab

    pgstate() = default;
    pgstate(const pgstate&) = delete;
    pgstate& operator=(const pgstate&) = delete;
    ~pgstate();  // frees the point array
};

// Allocates the point array once: 0, or -1 after "insufficient memory\n" on standard error.
int pgalloc(pgstate& pg);
// npoints = 0 and refjd = 0.0: the array is empty for the next star or file.
void pgreset(pgstate& pg);

// Offers one std line to the point array: -1 without looking at it when PGMAXPTS points are
// stored, else 0. The line becomes a point when it parses (with its Julian Date), its
// magnitude is a plain one (no '<'; ':' and '?' are taken), its mark is not 'E', its date
// converts, and its time and magnitude fit a point (|dt| within 32 bits, |dm| <= PGMAXDM);
// otherwise it is skipped. The first point sets refjd.
int16_t addpoint(pgstate& pg, const char* line);
// Reads the lines of an open report file into the point array (cut at LF, then CR) until the
// file ends or PGMAXPTS points are stored; the count of points.
int16_t readstd(pgstate& pg, FILE* in);

// Removes the mean of the first n points in place so that their dm sum to exactly 0, and
// sets dmmax, dmmin and dmrange of pg. With n <= 0 the three are 0.
void normdata(pgstate& pg, pgpoint* pts, int16_t n);
// Fills sintab and costab, 1000 times the sine and cosine of 0 to 360 whole degrees.
void mksintab(pgstate& pg);
// The power of the first n points at the trial period p (0.0001 day), with the tables of pg:
// the square of the sine sum plus the square of the cosine sum; 0.0 when p <= 0.
double dftpow(const pgstate& pg, const pgpoint* pts, int16_t n, int32_t p);

// The phase angle of a point at one trial period p >= 1, in whole degrees:
// ⌊(dt mod p) × 360 / p⌋ with the remainder taken in 0 ... p - 1, so 0 to 359. dftpow takes it
// for every point. It comes from a reciprocal of p made once per period (mkrecip): one 64-bit
// product per point, and where that cannot decide, the exact remainder from a second one and
// a correction by one; no division.
struct pgrecip {
    uint64_t m;  // ⌈2^64 / p⌉ (⌊(2^64 - 1) / p⌋ + 1); 0 for p = 1, where it would be 2^64
    int64_t c;   // the smallest multiple of p above 2^31: dt + c is positive and ≡ dt mod p
    uint32_t p;
};
pgrecip mkrecip(int32_t p);
size_t pgangle(const pgrecip& r, int32_t dt);

// The trial periods in 0.0001 day: sx, sx + tx, ... while <= ex.
struct pggrid {
    int32_t sx, ex, tx;
};
// Turns start, end and step in days into a grid: 0, or -1 when it is refused (a value not
// finite or beyond 32 bits in 0.0001 day, sx >= ex, sx < 0, tx <= 0).
int pgmkgrid(double s, double e, double t, pggrid* g);
// ⌊v * 10000 + 0.5⌋ into out: 0, or -1 when v is not finite or the result leaves 32 bits.
int fixpoint(double v, int32_t* out);

// The screen row of a height above a frame's bottom row base, rounded half up and kept
// within -16000 to 16000, where the line routine clips without overflow (a height that is
// not a number gives -16000).
int16_t plotrow(int32_t base, double height);

}  // namespace analysis
