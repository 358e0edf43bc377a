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

int main(int argc, char** argv)
{
    if (argc < NARGS + 1) {
        std::fputs(USAGE, stderr);
        return platform::endrun(1);
    }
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
    FILE* list = platform::dosfopen(path, "r");
    if (!list) {
        std::fprintf(stderr, "%s not exist\n", path.c_str());
        db::closedb(db);
        return platform::endrun(1);
    }

    platform::LineReader lines(list);
    std::string line, last;
    while (lines.next(line)) {
        records::chopnl(line);
        std::string star = records::spaceword(line);
        if (star.empty()) continue;
        if (!records::keytext(star)) continue;  // longer than a key: it names no star
        if (!records::starexist(db, star.c_str())) continue;
        if (dbcmd::lapsecheck(db, star, date, days, last) != 1) continue;
#ifdef LAPSE_LASTDATE
        std::fputs(dbcmd::lapselastdate(star, last).c_str(), stdout);
#else
        std::fputs(dbcmd::lapsefull(last).c_str(), stdout);
#endif
    }
    std::fclose(list);
    db::closedb(db);
    return platform::endrun(0);
}
