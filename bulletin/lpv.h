// The bulletins of long-period and pulsating variables (bltnmira, bltnpuls): cells of mean
// magnitudes or faintest fainter-than values, in ten-day bins over three months or one cell
// per month over twelve, then the list's text for the star and its observer codes.
//
// Records marked 'E' and records of the bands B, I, R and C are left out; the rest of the
// records that parse are counted. Cells are five characters wide for values of three digits.
#pragma once
#include <cstdint>
#include <string>

#include "bulletin/obscodes.h"
#include "db/db.h"
#include "records/obsrec.h"

namespace bulletin {

// One bin or one month.
struct cellrec {
    double sum;     // sum of the positive magnitudes
    double maxlim;  // faintest fainter-than value
    int16_t npos;
    int16_t nlim;
};

// The star's observer codes of a run of bltnmira or bltnpuls (entries of 3 characters), owned
// by its main and emptied per star.
struct lpvcodes {
    codelist lpvobs{{}, MAXCODES, 3};
};

// 0 when the first letter of the mode is 'B', 'I', 'R' or 'C', else 1.
int visband(const records::magrec& m);
// Adds a code to the star's list unless it is there or the list is full.
void addcode4(lpvcodes* lc, const char* code);

// The bin of a day of the month: d / 10, at most 2 (days 1-9, 10-19, 20-31); 0 for a day
// below 0, which only a malformed date word gives.
int binof(int day);

// The cells of three bins appended to line: " %3.0f " of the mean in tenths, "<%3.0f " of
// the faintest fainter-than value, or " --- ".
void fmtbins(std::string& line, const cellrec bins[3]);
// The cell of a month with counted records (as one bin of fmtbins).
void fmtcell(std::string& line, const cellrec& cell);

// Appends the three cells of one month of the star to line and gives the month's count of
// counted records.
int lpvmonth(lpvcodes* lc, db::dbhandle* h, const char* name, const char* month, std::string& line);
// bltnmira's line of a star: name, nine cells over the three months ending with the given
// one, " (comment) " and the codes; nothing when the star has no counted record.
void lpvline(lpvcodes* lc, db::dbhandle* h, const char* name, int year, int month,
             const char* comment);
// The end of bltnmira's line: " (%s) " with the comment, the sorted codes joined by ",", a
// line feed.
void putlpvobs(lpvcodes* lc, const char* comment);

// The twelve months of bltnpuls ending with the given one: the month after it in the year
// before, or January of the given year when that would be month 13 or more.
void pulsmonths(int year, int month, int years[12], int months[12]);
// Appends the cell of one month of the star to line and gives its count of counted records.
int pulsmonth(lpvcodes* lc, db::dbhandle* h, const char* name, const char* month,
              std::string& line);
// bltnpuls' two lines of a star: name and twelve cells, then the type and the codes.
void pulsline(lpvcodes* lc, db::dbhandle* h, const char* name, int year, int month,
              const char* type);
// The second line: " (%s)" with the type, blanks up to column 8, the sorted codes joined by
// "," with a line feed and 8 blanks after a comma that carries the count past 75.
void putpulsobs(lpvcodes* lc, const char* type);
// Writes n blanks, none when n is 0 or less.
void putspaces(int n);

}  // namespace bulletin
