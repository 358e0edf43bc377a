// Keeping the observation database in order: deleting listed keys and renaming a star.
#pragma once
#include <cstdio>

#include "db/db.h"
#include "records/sysdb.h"

namespace dbcmd {

// dropkeys' walk: deletes the key of each line of list (the whole line, line end cut,
// trailing blanks kept). With alias given each line is first renamed through it (messages
// on). A line that is no key, or one longer than a key, deletes nothing. On standard output:
// "not exist: %s" for a line not deleted, "deletion failed: %s" for a failed deletion.
void dropwalk(db::dbhandle* db, FILE* list, records::aliasdb* alias);
// purge's walk: as dropwalk without ALIAS and without any report.
void purgewalk(db::dbhandle* db, FILE* list);

// Results of renrange and replkey besides 0 and -1 (a deletion failed).
constexpr int RENREFUSED = -2;  // the new name, or a renamed key, was refused: nothing lost

// Replaces the key oldkey by newkey: -1 when oldkey cannot be deleted; RENREFUSED when newkey
// is not inserted, after oldkey was put back; 0 done.
int replkey(db::dbhandle* db, const char* oldkey, const char* newkey);
// Stores every record of star oldname again under newname, one at a time. 0 when done (also
// for equal names). A record whose renamed key would be too long keeps its old name after
// "too long - %s" with its key on standard output. Stops with -1 after "deletion failed: %s"
// and with RENREFUSED after "insertion failed: %s" (the record keeps its old key). A new name
// that is empty, holds a blank or begins with a byte of 0x7F or more is refused before any
// change, after "illegal new name - %s" on standard error: such keys could not be stored, or
// would stay inside the old star's range and be renamed again.
int renrange(db::dbhandle* db, const char* oldname, const char* newname);

}  // namespace dbcmd
