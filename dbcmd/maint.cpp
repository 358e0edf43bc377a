/*
 * Deletes listed keys and moves a star's records to another name, one key at a time. dropwalk and
 * purgewalk read a list line by line, while renrange walks the key range of the old name and
 * passes each key to replkey. Both the range walk and its messages use the cursor's key, which
 * stays as it was while a copy is renamed.
 */
#include "dbcmd/maint.h"

#include <cstring>
#include <string>

#include "dbcmd/cmdutil.h"
#include "platform/textio.h"
#include "records/sysdb.h"

namespace dbcmd {

void dropwalk(db::dbhandle* db, FILE* list, records::aliasdb* alias)
{
    platform::LineReader lines(list);
    std::string line;
    while (lines.next(line)) {
        chopline(line);
        // This test must come before the copy into key below, which has no length check of its
        // own.
        if (!keytext(line)) {
            std::printf("not exist: %s\n", line.c_str());
            continue;
        }
        char key[db::KEYLEN];
        if (alias) {
            records::aliasline(alias, key, line.c_str(), 100, 1);
        } else {
            std::strcpy(key, line.c_str());
        }
        int r = db::dbdelete(db, key);
        if (r == 1) {
            std::printf("not exist: %s\n", key);
        } else if (r == -1) {
            std::printf("deletion failed: %s\n", key);
        }
    }
}

void purgewalk(db::dbhandle* db, FILE* list)
{
    platform::LineReader lines(list);
    std::string line;
    while (lines.next(line)) {
        chopline(line);
        if (keytext(line)) db::dbdelete(db, line.c_str());
    }
}

int replkey(db::dbhandle* db, const char* oldkey, const char* newkey)
{
    // A key that is not found counts as a failure here too, so newkey is stored only in exchange
    // for a deleted record.
    if (db::dbdelete(db, oldkey) != 0) return -1;
    if (db::dbinsert(db, newkey) == 0) return 0;
    db::dbinsert(db, oldkey);
    return RENREFUSED;
}

int renrange(db::dbhandle* db, const char* oldname, const char* newname)
{
    if (std::strcmp(oldname, newname) == 0) return 0;
    // Plain char may be signed; without the cast a byte of 0x80 or more would be negative and pass
    // the range test.
    unsigned char first = static_cast<unsigned char>(newname[0]);
    if (first == 0 || first >= 0x7F || std::strchr(newname, ' ')) {
        std::fprintf(stderr, "illegal new name - %s\n", newname);
        return RENREFUSED;
    }
    // The blank closes the name: for AB the range holds keys beginning "AB ", while those of ABC
    // sort above its upper end.
    std::string upper = std::string(oldname) + " \x7f";
    db::cursor c;
    db::setkey(c, (std::string(oldname) + " ").c_str());
    while (db::getnext(db, &c) == 0 && std::strcmp(c.key, upper.c_str()) < 0) {
        char renamed[db::KEYLEN];
        std::memcpy(renamed, c.key, db::KEYLEN);
        if (records::replname(renamed, newname) != 0) {
            std::printf("too long - %s\n", c.key);
            // The cursor still stands on the skipped key, so the next getnext goes on behind it.
            continue;
        }
        int r = replkey(db, c.key, renamed);
        if (r == -1) {
            std::printf("deletion failed: %s\n", c.key);
            return -1;
        }
        if (r != 0) {
            std::printf("insertion failed: %s\n", c.key);
            return r;
        }
    }
    return 0;
}

}  // namespace dbcmd
