// The star cursor: stepping through the stars of the observation database one at a time.
//
// A star is the run of keys that begin with its name and a blank; its neighbours are found by
// jumping over that run with one search each. The cursor is a record its program owns for the
// run and holds the names of the previous, the current and the next star (empty when there is
// none); prev and next belong to the star made current last. A fresh record has all three
// empty.
#pragma once

#include "db/db.h"

namespace plot {

struct starcur {
    char prev[db::KEYLEN] = "";
    char cur[db::KEYLEN] = "";
    char next[db::KEYLEN] = "";
};

// Makes the database's first star current (none for an empty database).
void firststar(starcur* sc, db::dbhandle* h);
// Makes the star current: 0, or -1 with the cursor unchanged when no key has it as its first
// word.
int setstar(starcur* sc, db::dbhandle* h, const char* name);
// Copy the name into out (at least 60 bytes): 0, or -1 when that name is empty.
int curstar(const starcur* sc, char* out);
int prevstar(const starcur* sc, char* out);
int nextstar(const starcur* sc, char* out);
// Finds prev and next for the current star.
void nbrstar(starcur* sc, db::dbhandle* h);

}  // namespace plot
