// Observer patterns and the legend.
//
// Each observer's observations are drawn with a symbol of their own: an n x n square of
// coloured cells read from the pattern file. Its lines hold an observer code (at most 3
// characters), the size n (1 to 10) and one word of at most n x n cells, '0' transparent and
// '1' to '7' a colour; any other cell character counts as '0' and a short word is filled up
// with '0'. Bad lines are ignored; a later line with a code replaces the earlier one. The code
// "*" is the pattern of every observer without one of their own, and a built-in 2 x 2 square
// of colour 7 stands behind it.
//
// The list is a record its program owns for the run (patlist): read at the first lookup from
// SYS2 followed directly by PAT (default pattern.lst), never read again. Observers counted
// without a pattern of their own are added to it with the "*" symbol and stay for the rest of
// the run. Blocks are given back only when the record ends (or by freepat): a reload reuses
// them from the first one on.
#pragma once
#include <cstdint>
#include <cstdio>

#include "db/db.h"
#include "pc98/pcstate.h"
#include "plot/scale.h"
#include "records/obsrec.h"

namespace plot {

// One pattern.
struct patrec {
    char code[4];     // observer code; "*" for observers without a pattern of their own
    int16_t size;     // side n of the symbol, 1 to 10
    int32_t count;    // observations of this observer counted for the current plot
    char cells[101];  // n x n characters '0' to '7', row by row
};

// One item of the sorted legend.
struct legentry {
    char code[4];
    int32_t count;
};

// One block of the list, holding one pattern.
struct patblk;

// The pattern list of a run, with the position of the legend strip.
struct patlist {
    patblk* first = nullptr;    // the first block
    patblk* current = nullptr;  // the block of the last pattern in use
    int nblocks = 0;            // blocks allocated
    int npat = -1;              // patterns in use; -1 until the file was read
    int stripfirst = 0;         // the entry shown first in the legend strip

    patlist() = default;
    patlist(const patlist&) = delete;
    patlist& operator=(const patlist&) = delete;
    ~patlist();  // freepat
};

// Reads the pattern file (path, or the default path when null or empty) into the list,
// replacing what it held: 0, or -1 with the list empty when the file cannot be opened.
int loadpat(patlist* pl, const char* path);
// The default path: SYS2 (nothing when unset) followed directly by PAT, or by pattern.lst.
void patpath(char* out, size_t size);
// The observer's pattern, else the built-in default; reads the file on the first call.
const patrec* findpat(patlist* pl, const char* code);
// The built-in default pattern (empty code, size 2, cells "7777").
const patrec* defpat();
// The list's entry with that code, or null.
patrec* lookpat(patlist* pl, const char* code);
// The n-th entry from 0, or null.
patrec* nthpat(patlist* pl, int n);
// The number of patterns in use; -1 until the file was read.
int patcount(const patlist* pl);
// Stores a pattern, overwriting an entry with its code: 0, or -1 when no block can be had.
int addpat(patlist* pl, const patrec* pattern);
// Makes the block for the next pattern current: 0, or -1 ("Your memory is too small.
// Ignored" on standard error) when no memory is left.
int newpatblk(patlist* pl);
// Counts one observation of the observer: 0, or -1 when a new entry cannot be added.
int cntpat(patlist* pl, const char* code);
// Sets every count to 0.
void clrpatcnt(patlist* pl);
// Writes the legend to stream: the counted observers sorted by code, "%3s %5ld " each, six
// to a line, and a line end after the last; nothing while no pattern is in use.
void prnpatcnt(patlist* pl, FILE* stream);
// Counts per observer the observations the plot of the star shows and writes the legend.
void tallyobs(patlist* pl, db::dbhandle* h, const plotscale* frame, const char* name, int fntflag,
              FILE* stream);
// The callback of tallyobs's scan, and the test of one observation (as plotobs1 draws it).
void tallycb(patlist* pl, const char* key, int fntflag);
void tallyone(patlist* pl, const records::obsrec* obs, int fntflag);
// Parses one line of the pattern file: 0, or -1 for a line that is ignored.
int parsepat(patrec* pattern, const char* line);

// Offered by the module, used by no program.
// Asks for a file name at row 18 and writes every pattern there as "%s %d %s\n".
void savepat(patlist* pl);
// Unlinks the entry with that code (its block stays for reuse): 0, or -1 when there is none.
int delpat(patlist* pl, const char* code);
// Frees every block: the list is empty and not loaded, as a fresh record.
void freepat(patlist* pl);
// Byte-wise comparison of the strings a and b point to (for sorting).
int patcmp(const void* a, const void* b);
// The legend strip viewer on the graphics screen: up to n entries from first drawn at (x, y),
// 25 pixels apart; the number drawn.
int showpats(patlist* pl, int16_t x, int16_t y, int first, int n);
void showpat0(patlist* pl);
void patnext(patlist* pl);
void patprev(patlist* pl);
// Hard copies of the strip, 20 entries each, large or small.
void hcpatl(patlist* pl, pc98::pcstate& pc);
void hcpats(patlist* pl, pc98::pcstate& pc);

}  // namespace plot
