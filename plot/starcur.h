// The star cursor: stepping through the stars of the observation database one at a time.
//
// A star is the run of keys that begin with its name and a blank; its neighbours are found by
// jumping over that run with one search each. The cursor is module state for the run and holds
// the names of the previous, the current and the next star (empty when there is none); prev
// and next belong to the star made current last.
#pragma once

#include "db/db.h"

namespace plot {

// Makes the database's first star current (none for an empty database).
void firststar(db::dbhandle* h);
// Makes the star current: 0, or -1 with the cursor unchanged when no key has it as its first
// word.
int setstar(db::dbhandle* h, const char* name);
// Copy the name into out (at least 60 bytes): 0, or -1 when that name is empty.
int curstar(char* out);
int prevstar(char* out);
int nextstar(char* out);
// Finds prev and next for the current star.
void nbrstar(db::dbhandle* h);
// For tests: the cursor of a fresh program, all three names empty.
void clrstar();

}  // namespace plot
