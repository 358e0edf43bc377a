// dropkeys: deletes from the observation database every key listed in a file; with a second
// argument holding the letter a (either case) each line is first renamed through ALIAS.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "db/db.h"
#include "dbcmd/maint.h"
#include "platform/runstatus.h"
#include "platform/textio.h"
#include "records/sysdb.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("Usage: dropkeys fname\n", stderr);
        return platform::endrun(0);
    }
    bool alias = argc > 2 && (std::strchr(argv[2], 'a') || std::strchr(argv[2], 'A'));
    FILE* list = platform::dosfopen(argv[1], "r");
    if (!list) {
        std::fprintf(stderr, "input file not exist - %s\n", argv[1]);
        return platform::endrun(0);
    }
    db::dbhandle* db = db::opendb(nullptr, 200);
    if (!db) {
        std::fclose(list);
        return platform::endrun(1);
    }
    std::fprintf(stderr, "deleting %s...\n", argv[1]);
    records::aliasdb aliases;
    dbcmd::dropwalk(db, list, alias ? &aliases : nullptr);
    std::fclose(list);
    if (alias) records::closealias(&aliases);
    db::closedb(db);
    return platform::endrun(0);
}
