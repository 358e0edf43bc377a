// Peculiar objects: the month summary of a star, its state words and its line with the
// compact forms or the day-by-day list.
//
// A counted record parses, is not marked 'E' and is not of the bands B, R or I (the first
// letter of its mode). State clauses are blank-separated words D?NNN: D chooses the word
// ('1' "at maximum, " ... '5' "possibly at minimum, "), the second character is not examined,
// NNN is a number of tenths of a magnitude, the threshold.
#pragma once
#include <cstdint>
#include <string>

#include "bulletin/obscodes.h"
#include "db/db.h"
#include "records/obsrec.h"

namespace bulletin {

// The summary of one star's counted records of a month.
struct monthrec {
    double minpos;  // brightest positive magnitude
    double maxpos;  // faintest positive magnitude
    double minlim;  // brightest fainter-than value
    double maxlim;  // faintest fainter-than value
    int16_t npos;
    int16_t nlim;
    int16_t posday;  // day of the last counted positive in key order
    int16_t limday;  // day of the last counted fainter-than observation in key order
    char mpos;
    char mlim;
};

// Whether a record counts in a month summary.
bool counted(const records::obsrec& rec);

// Empties the star's observer list and summarises its counted records of the month, adding
// their observer codes. Gives npos + nlim.
int pecsummary(obscodes* codes, db::dbhandle* h, const char* name, const char* month, monthrec& mr);
// bltn's peculiar-object line: the month summary and, when it counted any record, pecline.
void pecmonth(obscodes* codes, db::dbhandle* h, const char* name, const char* month,
              std::string type, const char* clauses);

// The first state word whose clause holds, with its comma and without the blank ("at
// maximum,"), or null. A clause whose first character is not '1' to '5', or that has fewer
// than three characters and so no threshold, is passed over.
const char* stateword(const monthrec& mr, const char* clauses);
// Writes the word and a blank and gives the number of characters written; 0 when no clause
// holds or clauses is null.
int statewords(const monthrec& mr, const char* clauses);

// Writes the line: name field (Greek glyphs), type field, state word, one of the compact
// forms or the day-by-day list, and the observer codes.
void pecline(obscodes* codes, db::dbhandle* h, const char* name, const char* month,
             std::string& type, const monthrec& mr, const char* clauses);

}  // namespace bulletin
