// The watch-list window: whether a star went without an observation for a number of days up
// to a date, and its last observation before that span.
//
// The window of star NAME for the date D (YYYYMMDD) and the day count N is a range of keys:
// the lower key L is NAME, a blank and jd2str(str2jd(D) - N), that is D - N days at hour 21;
// the upper key U is NAME, a blank, D and the byte 0x7F. The star counts as observed when the
// first key strictly greater than L is not greater than U. Key order is not time order: every
// record of the day D counts, whatever its hour, and on the first day only records that sort
// above L (an hour after 21) count.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "db/db.h"

namespace dbcmd {

// The two keys of the window of name.
void lapsekeys(const std::string& name, const char* date, int32_t days, std::string& lower,
               std::string& upper);

// 1 when the star has no key in its window and last holds its last key before the window;
// 0 when it was observed in the window, or when no key of its own lies before the window (the
// key before L then belongs to another star or is the low end of the data).
int lapsecheck(db::dbhandle* db, const std::string& name, const char* date, int32_t days,
               std::string& last);

// The full line of lapse and lapse2: the display name padded to 10 characters, " | ", the
// date as YYMMDD, the magnitude word and the observer code of key, and a newline.
std::string lapsefull(const std::string& key);
// The lastdate line of lapsemir and lapsedate: the star name as listed, a blank, the first
// 8 characters of the key's date word, and a newline.
std::string lapselastdate(const std::string& listed, const std::string& key);

// The walk over a watch list: for each line of list (line end cut) whose first word after
// white space names a star of db that has no key in its window, the star's line on standard
// output: the lastdate line with lastdate set, else the full line.
void lapsewalk(db::dbhandle* db, FILE* list, const char* date, int32_t days, bool lastdate);

}  // namespace dbcmd
