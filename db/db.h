// The tree database engine: what programs and the other libraries call.
//
// A program reaches a database only through a dbhandle: opendb builds it from a database name
// (or DB2) and a cache size in kilobytes, closedb writes every changed page and the control
// block back and releases it. Keys are walked in order through a caller-owned cursor: put a
// text into key and ask for the first key after it (getnext), the last key before it
// (getprev), or every key after it up to an upper bound (scankeys).
//
// Results: 0 success, -1 failure; dbinsert 2 for a refused key, dbdelete 1 for a key not
// present. Damage the engine cannot work around ends the program (status 1) after its report.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>

#include "db/dbname.h"
#include "db/page.h"

namespace db {

struct dbhandle;

// A position in key order. The caller writes and reads only key; slot, fpos and index are
// the engine's hint of where key was found, trusted only while that page still holds key there.
struct cursor {
    char key[KEYLEN];
    int16_t slot;
    int32_t fpos;
    int16_t index;
};

// Puts a search text into a cursor: its first 59 bytes, zero-padded.
inline void setkey(cursor& c, const char* text)
{
    std::memset(c.key, 0, KEYLEN);
    std::memcpy(c.key, text, strnlen(text, KEYLEN - 1));
    c.slot = -1;
    c.fpos = -1;
    c.index = -1;
}

// Puts a new search text into a cursor and keeps the engine's hint of the leaf it was left
// in: a search for a text that lies within that leaf (between its first and last real key)
// searches that leaf alone, while the cache still holds it there. For a program that looks up
// text after text in the order of a file, such as a report merged line by line.
inline void setkeyhere(cursor& c, const char* text)
{
    std::memset(c.key, 0, KEYLEN);
    std::memcpy(c.key, text, strnlen(text, KEYLEN - 1));
    c.index = -1;
}

// Opens the database named (or DB2 when name is null or empty) with a cache of kb kilobytes
// (negative: 100). nullptr after its message on standard error.
dbhandle* opendb(const char* name, int kb);
// Writes back and releases everything; the handle is gone afterwards.
void closedb(dbhandle* h);
// closedb, then the program ends with status 1.
[[noreturn]] void abortdb(dbhandle* h);

// The first real key; -1 for an empty database (cursor unchanged).
int getfirst(dbhandle* h, cursor* c);
// The first key strictly greater than c->key (an empty key asks for the first key); -1 at the
// end of the data (key then holds highkey) or on failure.
int getnext(dbhandle* h, cursor* c);
// The last key strictly less than c->key; -1 at the start (key then empty) or on failure.
int getprev(dbhandle* h, cursor* c);
// Calls fn with every key after c->key up to and including upper, in order. -1 when the data
// ended or a step failed; a positive value when a key above upper was reached (c holds it).
int scankeys(dbhandle* h, cursor* c, const char* upper,
             const std::function<void(const char* key)>& fn);

// Inserts text as a key (its first 59 bytes): 0 inserted or already present, 2 refused
// (empty, or first byte 0x7F or 0x80 and above), -1 failure.
int dbinsert(dbhandle* h, const char* text);
// Deletes the key text: 0 deleted, 1 not present or refused, -1 failure.
int dbdelete(dbhandle* h, const char* text);

}  // namespace db
