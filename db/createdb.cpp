#include <cstdio>
#include <vector>

#include "db/dbname.h"
#include "db/journal.h"
#include "db/page.h"
#include "platform/dosfile.h"
#include "platform/progexit.h"

namespace db {

namespace {

[[noreturn]] void creationerror()
{
    std::fputs("Creation error\n", stderr);
    platform::progexit(1);
}

// Empties the open file and writes n bytes of data at its start: 0, or -1.
int writenew(int fd, const uint8_t* data, int32_t n)
{
    platform::FileSystem& fs = platform::files();
    return fs.truncate(fd, 0) == 0 && fs.writeat(fd, 0, data, n) == n ? 0 : -1;
}

// Opens the file to be emptied, or creates it.
int openorcreate(const std::string& path)
{
    platform::FileSystem& fs = platform::files();
    return fs.exists(path) ? fs.open(path, platform::openmode::readwrite) : fs.create(path);
}

}  // namespace

void createdb(const char* name)
{
    dbnames names;
    if (setdbname(name, names) != 0) platform::progexit(1);
    std::printf("DB name=%s\n", names.dbfname.c_str());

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
    // An existing database is emptied only while no other program uses it, and a side file
    // left by an unfinished run of the old one goes first, so that nothing of it can come back.
    platform::FileSystem& fs = platform::files();
    int dbf = openorcreate(names.dbfname);
    if (dbf < 0) creationerror();
    if (fs.lock(dbf, LOCKREAD, platform::lockmode::exclusive, LOCKWAITMS) != 0 ||
        fs.lock(dbf, LOCKWRITE, platform::lockmode::exclusive, LOCKWAITMS) != 0) {
        std::fprintf(stderr, "database in use by another program - %s\n", names.dbfname.c_str());
        (void)fs.close(dbf);  // the run ends with its message
        platform::progexit(1);
    }
    bool ok = !fs.exists(names.walname) || fs.remove(names.walname) == 0;
    ok = ok && writenew(dbf, page.data(), PAGESIZE) == 0;
    int ctlfd = ok ? openorcreate(names.ctlname) : -1;
    if (ctlfd >= 0) {
        uint8_t ctl[FCBSIZE];
        putfcb(ctl, fcb{0, PAGESIZE, -1});
        ok = writenew(ctlfd, ctl, FCBSIZE) == 0;
        if (fs.close(ctlfd) != 0) ok = false;
    } else {
        ok = false;
    }
    // The page file is closed last: its locks keep other programs out until both are written.
    if (fs.close(dbf) != 0) ok = false;
    if (!ok) creationerror();
}

}  // namespace db
