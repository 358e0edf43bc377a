// Day summaries and day entries, and the day-by-day line of a star (the dwarf-nova line of
// bltn, the star line of bltn2).
//
// A positive observation has the magnitude flag ' ', a fainter-than observation '<'. The
// uncertainty mark of a group starts as '?'; a record whose uncertainty is not '?' sets a '?'
// mark to it, and a certain record turns ':' into ' ': the mark is ' ' when any record was
// certain, else ':' when any was uncertain, else '?'.
#pragma once
#include <cstdint>
#include <string>

#include "bulletin/obscodes.h"
#include "db/db.h"

namespace bulletin {

// The summary of one star's records of one day.
struct dayrec {
    int16_t mday;   // day of the month
    double minpos;  // brightest positive magnitude
    double maxpos;  // faintest positive magnitude
    double maxlim;  // faintest fainter-than value
    double sum;     // sum of the positive magnitudes
    int16_t npos;
    int16_t nlim;
    char mpos;  // uncertainty mark of the positives (of the fainter-than ones when npos is 0)
    char mlim;  // uncertainty mark of the fainter-than observations
};

// Updates an uncertainty mark with a record's uncertainty.
void markunc(char& mark, char unc);

// Summarises the day of the record whose key c holds (c itself is not moved): every record of
// the day that parses takes part. With codes given (not null) the observer code of each
// parsed record goes to the star's list. 0, or -1 when the key has no blank and date, or the
// day has no key.
int daysum(obscodes* codes, db::dbhandle* h, const db::cursor& c, dayrec& day);
// As daysum, but only the codes of positive observations are added.
int daysumpos(obscodes* codes, db::dbhandle* h, const db::cursor& c, dayrec& day);

// Whether any record of the day parsed; a day without one has no entry.
inline bool hasentry(const dayrec& day) { return day.npos + day.nlim > 0; }

// The day entry: the mean ("%2.0f" in tenths) or "<" and the faintest fainter-than value,
// the mark unless blank, "(day)", "!" for a spread above 1.0, "*" for a fainter-than value
// more than 0.5 fainter than the faintest positive, and a blank. Gives the nominal width
// (a value of three digits and a day of two).
int fmtday(std::string& text, const dayrec& day);
// Writes the same entry to standard output and gives its nominal width.
int putday(const dayrec& day);

// The older outburst listing of a dwarf nova for the month. It begins with the first record
// of the month that is a positive observation not marked 'E' and brighter than thres tenths
// of a magnitude (BURSTTHRES when thres is 0): the name field, the look-back (ugbefore), and
// the day entries (putday) of that day and of every later day of the month, wrapped by their
// nominal width before column 77, then a line feed. Nothing when no record begins it. The
// observer lists are left alone.
void ugburst(db::dbhandle* h, const char* name, const char* month, int thres);
// The same listing of bltn2, with the plain display name.
void ugburstplain(db::dbhandle* h, const char* name, const char* month, int thres);
// The look-back of the outburst listing, for the outburst that begins on the day of key: the
// nearest earlier day of the star, at most BURSTBACK days before, that has fainter-than
// observations and no positive one is written as "<%2.0f(%d) " with its faintest fainter-than
// value x 10 and its day of the month. Gives the length written, 0 when no day qualifies.
int ugbefore(db::dbhandle* h, const char* key);

// The threshold of the outburst listing when none is given, in tenths of a magnitude.
constexpr int BURSTTHRES = 200;
// "Shortly before" an outburst: within a week, as an editor dates a rise by its last negative.
constexpr int BURSTBACK = 7;

// The dwarf-nova line of bltn for the month: display name with Greek glyphs, type, the day
// entries wrapped before column 77 and the observer codes; nothing when the star has no day
// with a parsed record in the month.
void ugline(obscodes* codes, db::dbhandle* h, const char* name, const char* month,
            std::string type);
// The line of bltn2: as ugline with the plain display name and, when word is not null, the
// state word and a blank after the type.
void starline(obscodes* codes, db::dbhandle* h, const char* name, const char* month,
              std::string type, const char* word);

}  // namespace bulletin
