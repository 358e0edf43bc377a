/*
 * Creates an empty tree database: a data file of a single page, root and leaf at once, and a
 * control file beside it. Both are written through writenew, which ends the program on failure, so
 * the control file is begun after the page has been written in full.
 */
#include <cstdio>
#include <vector>

#include "db/dbname.h"
#include "db/page.h"
#include "platform/dosfile.h"
#include "platform/progexit.h"

namespace {

[[noreturn]] void creationerror()
{
    std::fputs("Creation error\n", stderr);
    platform::progexit(1);
}

// Creates path and writes n bytes of data at its start; any failure is a creation error.
void writenew(const std::string& path, const uint8_t* data, int32_t n)
{
    platform::FileSystem& fs = platform::files();
    int fd = fs.create(path);
    if (fd < 0) creationerror();
    bool ok = fs.write(fd, data, n) == n;
    // The file is closed after a short write too, and a failing close spoils a good write.
    if (fs.close(fd) != 0) ok = false;
    if (!ok) creationerror();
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
    // The empty key and highkey bound the page, so a database without real keys still has two
    // entries.
    std::memcpy(e.key, highkey, KEYLEN);
    putentry(pg::entryat(page.data(), 1), e);
    writenew(names.dbfname, page.data(), PAGESIZE);

    uint8_t ctl[FCBSIZE];
    putfcb(ctl, fcb{0, PAGESIZE, -1});
    writenew(names.ctlname, ctl, FCBSIZE);
}
