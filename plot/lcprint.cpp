// lcprint: the light-curve plotter driven by questions, with a large or small hard copy of
// each plot on the GCP device and the observer legend and form feeds on the printer.
#include "pc98/graph.h"
#include "pc98/mouse.h"
#include "platform/runstatus.h"
#include "plot/lcrun.h"

int main()
{
    plot::lcrun run;
    plot::defopts(&run, plot::LCPRINT);

    pc98::grinit();
    pc98::gcls();
    pc98::msinit(run.pc);
    db::dbhandle* db = db::opendb(nullptr, 100);
    if (!db) return platform::endrun(1);

    if (plot::askparam(&run) != 0) {
        db::closedb(db);
        return platform::endrun(0);
    }

    if (plot::firstplot(db, &run) == 0) plot::starloop(db, &run);
    plot::lcend(db);
    return platform::endrun(0);
}
