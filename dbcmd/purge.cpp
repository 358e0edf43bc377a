// purge: deletes the keys listed in a file from the observation database, or from the
// database named before a '-' in the argument (dbname-fname), saying nothing about each line.
#include <cstdio>
#include <string>

#include "db/db.h"
#include "dbcmd/maint.h"
#include "platform/runstatus.h"
#include "platform/textio.h"

int main(int argc, char** argv)
{
    if (argc < 2) return platform::usage("Usage: purge fname\n    or purge dbname-fname\n", 0);
    std::string arg = argv[1], dbname, fname = arg;
    size_t dash = arg.find('-');
    if (dash != std::string::npos) {
        dbname = arg.substr(0, dash);
        fname = arg.substr(dash + 1);
    }
    FILE* list = platform::openorsay(fname, "r", "input file not exist - %s\n", fname.c_str());
    if (!list) return platform::endrun(0);
    db::dbhandle* db = db::opendb(dbname.c_str(), 200);
    int status = db ? 0 : 1;
    if (db) {
        if (dbname.empty())
            std::fprintf(stderr, "deleting %s...", fname.c_str());
        else
            std::fprintf(stderr, "deleting %s from %s...", fname.c_str(), dbname.c_str());
        dbcmd::purgewalk(db, list);
        std::fputc('\n', stderr);
        db::closedb(db);
    }
    std::fclose(list);
    return platform::endrun(status);
}
