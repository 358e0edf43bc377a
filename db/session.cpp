// Database sessions: opening and closing, the page cache, reading and writing pages, and the
// control block.
#include <cstdio>
#include <new>

#include "db/engine.h"
#include "platform/dosfile.h"
#include "platform/progexit.h"

// A request of 100 gives 102400 / 16390 = 6 slots. Requests from 0 to 48 give at most 2, which
// opendb refuses as too few.
int wantedslots(int kb)
{
    if (kb < 0) kb = 100;
    // In 64 bits, so that a large kb cannot wrap to a small or negative count.
    int64_t n = static_cast<int64_t>(kb) * 1024 / 16390;
    return n > MAXCACHE ? MAXCACHE : static_cast<int>(n);
}

dbhandle* opendb(const char* name, int kb)
{
    dbhandle* h = new (std::nothrow) dbhandle();
    if (!h) {
        std::fputs("No memory\n", stderr);
        return nullptr;
    }
    // dropdb closes any descriptor of 0 or more, so -1 must stand here before the first step that
    // can fail.
    h->fd = -1;
    dbnames names;
    if (setdbname(name, names) != 0) {
        dropdb(h);
        return nullptr;
    }
    h->dbfname = names.dbfname;
    h->ctlname = names.ctlname;
    h->fd = platform::files().open(h->dbfname, platform::openmode::readwrite);
    if (h->fd < 0) {
        std::fputs("Database open failure\n", stderr);
        std::fprintf(stderr, "DB = %s\n", h->dbfname.c_str());
        dropdb(h);
        return nullptr;
    }
    if (loadfcb(h) != 0) {
        dropdb(h);
        return nullptr;
    }
    h->work = new (std::nothrow) pagebuf();
    if (!h->work) {
        std::fputs("No memory\n", stderr);
        dropdb(h);
        return nullptr;
    }
    int want = wantedslots(kb);
    int got = alloccache(h, want);
    if (got < 3) {
        std::fputs("No memory\n", stderr);
        dropdb(h);
        return nullptr;
    }
    if (got < want) {
        std::fputs("caution: your memory is too small\n", stderr);
        std::fputs("may become insufficient during execution\n", stderr);
    }
    if (readpage(h, h->fcb.rootpos, h->cache[0]) != 0) {
        dropdb(h);
        return nullptr;
    }
    // The root page sits in slot 0, which getcache never gives up: victim starts at 1 and its
    // round does not come back to 0.
    h->nused = 1;
    h->victim = 1;
    return h;
}

void closedb(dbhandle* h)
{
    // Set before anything is written: a failed writepage then only notes the failure, where it
    // would otherwise call abortdb and come back here on the same handle.
    h->closing = true;
    savefcb(h);
    delete h->work;
    h->work = nullptr;
    freecache(h);
    platform::files().close(h->fd);
    bool failed = h->writefailed;
    delete h;
    // A page that could not be written back leaves the database damaged: the run must not
    // end as if all went well.
    if (failed) platform::progexit(1);
}

[[noreturn]] void abortdb(dbhandle* h)
{
    if (h && !h->closing) closedb(h);
    platform::progexit(1);
}

// Frees the handle without writing back, so changed pages are lost. opendb relies on it at stages
// where fd is still -1 or no cache exists yet.
void dropdb(dbhandle* h)
{
    if (!h) return;
    if (h->fd >= 0) platform::files().close(h->fd);
    for (int i = 0; i < h->ncache; i++) delete h->cache[i];
    delete h->work;
    delete h;
}

// Stops at the first allocation that fails and returns how many slots exist. ncache grows with
// each buffer, so dropdb frees just those.
int alloccache(dbhandle* h, int n)
{
    h->ncache = 0;
    h->nused = 0;
    for (int i = 0; i < n && i < MAXCACHE; i++) {
        pagebuf* b = new (std::nothrow) pagebuf();
        if (!b) break;
        b->change = FREEBUF;
        b->fpos = -1;
        pg::setndata(b->page, 0);
        h->cache[i] = b;
        h->ncache = static_cast<int16_t>(i + 1);
    }
    return h->ncache;
}

void freecache(dbhandle* h)
{
    for (int i = 0; i < h->ncache; i++) {
        if (i < h->nused && h->cache[i]->change == CHANGED) writepage(h, h->cache[i]);
        delete h->cache[i];
        h->cache[i] = nullptr;
    }
    h->nused = 0;
    h->ncache = 0;
}

int loadfcb(dbhandle* h)
{
    platform::FileSystem& fs = platform::files();
    int fd = fs.open(h->ctlname, platform::openmode::readwrite);
    uint8_t bytes[FCBSIZE];
    if (fd < 0 || fs.readat(fd, 0, bytes, FCBSIZE) != FCBSIZE) {
        if (fd >= 0) fs.close(fd);
        std::fputs("Control file open failure\n", stderr);
        return -1;
    }
    fs.close(fd);
    getfcb(bytes, h->fcb);
    h->changed = 0;
    chkfcb(h);
    return 0;
}

void chkfcb(dbhandle* h)
{
    const ::fcb& f = h->fcb;
    // Page positions are multiples of PAGESIZE and the root lies below nextpos: root 0 with
    // nextpos PAGESIZE passes, a root equal to nextpos fails. A delpos of -1 needs no further
    // test.
    bool sound = f.rootpos >= 0 && f.rootpos % PAGESIZE == 0 && f.rootpos < f.nextpos &&
                 f.nextpos >= 0 && f.nextpos % PAGESIZE == 0 &&
                 (f.delpos == -1 ||
                  (f.delpos >= 0 && f.delpos % PAGESIZE == 0 && f.delpos <= f.nextpos));
    if (sound) return;
    // Nothing is written back: the memory goes, the files stay as they are.
    ::fcb copy = f;
    // f refers into the handle, so only the copy may be used from here on.
    dropdb(h);
    fcbbroken(copy);
}

void savefcb(dbhandle* h)
{
    // Checked even when nothing changed, and before the control file is opened, so that an unsound
    // block does not overwrite the stored one.
    chkfcb(h);
    if (!h->changed) return;
    platform::FileSystem& fs = platform::files();
    int fd = fs.open(h->ctlname, platform::openmode::readwrite);
    if (fd < 0) {
        std::fprintf(stderr, "fatal error - .CTL file open failure: %s\n", h->ctlname.c_str());
        dropdb(h);
        platform::progexit(1);
    }
    uint8_t bytes[FCBSIZE];
    putfcb(bytes, h->fcb);
    bool ok = fs.writeat(fd, 0, bytes, FCBSIZE) == FCBSIZE;
    if (fs.close(fd) != 0) ok = false;
    if (!ok) {
        std::fputs("write error - savefcb\n", stderr);
        dropdb(h);
        platform::progexit(1);
    }
    h->changed = 0;
}

int readpage(dbhandle* h, int32_t pos, pagebuf* buf)
{
    // The remainder keeps the sign of pos, so -1 ends the run here; only negative multiples of
    // PAGESIZE reach the next test.
    if (pos % PAGESIZE != 0) {
        std::fputs("fatal error - index broken\n", stderr);
        abortdb(h);
    }
    if (pos < 0) {
        std::fputs("illegal position access\n", stderr);
        buf->change = FREEBUF;
        buf->fpos = -1;
        return -1;
    }
    if (platform::files().readat(h->fd, pos, buf->page, PAGESIZE) != PAGESIZE) {
        std::fputs("FILE read failed\n", stderr);
        // The buffer's bytes are no longer the page it held: it holds nothing now.
        buf->change = FREEBUF;
        buf->fpos = -1;
        return -1;
    }
    buf->change = UNCHANGED;
    buf->fpos = pos;
    return 0;
}

int writepage(dbhandle* h, pagebuf* buf)
{
    if (buf->change != CHANGED) return 0;
    bool ok;
    if (buf->fpos < 0) {
        std::fputs("illegal position access\n", stderr);
        ok = false;
    } else {
        ok = platform::files().writeat(h->fd, buf->fpos, buf->page, PAGESIZE) == PAGESIZE;
        if (!ok) std::fputs("FILE write failed\n", stderr);
    }
    if (ok) {
        buf->change = UNCHANGED;
        return 0;
    }
    // A lost page leaves the database damaged: close what can still be closed and end.
    if (h->closing) {
        h->writefailed = true;
        return -1;
    }
    // closedb sets closing, and freecache tries the pages still marked CHANGED once more; a second
    // failure takes the branch above, so the calls cannot go round in a loop.
    abortdb(h);
}

int findcache(dbhandle* h, int32_t pos)
{
    for (int s = 0; s < h->nused; s++) {
        const pagebuf* b = h->cache[s];
        // freeslot leaves fpos in place, so a freed slot can still show the position asked for.
        if (b->fpos == pos && b->change != FREEBUF) return s;
    }
    return -1;
}

// Hands out unused slots first, then a freed one, and last evicts the slot at victim, written back
// if changed. The caller must fill the slot, which may still hold old content.
int getcache(dbhandle* h)
{
    if (h->nused < h->ncache) return h->nused++;
    int turn = h->nused - 1;
    int s = h->victim;
    for (int i = 0; i < turn; i++) {
        if (h->cache[s]->change == FREEBUF) return s;
        // Steps through 1 to turn and round again: with 6 slots turn is 5, and 5 % 5 + 1 gives 1.
        // opendb's minimum of 3 slots keeps turn above 0.
        s = s % turn + 1;
    }
    s = h->victim;
    writepage(h, h->cache[s]);
    h->victim = static_cast<int16_t>(h->victim % turn + 1);
    return s;
}

int loadpage(dbhandle* h, int32_t pos)
{
    int s = findcache(h, pos);
    if (s >= 0) return s;
    s = getcache(h);
    if (readpage(h, pos, h->cache[s]) != 0) return -1;
    return s;
}

int putwork(dbhandle* h)
{
    // Reusing the slot that already holds this page keeps two differing copies out of the cache.
    int s = findcache(h, h->work->fpos);
    if (s < 0) s = getcache(h);
    *h->cache[s] = *h->work;
    return s;
}

int freeslot(dbhandle* h, int slot)
{
    if (slot < 1 || slot >= h->nused) return -1;
    h->cache[slot]->change = FREEBUF;
    // Once all slots are in use, getcache starts looking at victim and so takes this slot next.
    // Changes in it are dropped unwritten.
    h->victim = static_cast<int16_t>(slot);
    return 0;
}
