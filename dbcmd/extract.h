// Copying observations out of the observation database as they are stored: one key a line on
// standard output, so the output is a report file of std lines.
//
// A star's keys lie between its name followed by a blank and its name followed by a blank and
// the byte 0x7F. Date bounds are texts appended after the blank and compared in key order, so
// a year or a year and month also works as a bound.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "db/db.h"

namespace dbcmd {

// The most records stobs writes, its fainter-than run that stops it and the age in days
// beyond which a fainter-than record stops it.
constexpr int STOBSMAX = 100;
constexpr int STOBSRUN = 5;
constexpr double STOBSAGE = 20.0;
// The longest star name and date bound obsspan handles.
constexpr size_t SPANNAME = 40;
constexpr size_t SPANDATE = 14;

// stobs' walk: the star's records newest first, back to the date text since (none: all).
// It stops before a record that parseline refuses, a sixth fainter-than record in a row, or
// a fainter-than record more than 20 days older than the newest record, and after 100.
void stobswalk(db::dbhandle* db, const char* name, const char* since);
// stlast's walk: the star's last n records, newest first; stops before a refused record.
void stlastwalk(db::dbhandle* db, const char* name, int32_t n);

// obsspan's range walk of one star: every key from the star's key lower, upper (a whole upper
// day is included) in key order. The cursor is left on the first key beyond the range, or
// holds the high end when the data ended.
void spanwalk(db::dbhandle* db, db::cursor& c, const std::string& name, const std::string& lower,
              const std::string& upper);
// The range walk for every star of the database, star by star; stars with names longer than
// 40 characters are passed over.
void spanall(db::dbhandle* db, const std::string& lower, const std::string& upper);
// The range walk for the star of each line of list (the text up to its first blank), in file
// order; names longer than 40 characters are passed over.
void spanlist(db::dbhandle* db, FILE* list, const std::string& lower, const std::string& upper);

// Every star name of the database once, in key order.
void allstarswalk(db::dbhandle* db);

}  // namespace dbcmd
