// pgfile: the Fourier power periodogram of the observations of one report file, asked on
// the console and drawn on the graphics screen, for one period range after another.
#include <cstdio>
#include <string>

#include "analysis/pgcon.h"
#include "analysis/pgcore.h"
#include "pc98/pc98.h"
#include "platform/answer.h"
#include "platform/runstatus.h"
#include "platform/textio.h"

int main()
{
    pc98::grinit();
    std::fputs("*** periodogram test version ***\n", stdout);
    analysis::pgstate pg;
    pc98::pcstate pc;
    if (analysis::pgalloc(pg) != 0) return platform::endrun(1);

    std::string name = platform::askline("file name=");
    FILE* in = platform::dosfopen(name, "r");
    if (!in) {
        std::fputs("file open failure\n", stderr);
        return platform::endrun(1);
    }
    std::fputs("wait a moment\n", stdout);
    std::fflush(stdout);
    analysis::readstd(pg, in);
    std::fclose(in);
    if (pg.npoints == 0) {
        std::fputs("no data\n", stderr);
        return platform::endrun(1);
    }
    analysis::normdata(pg, pg.pgdata, pg.npoints);
    if (pg.dmmax == pg.dmmin) {
        std::fputs("no variation\n", stderr);
        return platform::endrun(1);
    }
    analysis::mksintab(pg);

    while (analysis::pground(pg, pc) == 'Y') {
    }
    pc98::gcls();
    return platform::endrun(0);
}
