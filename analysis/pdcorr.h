// Personal differences of observers: the least-squares corrections of biascor.
//
// Every (observer code, mode) pair of a report file is one entry. Two consecutive accepted
// lines of different entries are taken as one brightness seen twice; their magnitude
// difference is one equation between the two corrections. The normal equations, with row 0
// replaced by the condition that the count-weighted sum of the corrections is 0, are solved
// by Gauss-Jordan elimination. A second pass writes the corrected lines and gathers the
// scatter of consecutive corrected magnitudes.
//
// A line is accepted when parseobs takes it, its magnitude is a plain one (no '<') and its
// mark is not 'E'. The state is one record, pdstate, that biascor's main holds for the run.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace analysis {

struct pdentry {
    char obs[4];
    char mode[4];
    double corr;    // added to the entry's magnitudes
    double sumsq;   // sum of the squared half differences of the entry's pairs
    int32_t npair;  // 32 bits: a long file of one observer makes more than 32767 pairs
};

constexpr int PDSLOTS = 80;   // rows and columns of the tables
constexpr int PDMAXENT = 79;  // entries ever used

struct pdstate {
    pdentry* pdent = nullptr;  // PDSLOTS entries, in the order of first appearance
    int16_t nent = 0;
    double* nmat = nullptr;  // PDSLOTS x PDSLOTS, row r column c at PDSLOTS * r + c
    double* rhs = nullptr;   // PDSLOTS; the corrections after gjsolve
    // Pass 1: the entry and magnitude of the previous accepted line.
    int16_t prevk = -1;
    double prevmag = 0.0;
    // Pass 2: the entry and corrected magnitude of the previous accepted line.
    int16_t prevent = -1;
    double prevcm = 0.0;

    pdstate() = default;
    pdstate(const pdstate&) = delete;
    pdstate& operator=(const pdstate&) = delete;
    ~pdstate();  // frees the tables
};

// Allocates the tables once and empties them and both passes' state: 0, or -1 after "out of
// memory\n" on standard error.
int pdalloc(pdstate& pd);

// The first entry with this observer code and mode, or -1.
int16_t findobs(const pdstate& pd, const char* obs, const char* mode);
// Appends an entry (sumsq 0.0, npair 0): its index, or -1 when PDMAXENT exist.
int16_t addobs(pdstate& pd, const char* obs, const char* mode);

// Pass 1 for one line as read (whole, without its line end; cut here at CR and LF): counts
// it in row 0 and adds the equation of the pair it closes. 0, or -1 for an 80th entry, after
// "no space for store\n" on standard error.
int scanline(pdstate& pd, const std::string& line);
// Solves the n x n system of mat (row stride stride) in place; the solution replaces rhsv.
// 0, or -1 when n <= 0 or a zero pivot has no row below to exchange with.
int gjsolve(double* mat, double* rhsv, int stride, int n);
// Exchanges the first n values of two rows.
void swaprow(double* a, double* b, int n);
// After gjsolve: each entry's corr from rhs.
void pdsetcorr(pdstate& pd);
// Pass 2 for one line as read: an accepted line is written corrected with the mark C, any
// other line unchanged (every byte), each followed by a newline.
void convline(pdstate& pd, const std::string& line, FILE* out);
// The correction table: heading and one line per entry.
void pdtable(const pdstate& pd, FILE* out);

// True when the two DOS-style paths name one existing file.
bool samefile(const std::string& a, const std::string& b);

}  // namespace analysis
