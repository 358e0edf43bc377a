// The system databases VARTYPE (star name, blank, variable type) and ALIAS (old name, blank,
// new name) in the SYS2 directory, and the test whether a star has a key in a database.
//
// VARTYPE and ALIAS are reached through a record the program owns for its run (vartypedb,
// aliasdb): the first lookup opens the database, which stays open until closevartype or
// closealias, or until the record ends; an open that failed is not tried again with that
// record, and every later lookup then answers -1 without a message. A cache size of 0 or less
// means 70 KB.
#pragma once
#include <cstddef>
#include <string>

#include "db/db.h"

namespace records {

// Whether a system database was opened with a record.
enum class openstate { nottried, open, failed };

// VARTYPE for a run, with the last successful lookup.
struct vartypedb {
    db::dbhandle* h = nullptr;
    openstate state = openstate::nottried;
    char name[db::KEYLEN] = "";  // the name of the last successful lookup
    char type[db::KEYLEN] = "";  // and its type
    int result = -1;

    vartypedb() = default;
    vartypedb(const vartypedb&) = delete;
    vartypedb& operator=(const vartypedb&) = delete;
    ~vartypedb();  // closevartype
};

// ALIAS for a run.
struct aliasdb {
    db::dbhandle* h = nullptr;
    openstate state = openstate::nottried;

    aliasdb() = default;
    aliasdb(const aliasdb&) = delete;
    aliasdb& operator=(const aliasdb&) = delete;
    ~aliasdb();  // closealias
};

// The path of a system file: the value of SYS2, a '\' unless it ends in '\' or ':', and name;
// the bare name when SYS2 is unset or empty.
std::string syspath(const char* name);
// Opens the database at syspath(name) with a cache of kb kilobytes (opendb). nullptr after
// opendb's message, or after "illegal function call - opensysdb" and "null pointer not
// allowed" on standard error when name is null.
db::dbhandle* opensysdb(const char* name, int kb);

// The variable type of a star from VARTYPE: 0 with the type (the word after the key's first
// blank) in out (at least KEYLEN bytes), or -1 with out empty. The last successful lookup is
// remembered and answered again without a search, also after a close.
int getvartype(vartypedb* vt, char* out, const char* name, int kb);
// 0 when VARTYPE was open and is now closed (the next lookup opens it again), else -1.
int closevartype(vartypedb* vt);

// 1 when some key of the database has name as its first word, else 0 (also for a null handle
// and for a name of 60 characters or more, which no key can hold).
int starexist(db::dbhandle* h, const char* name);

// Follows name through ALIAS, at most 10 renamings: 0 when it was mapped to a new name, -1
// when not; out (at least KEYLEN bytes) receives the resulting name (a name of 60 characters
// or more is never mapped, and out gets its first 59). With verbose set it prints
// "    original  %s" or "    renamed  %s" lines on standard output.
int aliasname(aliasdb* al, char* out, const char* name, int kb, int verbose);
// Copies in to out (size bytes) with its first word mapped through ALIAS: 0, also when the
// name has no entry; -1 with out equal to in when the new line would exceed 59 characters or
// not fit out, and -1 with in cut to size - 1 when in itself does not fit out; each -1 prints
// "too long - %s" with in on standard output when verbose is set.
int aliasline(aliasdb* al, char* out, size_t size, const char* in, int kb, int verbose);
template <size_t N>
int aliasline(aliasdb* al, char (&out)[N], const char* in, int kb, int verbose)
{
    return aliasline(al, out, N, in, kb, verbose);
}
// 0 when ALIAS was open and is now closed (a later aliasname opens it again), else -1.
int closealias(aliasdb* al);

// Replaces the first word of line (a buffer of at least KEYLEN bytes) by word, in place: 0, or
// -1 with the line unchanged when the result would exceed 59 characters.
int replname(char* line, const char* word);

}  // namespace records
