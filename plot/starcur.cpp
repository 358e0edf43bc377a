/*
 * Keeps the current star and its two neighbours in one module-level record, so that the copy
 * functions need no database access. firststar and setstar change the current name and then call
 * nbrstar, which refreshes both neighbours.
 */
#include "plot/starcur.h"

#include <cstring>
#include <string>

#include "records/obsrec.h"
#include "records/sysdb.h"

namespace {

struct starpos {
    char prev[KEYLEN];
    char cur[KEYLEN];
    char next[KEYLEN];
};

starpos pos = {};

int copyname(char* out, const char* name)
{
    if (!*name) return -1;
    std::strcpy(out, name);
    return 0;
}

}  // namespace

void nbrstar(dbhandle* h)
{
    if (!pos.cur[0]) return;
    cursor c;
    // Blank and 0x7f sort behind the star's own keys, so the next key found belongs to another
    // star; the bare name below sorts before them, so the search backwards skips them too.
    setkey(c, (std::string(pos.cur) + " \x7f").c_str());
    if (getnext(h, &c) == 0)
        firstword(pos.next, c.key);
    else
        pos.next[0] = 0;
    setkey(c, std::string(pos.cur).c_str());
    if (getprev(h, &c) == 0)
        firstword(pos.prev, c.key);
    else
        pos.prev[0] = 0;
}

void firststar(dbhandle* h)
{
    cursor c;
    setkey(c, "");
    pos = starpos{};
    if (getfirst(h, &c) == 0) firstword(pos.cur, c.key);
    nbrstar(h);
}

int setstar(dbhandle* h, const char* name)
{
    // Tested before anything is written, so a failed call leaves all three names intact.
    if (!starexist(h, name)) return -1;
    firstword(pos.cur, name);
    nbrstar(h);
    return 0;
}

int curstar(char* out) { return copyname(out, pos.cur); }
int prevstar(char* out) { return copyname(out, pos.prev); }
int nextstar(char* out) { return copyname(out, pos.next); }

void clrstar() { pos = starpos{}; }
