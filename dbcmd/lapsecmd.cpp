// lapse, lapsemir, lapsedate and lapse2: the stars of a watch list that have gone without an
// observation for a number of days up to a date, each with its last observation before.
//
// One source, four builds: LAPSE_LIST names the list file in the system directory (lapse2,
// built without it, takes the list file from its first argument), and LAPSE_LASTDATE selects
// the lastdate line (star name as listed and YYYYMMDD) instead of the full line.
#include <cstdio>
#include <cstring>
#include <string>

#include "db/db.h"
#include "dbcmd/lapse.h"
#include "platform/runstatus.h"
#include "platform/textio.h"
#include "records/sysdb.h"
#include "records/text.h"

#ifdef LAPSE_LIST
constexpr int NARGS = 2;
static const char USAGE[] = "usage: lapse YYYYMMDD days\n";
#else
constexpr int NARGS = 3;
static const char USAGE[] = "usage: lapse2 filename YYYYMMDD days\n";
#endif
#ifdef LAPSE_LASTDATE
constexpr bool LASTDATE = true;
#else
constexpr bool LASTDATE = false;
#endif

int main(int argc, char** argv)
{
    if (argc < NARGS + 1) return platform::usage(USAGE, 1);
    const char* date = argv[NARGS - 1];
    if (std::strlen(date) != 8) {
        std::fputs("YYYYMMDD argument error\n", stderr);
        return platform::endrun(1);
    }
    int32_t days = records::atoi32(argv[NARGS]);
    if (days <= 0) {
        std::fputs("days should be plus\n", stderr);
        return platform::endrun(1);
    }

    db::dbhandle* db = db::opendb(nullptr, 100);
    if (!db) return platform::endrun(1);
#ifdef LAPSE_LIST
    std::string path = records::syspath(LAPSE_LIST);
#else
    std::string path = argv[1];
#endif
    FILE* list = platform::openorsay(path, "r", "%s not exist\n", path.c_str());
    int status = list ? 0 : 1;
    if (list) {
        dbcmd::lapsewalk(db, list, date, days, LASTDATE);
        std::fclose(list);
    }
    db::closedb(db);
    return platform::endrun(status);
}
