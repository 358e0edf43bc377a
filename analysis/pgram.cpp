// pgram: the Fourier power periodogram of one star of the observation database, on the
// graphics screen with a mouse menu: star and dates, period range, zoom, rescale, hard copy
// and screen file.
#include <cstdio>

#include "analysis/pgcore.h"
#include "analysis/pgwin.h"
#include "db/db.h"
#include "pc98/pc98.h"
#include "platform/runstatus.h"

int main()
{
    pc98::pcstate pc;
    pc98::grinit();
    pc98::msinit(pc);
    pc98::setmscur(pc, 0);
    pc98::msmove(pc, 8, 40);
    pc98::fkeyoff();
    pc98::scrclear();
    pc98::gcls();
    std::fputs("*** periodogram test version ***\n", stdout);
    analysis::pgstate pg;
    analysis::mksintab(pg);
    if (analysis::pgalloc(pg) != 0) return platform::endrun(1);

    db::dbhandle* h = db::opendb(nullptr, 100);
    if (!h) return platform::endrun(1);
    analysis::pgloop(pg, pc, h);
    db::closedb(h);
    pc98::gcls();
    return platform::endrun(0);
}
