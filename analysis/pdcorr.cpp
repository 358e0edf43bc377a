#include "analysis/pdcorr.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dosfile.h"
#include "platform/progexit.h"
#include "records/text.h"

namespace analysis {

pdentry* pdent = nullptr;
int16_t nent = 0;
double* nmat = nullptr;
double* rhs = nullptr;

namespace {

// Pass 1: whether an accepted line was seen, and that line.
bool seen = false;
records::obsrec prevrec;
// Pass 2: the entry and corrected magnitude of the previous accepted line.
int16_t prevent = -1;
double prevcm = 0.0;

// The line cut at its first CR and LF (and at a NUL byte, as a C string would be).
std::vector<char> cutline(const std::string& line)
{
    std::vector<char> buf(line.begin(), line.end());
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

double& mat(int r, int c) { return nmat[PDSLOTS * r + c]; }

}  // namespace

void pdalloc()
{
    if (!nmat) nmat = static_cast<double*>(std::malloc(sizeof(double) * PDSLOTS * PDSLOTS));
    if (!rhs) rhs = static_cast<double*>(std::malloc(sizeof(double) * PDSLOTS));
    if (!pdent) pdent = static_cast<pdentry*>(std::malloc(sizeof(pdentry) * PDSLOTS));
    if (!nmat || !rhs || !pdent) {
        std::fputs("out of memory\n", stderr);
        platform::progexit(1);
    }
    for (int i = 0; i < PDSLOTS * PDSLOTS; i++) nmat[i] = 0.0;
    for (int i = 0; i < PDSLOTS; i++) rhs[i] = 0.0;
    std::memset(pdent, 0, sizeof(pdentry) * PDSLOTS);
    nent = 0;
    seen = false;
    prevent = -1;
    prevcm = 0.0;
}

int16_t findobs(const char* obs, const char* mode)
{
    for (int16_t i = 0; i < nent; i++)
        if (std::strcmp(pdent[i].obs, obs) == 0 && std::strcmp(pdent[i].mode, mode) == 0)
            return i;
    return -1;
}

int16_t addobs(const char* obs, const char* mode)
{
    if (nent >= PDMAXENT) return -1;
    pdentry& e = pdent[nent];
    std::memset(&e, 0, sizeof e);
    std::memcpy(e.obs, obs, strnlen(obs, sizeof e.obs - 1));
    std::memcpy(e.mode, mode, strnlen(mode, sizeof e.mode - 1));
    e.sumsq = 0.0;
    e.npair = 0;
    return nent++;
}

void scanline(const std::string& whole)
{
    std::vector<char> buf = cutline(whole);
    records::obsrec rec;
    if (!accepted(rec, buf.data())) return;
    int16_t k = findobs(rec.obs, rec.m.mode);
    if (k < 0) k = addobs(rec.obs, rec.m.mode);
    if (k < 0) {
        std::fputs("no space for store\n", stderr);
        platform::progexit(1);
    }
    mat(0, k) += 1;
    if (seen && (std::strcmp(prevrec.obs, rec.obs) != 0 ||
                 std::strcmp(prevrec.m.mode, rec.m.mode) != 0)) {
        int16_t p = findobs(prevrec.obs, prevrec.m.mode);
        double d = rec.m.mag - prevrec.m.mag;
        // The equation corr[p] - corr[k] = d in the rows of both entries; row 0 keeps the
        // count condition instead.
        if (p != 0) {
            mat(p, p) -= 1;
            mat(p, k) += 1;
            rhs[p] -= d;
        }
        if (k != 0) {
            mat(k, k) -= 1;
            mat(k, p) += 1;
            rhs[k] += d;
        }
    }
    prevrec = rec;
    seen = true;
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

void pdsetcorr()
{
    for (int i = 0; i < nent; i++) pdent[i].corr = rhs[i];
}

void convline(const std::string& line, FILE* out)
{
    std::vector<char> buf = cutline(line);
    records::obsrec rec;
    const char* text = buf.data();
    const char* blank = nullptr;
    int16_t k = -1;
    if (accepted(rec, text)) {
        blank = std::strchr(text, ' ');
        if (blank) blank = std::strchr(blank + 1, ' ');
        k = findobs(rec.obs, rec.m.mode);
    }
    if (!blank || k < 0) {
        std::fwrite(line.data(), 1, line.size(), out);
        std::fputc('\n', out);
        return;
    }
    double cm = pdent[k].corr + rec.m.mag;
    std::fprintf(out, "%.*s %5.3f%s %s C\n", int(blank - text), text, cm, rec.m.mode, rec.obs);
    if (prevent >= 0) {
        double h = std::fabs(prevcm - cm) * 0.5;
        double v = h * h;
        pdent[prevent].sumsq += v;
        pdent[prevent].npair++;
        pdent[k].sumsq += v;
        pdent[k].npair++;
    }
    prevent = k;
    prevcm = cm;
}

void pdtable(FILE* out)
{
    std::fputs("*** correction ***\n", out);
    std::fputs("Code Mode   Corr    SD   Obs\n", out);
    for (int i = 0; i < nent; i++) {
        const pdentry& e = pdent[i];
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
