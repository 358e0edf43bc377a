// aliasfix: a filter that renames the star of each report line through ALIAS.
#include <cstdio>
#include <string>

#include "dbcmd/cmdutil.h"
#include "platform/runstatus.h"
#include "platform/textio.h"
#include "records/stdline.h"
#include "records/sysdb.h"

int main()
{
    // One alias handle serves the whole run, so it is closed only after the last line.
    records::aliasdb alias;
    platform::LineReader lines(stdin);
    std::string line;
    while (lines.next(line)) {
        dbcmd::chopline(line);
        // The length is tested after chopline, so line-end bytes do not count; a line over the
        // limit is reported and gets no output line.
        if (line.size() > static_cast<size_t>(records::STDLINEMAX)) {
            std::fprintf(stderr, "too long - %s\n", line.c_str());
            continue;
        }
        char out[db::KEYLEN];
        if (records::aliasline(&alias, out, line.c_str(), 100, 0) != 0)
            std::fprintf(stderr, "rename error - %s\n", line.c_str());
        std::fputs(out, stdout);
        std::fputc('\n', stdout);
    }
    records::closealias(&alias);
    return platform::endrun(0);
}
