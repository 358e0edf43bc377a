// olderthan: passes the lines of a star name and a date (lastdate lines) whose date lies more
// than a given number of days before a given date, as their first two words.
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "platform/runstatus.h"
#include "platform/textio.h"
#include "records/stdline.h"
#include "records/text.h"
#include "reports/filters.h"

int main(int argc, char** argv)
{
    if (argc < 3) return platform::usage("usage: olderthan YYYYMMDD days\n", 1);
    std::string ref = argv[1];
    // The date must be one the std line check accepts, so that no table is indexed with it.
    if (ref.size() != 8 || records::chkdateword(ref.c_str(), ref.size()) != 0) {
        std::fputs("YYYYMMDD argument error\n", stderr);
        return platform::endrun(1);
    }
    int16_t days = records::atoi16(argv[2]);
    if (days <= 0) {
        std::fputs("days should be plus\n", stderr);
        return platform::endrun(1);
    }
    int32_t r = reports::datenum(ref.c_str());

    platform::LineReader in(stdin);
    std::string line;
    while (in.next(line)) {
        std::istringstream words(line);
        std::string name, date;
        if (!(words >> name >> date)) continue;
        // Exactly the date words the std line check refuses are passed over; day 00 passes,
        // as the last day of the month before.
        if (records::chkdateword(date.c_str(), date.size()) != 0) continue;
        if (r - reports::datenum(date.c_str()) > days)
            std::printf("%s %s\n", name.c_str(), date.c_str());
    }
    return platform::endrun(0);
}
