/*
 * Keeps star types as keys made of a name, a blank and a type, and compares types with patterns.
 * For matching, loadlist fills one strlist with patterns and splittype another with the
 * alternatives of a type, both through addlist, and matchlist tries the pairs with wildeq. The
 * entries of a strlist point into its own text area, so a plain copy of the struct would still
 * point into the source list.
 */
#include "dbcmd/vtype.h"

#include <cstring>
#include <string>

#include "dbcmd/cmdutil.h"
#include "platform/textio.h"
#include "records/sysdb.h"

namespace dbcmd {

void setvtype(db::dbhandle* db, const char* name, const char* type)
{
    if (std::strlen(name) + std::strlen(type) > static_cast<size_t>(VTYPEMAX)) {
        std::fputs("too long name\n", stderr);
        return;
    }
    // The first blank of a key ends the name, so a blank inside the name would move part of it
    // into the type.
    if (std::strchr(name, ' ') || std::strchr(type, ' ')) {
        std::fputs("illegal space in name\n", stderr);
        return;
    }
    db::cursor c;
    db::setkey(c, name);
    // With no entry for the name, getnext may land on another star; comparing the first word keeps
    // that star's key from being deleted.
    if (db::getnext(db, &c) == 0 && headword(c.key) == name) {
        std::fputs("already exists - changed\n", stderr);
        db::dbdelete(db, c.key);
    }
    db::dbinsert(db, (std::string(name) + " " + type).c_str());
}

void delvtype(db::dbhandle* db, const char* name)
{
    if (std::strlen(name) > static_cast<size_t>(VDELMAX)) {
        std::fputs("too long name\r\n", stderr);
        return;
    }
    std::string upper = std::string(name) + " \x7f";
    db::cursor c;
    db::setkey(c, (std::string(name) + " ").c_str());
    while (db::getnext(db, &c) == 0 && std::strcmp(c.key, upper.c_str()) < 0)
        db::dbdelete(db, c.key);
}

void clearlist(strlist& l) { l.n = 0; }

int addlist(strlist& l, const char* s, size_t len)
{
    size_t used = 0;
    if (l.n > 0) {
        const char* last = l.item[l.n - 1];
        // The free space starts behind the last entry's NUL: after EA and SR the last entry is at
        // offset 3, so used is 3 + 2 + 1 = 6.
        used = static_cast<size_t>(last - l.text) + std::strlen(last) + 1;
    }
    if (l.n >= LISTMAX || used + len + 1 > static_cast<size_t>(LISTTEXT - 1)) return -1;
    char* at = l.text + used;
    std::memcpy(at, s, len);
    at[len] = '\0';
    l.item[l.n++] = at;
    return 0;
}

int loadlist(strlist& l, FILE* f)
{
    clearlist(l);
    platform::LineReader lines(f);
    std::string line;
    while (lines.next(line)) {
        chopline(line);
        if (addlist(l, line.c_str(), std::strlen(line.c_str())) != 0) return -1;
    }
    return 0;
}

int splittype(strlist& l, const char* type)
{
    clearlist(l);
    for (;;) {
        // EA/SD+ gives EA, SD and an empty entry, since the piece after the last separator is
        // added before the NUL ends the loop.
        size_t len = std::strcspn(type, "+/");
        if (addlist(l, type, len) != 0) return -1;
        if (type[len] == '\0') return 0;
        type += len + 1;
    }
}

int wildeq(const char* pattern, const char* text)
{
    for (;; ++pattern, ++text) {
        if (*pattern == '*') return 1;
        if (*pattern == '\0') return *text == '\0';
        // A text that ends first differs here by its NUL, so the loop does not run past it: SR*
        // matches SR and SRA but not S.
        if (*pattern != *text) return 0;
    }
}

int matchlist(const strlist& pats, const strlist& types)
{
    for (int t = 0; t < types.n; ++t)
        for (int p = 0; p < pats.n; ++p)
            if (wildeq(pats.item[p], types.item[t])) return 1;
    return 0;
}

void prtype(records::vartypedb* vartype, const char* name, int kb)
{
    char type[db::KEYLEN];
    if (records::getvartype(vartype, type, name, kb) == 0) std::printf("%s %s\n", name, type);
}

}  // namespace dbcmd
