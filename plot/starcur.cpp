#include "plot/starcur.h"

#include <cstring>
#include <string>

#include "records/sysdb.h"
#include "records/text.h"

namespace plot {

namespace {

struct starpos {
    char prev[db::KEYLEN];
    char cur[db::KEYLEN];
    char next[db::KEYLEN];
};

starpos pos = {};

int copyname(char* out, const char* name)
{
    if (!*name) return -1;
    std::strcpy(out, name);
    return 0;
}

}  // namespace

void nbrstar(db::dbhandle* h)
{
    if (!pos.cur[0]) return;
    db::cursor c;
    db::setkey(c, (std::string(pos.cur) + " \x7f").c_str());
    if (db::getnext(h, &c) == 0)
        records::firstword(pos.next, c.key);
    else
        pos.next[0] = 0;
    db::setkey(c, std::string(pos.cur).c_str());
    if (db::getprev(h, &c) == 0)
        records::firstword(pos.prev, c.key);
    else
        pos.prev[0] = 0;
}

void firststar(db::dbhandle* h)
{
    db::cursor c;
    db::setkey(c, "");
    pos = starpos{};
    if (db::getfirst(h, &c) == 0) records::firstword(pos.cur, c.key);
    nbrstar(h);
}

int setstar(db::dbhandle* h, const char* name)
{
    if (!records::starexist(h, name)) return -1;
    records::firstword(pos.cur, name);
    nbrstar(h);
    return 0;
}

int curstar(char* out) { return copyname(out, pos.cur); }
int prevstar(char* out) { return copyname(out, pos.prev); }
int nextstar(char* out) { return copyname(out, pos.next); }

void clrstar() { pos = starpos{}; }

}  // namespace plot
