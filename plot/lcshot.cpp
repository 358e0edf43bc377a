// lcshot: light curves of the stars in a name range, asked on the console or given in batch
// mode ("directory startymd endymd num_thres [startname]"), each saved as a GIF file by
// capenc or shown on the screen to step through with the keys.
#include <cstdio>

#include "pc98/graph.h"
#include "pc98/mouse.h"
#include "platform/runstatus.h"
#include "plot/lcrun.h"

int main(int argc, char** argv)
{
    plot::lcrun run;
    plot::defopts(&run, plot::LCSHOT);

    pc98::grinit();
    pc98::gcls();
    pc98::msinit(run.pc);
    db::dbhandle* db = db::opendb(nullptr, 100);
    if (!db) return platform::endrun(1);

    int ok;
    if (argc > 4) {
        ok = plot::batchparam(&run, argc, argv);
    } else {
        std::fputs("(for batch: lcshot directory startymd endymd num_thres [startname])\n", stdout);
        ok = plot::askparam(&run);
    }
    if (ok != 0) {
        db::closedb(db);
        return platform::endrun(0);
    }

    if (plot::firstplot(db, &run) == 0) plot::starloop(db, &run);
    plot::lcend(db);
    return platform::endrun(0);
}
