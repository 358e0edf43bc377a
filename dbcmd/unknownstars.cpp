// unknownstars: a filter passing the report lines whose star has no record in the
// observation database yet (and the lines that name no star).
#include <cstdio>
#include <string>

#include "db/db.h"
#include "platform/runstatus.h"
#include "platform/textio.h"
#include "records/sysdb.h"
#include "records/text.h"

int main()
{
    db::dbhandle* db = db::opendb(nullptr, 100);
    if (!db) return platform::endrun(1);
    platform::LineReader lines(stdin);
    std::string line;
    while (lines.next(line)) {
        records::chopnl(line);
        std::string star = records::spaceword(line);
        if (star.empty() || !records::starexist(db, star.c_str())) {
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
    }
    db::closedb(db);
    return platform::endrun(0);
}
