#include <cstdio>
#include <vector>

#include "db/dbname.h"
#include "db/journal.h"
#include "db/page.h"
#include "platform/dosfile.h"
#include "platform/progexit.h"
#include "platform/runstatus.h"

namespace db {

namespace {

[[noreturn]] void creationerror()
{
    std::fputs("Creation error\n", stderr);
    platform::progexit(1);
}

// The empty database's two files.
std::vector<uint8_t> emptypage()
{
    std::vector<uint8_t> page(PAGESIZE, 0);
    pg::setpageatr(page.data(), 1);
    pg::setroot(page.data(), -1);
    pg::setprev(page.data(), -1);
    pg::setnext(page.data(), -1);
    pg::setndata(page.data(), 2);
    entry e;
    mkentry(e, "");
    putentry(pg::entryat(page.data(), 0), e);
    std::memcpy(e.key, highkey, KEYLEN);
    putentry(pg::entryat(page.data(), 1), e);
    return page;
}

// Writes a file whole under a temporary name and flushes it: 0, or -1.
int writetemp(const std::string& path, const uint8_t* data, int32_t n)
{
    platform::FileSystem& fs = platform::files();
    int fd = fs.createexact(path);
    if (fd < 0) return -1;
    bool ok = fs.writeat(fd, 0, data, n) == n && fs.sync(fd) == 0;
    if (fs.close(fd) != 0) ok = false;
    if (!ok) (void)fs.removeexact(path);  // a temporary file, never anything of a database
    return ok ? 0 : -1;
}

// A database where there is no page file: N1 to N3 of the protocol (db/journal.cpp), so that
// the page file appears whole, with its control file, or not at all.
void createnew(const std::string& dbf, const std::string& ctl, const std::string& wal)
{
    platform::FileSystem& fs = platform::files();
    std::vector<uint8_t> page = emptypage();
    uint8_t block[FCBSIZE];
    putfcb(block, fcb{0, PAGESIZE, -1});
    std::string dbftemp = dbf + ".new", ctltemp = ctl + ".new";
    // A control file there that may not be written is not replaced either.
    if (fs.kind(ctl) != platform::filekind::none) {
        int fd = fs.open(ctl, platform::openmode::readwrite);
        if (fd < 0) creationerror();
        (void)fs.close(fd);  // only opened
    }
    // A side file without its page file belongs to no database: it goes first. Its removal is
    // made durable by the flush of the directory after N2, before the page file appears.
    if (fs.kind(wal) == platform::filekind::regular && fs.removeexact(wal) != 0) creationerror();
    if (writetemp(ctltemp, block, FCBSIZE) != 0) creationerror();
    if (writetemp(dbftemp, page.data(), PAGESIZE) != 0) {
        (void)fs.removeexact(ctltemp);
        creationerror();
    }
    if (fs.renameexact(ctltemp, ctl) != 0 || fs.syncdir(ctl) != 0 ||
        fs.renameexact(dbftemp, dbf) != 0 || fs.syncdir(dbf) != 0) {
        (void)fs.removeexact(ctltemp);
        (void)fs.removeexact(dbftemp);
        creationerror();
    }
}

}  // namespace

void createdb(const char* name)
{
    dbnames names;
    if (setdbname(name, names) != 0) platform::progexit(1);
    std::printf("DB name=%s\n", names.dbfname.c_str());
    // A run that ends in failure changes nothing: the name must have reached standard output.
    if (!platform::outputsound()) {
        std::fprintf(stderr, "standard output failed, nothing changed - %s\n",
                     names.dbfname.c_str());
        platform::progexit(1);
    }

    platform::FileSystem& fs = platform::files();
    std::string wal = walpath(names.dbfname);
    if (!fs.exists(names.dbfname)) {
        createnew(fs.found(names.dbfname), fs.found(names.ctlname), wal);
        return;
    }
    // An existing database is emptied as a run of its own, through its side file, and only
    // while no other program uses it.
    int dbf = fs.open(names.dbfname, platform::openmode::readwrite);
    if (dbf < 0) creationerror();
    if (fs.lock(dbf, LOCKREAD, platform::lockmode::exclusive, LOCKWAITMS) != 0 ||
        fs.lock(dbf, LOCKWRITE, platform::lockmode::exclusive, LOCKWAITMS) != 0) {
        std::fprintf(stderr, "database in use by another program - %s\n", names.dbfname.c_str());
        (void)fs.close(dbf);  // the run ends with its message
        platform::progexit(1);
    }
    int r = walempty(dbf, names.dbfname, names.ctlname, wal, emptypage().data());
    // The page file is closed last: its locks keep other programs out until all is done.
    if (fs.close(dbf) != 0) r = -1;
    if (r != 0) creationerror();
}

}  // namespace db
