/*
 * Finds a star's neighbours by searching outward from both ends of its run of keys; firststar and
 * setstar each finish with nbrstar, so the three names in the cursor stay in step.
 */
#include "plot/starcur.h"

#include <cstring>
#include <string>

#include "records/obsrec.h"
#include "records/sysdb.h"

namespace plot {

namespace {

int copyname(char* out, const char* name)
{
    if (!*name) return -1;
    std::strcpy(out, name);
    return 0;
}

}  // namespace

void nbrstar(starcur* sc, db::dbhandle* h)
{
    if (!sc->cur[0]) return;
    db::cursor c;
    // \x7f lies above the printable ASCII characters, which puts the search key behind the star's
    // own keys.
    db::setkey(c, (std::string(sc->cur) + " \x7f").c_str());
    if (db::getnext(h, &c) == 0)
        records::firstword(sc->next, c.key);
    else
        sc->next[0] = 0;
    // The bare name sorts before the name plus a blank, so the step back leaves the run.
    db::setkey(c, std::string(sc->cur).c_str());
    if (db::getprev(h, &c) == 0)
        records::firstword(sc->prev, c.key);
    else
        sc->prev[0] = 0;
}

void firststar(starcur* sc, db::dbhandle* h)
{
    db::cursor c;
    db::setkey(c, "");
    *sc = starcur{};
    if (db::getfirst(h, &c) == 0) records::firstword(sc->cur, c.key);
    nbrstar(sc, h);
}

int setstar(starcur* sc, db::dbhandle* h, const char* name)
{
    if (!records::starexist(h, name)) return -1;
    records::firstword(sc->cur, name);
    nbrstar(sc, h);
    return 0;
}

int curstar(const starcur* sc, char* out) { return copyname(out, sc->cur); }
int prevstar(const starcur* sc, char* out) { return copyname(out, sc->prev); }
int nextstar(const starcur* sc, char* out) { return copyname(out, sc->next); }

}  // namespace plot
