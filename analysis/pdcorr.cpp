/*
 * Turns a report into a small linear system, solves it and writes the report back with shifted
 * magnitudes. pdalloc has to come first; scanline then takes the lines in file order, because it
 * links an accepted line to the one before it through prevk and prevmag. gjsolve overwrites nmat
 * and rhs, and pdsetcorr must copy the solution into the entries before convline uses it. convline
 * needs file order too, as it links lines through prevent and prevcm for the scatter that pdtable
 * prints.
 */
#include "analysis/pdcorr.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dosfile.h"
#include "records/obsrec.h"
#include "records/text.h"

namespace analysis {

namespace {

// The line cut at its first CR and LF (and at a NUL byte, as a C string would be).
std::vector<char> cutline(const std::string& line)
{
    std::vector<char> buf(line.begin(), line.end());
    // The added NUL makes even an empty line a valid C string for chopnl and the parser.
    buf.push_back(0);
    records::chopnl(buf.data());
    return buf;
}

// parseobs and the acceptance test; rec is filled.
bool accepted(records::obsrec& rec, const char* line)
{
    std::memset(&rec, 0, sizeof rec);
    if (records::parseobs(rec, line) != 0) return false;
    return rec.m.flag == ' ' && rec.mark != 'E';
}

// Rows stay PDSLOTS apart however few entries exist, so cells keep their place while nent grows;
// gjsolve must be given the same stride.
double& mat(pdstate& pd, int r, int c) { return pd.nmat[PDSLOTS * r + c]; }

}  // namespace

pdstate::~pdstate()
{
    std::free(pdent);
    std::free(nmat);
    std::free(rhs);
}

int pdalloc(pdstate& pd)
{
    if (!pd.nmat) pd.nmat = static_cast<double*>(std::malloc(sizeof(double) * PDSLOTS * PDSLOTS));
    if (!pd.rhs) pd.rhs = static_cast<double*>(std::malloc(sizeof(double) * PDSLOTS));
    if (!pd.pdent) pd.pdent = static_cast<pdentry*>(std::malloc(sizeof(pdentry) * PDSLOTS));
    if (!pd.nmat || !pd.rhs || !pd.pdent) {
        std::fputs("out of memory\n", stderr);
        return -1;
    }
    for (int i = 0; i < PDSLOTS * PDSLOTS; i++) pd.nmat[i] = 0.0;
    for (int i = 0; i < PDSLOTS; i++) pd.rhs[i] = 0.0;
    std::memset(pd.pdent, 0, sizeof(pdentry) * PDSLOTS);
    pd.nent = 0;
    // -1 marks that no line has been accepted yet, so the first one closes no pair.
    pd.prevk = -1;
    pd.prevmag = 0.0;
    pd.prevent = -1;
    pd.prevcm = 0.0;
    return 0;
}

int16_t findobs(const pdstate& pd, const char* obs, const char* mode)
{
    for (int16_t i = 0; i < pd.nent; i++)
        if (std::strcmp(pd.pdent[i].obs, obs) == 0 && std::strcmp(pd.pdent[i].mode, mode) == 0)
            return i;
    return -1;
}

int16_t addobs(pdstate& pd, const char* obs, const char* mode)
{
    if (pd.nent >= PDMAXENT) return -1;
    pdentry& e = pd.pdent[pd.nent];
    std::memset(&e, 0, sizeof e);
    // At most 3 characters go into the zeroed 4-byte field, so strcmp in findobs meets a
    // terminator.
    std::memcpy(e.obs, obs, strnlen(obs, sizeof e.obs - 1));
    std::memcpy(e.mode, mode, strnlen(mode, sizeof e.mode - 1));
    e.sumsq = 0.0;
    e.npair = 0;
    return pd.nent++;
}

int scanline(pdstate& pd, const std::string& whole)
{
    std::vector<char> buf = cutline(whole);
    records::obsrec rec;
    if (!accepted(rec, buf.data())) return 0;
    int16_t k = findobs(pd, rec.obs, rec.m.mode);
    if (k < 0) k = addobs(pd, rec.obs, rec.m.mode);
    if (k < 0) {
        std::fputs("no space for store\n", stderr);
        return -1;
    }
    // Row 0 holds the line counts and rhs[0] stays 0. This fixes the level, since the pair
    // equations determine only differences.
    mat(pd, 0, k) += 1;
    // Entries are unique per (observer, mode): a pair of lines of two entries closes an
    // equation.
    if (pd.prevk >= 0 && pd.prevk != k) {
        int16_t p = pd.prevk;
        // With entry 0 at 8.0 followed by entry 1 at 8.3, d is 0.3 and row 1 reads corr[0] -
        // corr[1] = 0.3; row 0 gives corr[0] + corr[1] = 0, hence 0.15 and -0.15, and both lines
        // come out as 8.15.
        double d = rec.m.mag - pd.prevmag;
        // The equation corr[p] - corr[k] = d in the rows of both entries; row 0 keeps the
        // count condition instead.
        if (p != 0) {
            mat(pd, p, p) -= 1;
            mat(pd, p, k) += 1;
            pd.rhs[p] -= d;
        }
        if (k != 0) {
            mat(pd, k, k) -= 1;
            mat(pd, k, p) += 1;
            pd.rhs[k] += d;
        }
    }
    // Also done when the entry repeats, so the next equation uses the latest line of a run, not
    // its first.
    pd.prevk = k;
    pd.prevmag = rec.m.mag;
    return 0;
}

void swaprow(double* a, double* b, int n)
{
    for (int c = 0; c < n; c++) {
        double t = a[c];
        a[c] = b[c];
        b[c] = t;
    }
}

int gjsolve(double* m, double* v, int stride, int n)
{
    if (n <= 0) return -1;
    for (int i = 0; i < n; i++) {
        double* ri = m + stride * i;
        // A row is exchanged only for an exact zero pivot.
        if (ri[i] == 0.0) {
            int j = i + 1;
            while (j < n && m[stride * j + i] == 0.0) j++;
            if (j >= n) return -1;
            swaprow(ri, m + stride * j, n);
            double t = v[i];
            v[i] = v[j];
            v[j] = t;
        }
        // Held in a copy, since the division turns ri[i] itself into 1; f below is copied for the
        // same reason.
        double pivot = ri[i];
        if (pivot == 0.0) return -1;
        for (int c = 0; c < n; c++) ri[c] /= pivot;
        v[i] /= pivot;
        for (int k = 0; k < n; k++) {
            if (k == i) continue;
            double* rk = m + stride * k;
            double f = rk[i];
            for (int c = 0; c < n; c++) rk[c] -= ri[c] * f;
            v[k] -= v[i] * f;
        }
    }
    return 0;
}

void pdsetcorr(pdstate& pd)
{
    // Index i fits both sides: row exchanges in gjsolve reorder equations, while the unknowns keep
    // their entry numbers.
    for (int i = 0; i < pd.nent; i++) pd.pdent[i].corr = pd.rhs[i];
}

void convline(pdstate& pd, const std::string& line, FILE* out)
{
    std::vector<char> buf = cutline(line);
    records::obsrec rec;
    const char* text = buf.data();
    const char* blank = nullptr;
    int16_t k = -1;
    if (accepted(rec, text)) {
        blank = std::strchr(text, ' ');
        if (blank) blank = std::strchr(blank + 1, ' ');
        k = findobs(pd, rec.obs, rec.m.mode);
    }
    // An accepted line with fewer than two spaces is copied as well. A copied line leaves prevent
    // alone, so the next pair spans across it.
    if (!blank || k < 0) {
        std::fwrite(line.data(), 1, line.size(), out);
        std::fputc('\n', out);
        return;
    }
    double cm = pd.pdent[k].corr + rec.m.mag;
    std::fprintf(out, "%.*s %5.3f%s %s C\n", int(blank - text), text, cm, rec.m.mode, rec.obs);
    if (pd.prevent >= 0) {
        // Half the difference is the distance of both magnitudes from their mean: 8.10 and 8.20
        // give h 0.05 and v 0.0025. Two lines of one entry add v to it twice; pdtable then shows
        // sqrt(0.0025 * 2), about 0.071.
        double h = std::fabs(pd.prevcm - cm) * 0.5;
        double v = h * h;
        pd.pdent[pd.prevent].sumsq += v;
        pd.pdent[pd.prevent].npair++;
        pd.pdent[k].sumsq += v;
        pd.pdent[k].npair++;
    }
    pd.prevent = k;
    pd.prevcm = cm;
}

void pdtable(const pdstate& pd, FILE* out)
{
    std::fputs("*** correction ***\n", out);
    std::fputs("Code Mode   Corr    SD   Obs\n", out);
    for (int i = 0; i < pd.nent; i++) {
        const pdentry& e = pd.pdent[i];
        int obs = (e.npair + 1) / 2;
        // An entry without pairs has no scatter: shown as a dash.
        if (e.npair == 0)
            std::fprintf(out, "%4s %4s %6.3f %6s %4d\n", e.obs, e.mode, e.corr, "-", obs);
        else
            std::fprintf(out, "%4s %4s %6.3f %6.3f %4d\n", e.obs, e.mode, e.corr,
                         std::sqrt(e.sumsq / e.npair * 2), obs);
    }
}

bool samefile(const std::string& a, const std::string& b) { return platform::dossamefile(a, b); }

}  // namespace analysis
