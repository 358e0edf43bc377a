#include "dbcmd/maint.h"

#include <cstring>
#include <string>

#include "dbcmd/cmdutil.h"
#include "platform/textio.h"
#include "records/sysdb.h"

void dropwalk(dbhandle* db, FILE* list, bool alias)
{
    platform::LineReader lines(list);
    std::string line;
    while (lines.next(line)) {
        chopline(line);
        if (!keytext(line)) {
            std::printf("not exist: %s\n", line.c_str());
            continue;
        }
        char key[KEYLEN];
        if (alias) {
            aliasline(key, line.c_str(), 100, 1);
        } else {
            std::strcpy(key, line.c_str());
        }
        int r = dbdelete(db, key);
        if (r == 1) {
            std::printf("not exist: %s\n", key);
        } else if (r == -1) {
            std::printf("deletion failed: %s\n", key);
        }
    }
}

void purgewalk(dbhandle* db, FILE* list)
{
    platform::LineReader lines(list);
    std::string line;
    while (lines.next(line)) {
        chopline(line);
        if (keytext(line)) dbdelete(db, line.c_str());
    }
}

int replkey(dbhandle* db, const char* oldkey, const char* newkey)
{
    int r = dbdelete(db, oldkey);
    if (r != 0) {
        // -1: the key is gone, but the tree could not be rebalanced after it. The record
        // keeps its old name, like the records after it.
        if (r == -1) dbinsert(db, oldkey);
        return -1;
    }
    if (dbinsert(db, newkey) == 0) return 0;
    dbinsert(db, oldkey);
    return RENREFUSED;
}

int renrange(dbhandle* db, const char* oldname, const char* newname)
{
    if (std::strcmp(oldname, newname) == 0) return 0;
    unsigned char first = static_cast<unsigned char>(newname[0]);
    if (first == 0 || first >= 0x7F || std::strchr(newname, ' ')) {
        std::fprintf(stderr, "illegal new name - %s\n", newname);
        return RENREFUSED;
    }
    std::string upper = std::string(oldname) + " \x7f";
    cursor c;
    setkey(c, (std::string(oldname) + " ").c_str());
    while (getnext(db, &c) == 0 && std::strcmp(c.key, upper.c_str()) < 0) {
        char renamed[KEYLEN];
        std::memcpy(renamed, c.key, KEYLEN);
        if (replname(renamed, newname) != 0) {
            std::printf("too long - %s\n", c.key);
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
