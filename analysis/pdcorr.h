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
// mark is not 'E'. The state is one set of globals per program (pdalloc, pdreset).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "records/obsrec.h"

namespace analysis {

struct pdentry {
    char obs[4];
    char mode[4];
    double corr;   // added to the entry's magnitudes
    double sumsq;  // sum of the squared half differences of the entry's pairs
    int32_t npair;  // 32 bits: a long file of one observer makes more than 32767 pairs
};

constexpr int PDSLOTS = 80;    // rows and columns of the tables
constexpr int PDMAXENT = 79;   // entries ever used

extern pdentry* pdent;  // PDSLOTS entries, in the order of first appearance
extern int16_t nent;
extern double* nmat;    // PDSLOTS x PDSLOTS, row r column c at PDSLOTS * r + c
extern double* rhs;     // PDSLOTS; the corrections after gjsolve

// Allocates the tables once ("out of memory\n" and status 1 on failure) and empties them and
// both passes' state.
void pdalloc();

// The first entry with this observer code and mode, or -1.
int16_t findobs(const char* obs, const char* mode);
// Appends an entry (sumsq 0.0, npair 0): its index, or -1 when PDMAXENT exist.
int16_t addobs(const char* obs, const char* mode);

// Pass 1 for one line as read (whole, without its line end; cut here at CR and LF): counts
// it in row 0 and adds the equation of the pair it closes. An 80th entry: "no space for
// store\n" on standard error, status 1.
void scanline(const std::string& line);
// Solves the n x n system of mat (row stride stride) in place; the solution replaces rhsv.
// 0, or -1 when n <= 0 or a zero pivot has no row below to exchange with.
int gjsolve(double* mat, double* rhsv, int stride, int n);
// Exchanges the first n values of two rows.
void swaprow(double* a, double* b, int n);
// After gjsolve: each entry's corr from rhs.
void pdsetcorr();
// Pass 2 for one line as read: an accepted line is written corrected with the mark C, any
// other line unchanged (every byte), each followed by a newline.
void convline(const std::string& line, FILE* out);
// The correction table: heading and one line per entry.
void pdtable(FILE* out);

// True when the two DOS-style paths name one existing file.
bool samefile(const std::string& a, const std::string& b);

}  // namespace analysis
