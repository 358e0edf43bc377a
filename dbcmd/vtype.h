// The variable-type tools: writing VARTYPE (classify) and matching types against patterns
// (kindpick).
#pragma once
#include <cstdint>
#include <cstdio>

#include "db/db.h"
#include "records/sysdb.h"

namespace dbcmd {

// The longest name and type together that classify stores (with the blank, a 59-byte key),
// and the longest name it deletes.
constexpr int VTYPEMAX = 58;
constexpr int VDELMAX = 37;

// Sets the type of a star: "too long name" or "illegal space in name" on standard error and
// nothing changed when the two are too long or either holds a blank; "already exists -
// changed" when the first key after the name is the star's (that one key is replaced).
void setvtype(db::dbhandle* db, const char* name, const char* type);
// Deletes every entry of a star (keys whose first word is the name); "too long name" with CR
// LF on standard error and nothing deleted for a name longer than 37 characters.
void delvtype(db::dbhandle* db, const char* name);

// A list of strings: the type patterns of kindpick, or the alternatives of one type. At most
// 99 entries, held one after the other with their NULs in a text area, 4095 bytes in all.
constexpr int LISTMAX = 99;
constexpr int LISTTEXT = 4096;
struct strlist {
    int16_t n;
    char* item[LISTMAX];
    char text[LISTTEXT];
};

// Empties a list.
void clearlist(strlist& l);
// Appends len bytes of s as an entry: 0, or -1 when the list is full (count or text).
int addlist(strlist& l, const char* s, size_t len);
// Fills the list with the lines of f, one entry each, line end cut: 0, or -1 when they do
// not fit.
int loadlist(strlist& l, FILE* f);
// Fills the list with the alternatives of type, split at every '+' and '/' (empty pieces
// count): 0, or -1 when they do not fit.
int splittype(strlist& l, const char* type);
// 1 when pattern matches text: byte for byte from the start, a '*' matching whatever remains
// (the pattern's characters after it are not looked at); without '*' the two must be equal.
int wildeq(const char* pattern, const char* text);
// 1 when some entry of types matches some pattern of pats.
int matchlist(const strlist& pats, const strlist& types);

// Writes "%s %s" with the name and its type from VARTYPE (cache kb); nothing without a type.
void prtype(records::vartypedb* vartype, const char* name, int kb);

}  // namespace dbcmd
