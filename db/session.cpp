// Database sessions: opening and closing, the page cache, reading and writing pages, and the
// control block.
#include <cstdio>
#include <cstring>
#include <new>

#include "db/engine.h"
#include "platform/dosfile.h"
#include "platform/progexit.h"
#include "platform/runstatus.h"

namespace db {

namespace {
void brokenroot(dbhandle* h);
}  // namespace

int wantedslots(int kb)
{
    if (kb < 0) kb = 100;
    // In 64 bits, so that a large kb cannot wrap to a small or negative count.
    int64_t n = static_cast<int64_t>(kb) * 1024 / BUFFERCOST;
    return n > MAXCACHE ? MAXCACHE : static_cast<int>(n);
}

dbhandle* opendb(const char* name, int kb)
{
    dbhandle* h = new (std::nothrow) dbhandle();
    if (!h) {
        std::fputs("No memory\n", stderr);
        return nullptr;
    }
    h->fd = -1;
    dbnames names;
    if (setdbname(name, names) != 0) {
        dropdb(h);
        return nullptr;
    }
    h->dbfname = names.dbfname;
    h->ctlname = names.ctlname;
    platform::FileSystem& fs = platform::files();
    h->wal.path = walpath(h->dbfname);
    // Reading needs no write access: the page file is opened for writing only when the session
    // first writes (or settles what another program left).
    h->fd = fs.open(h->dbfname, platform::openmode::read);
    if (h->fd < 0) {
        platform::fault cause = fs.lastfault();
        std::fputs("Database open failure\n", stderr);
        std::fprintf(stderr, "DB = %s\n", h->dbfname.c_str());
        if (cause != platform::fault::missing)
            std::fprintf(stderr, "%s: %s\n", h->dbfname.c_str(), platform::faulttext(cause));
        dropdb(h);
        return nullptr;
    }
    h->wal.holdmax = holdpages();
    // The read lock, and a run left unfinished by another program settled, before anything
    // of the database is read.
    fcb through;
    bool isthrough = false;
    if (walopen(h, &through, &isthrough) != 0) {
        dropdb(h);
        return nullptr;
    }
    if (isthrough) {
        // A committed run waits in its side file: its control block is the database's.
        h->fcb = through;
        h->wal.basefcb = through;
        h->changed = 0;
        chkfcb(h, h->wal.basesize);
    } else if (loadfcb(h, h->wal.basesize) != 0) {
        dropdb(h);
        return nullptr;
    }
    h->wal.logicalsize = h->wal.basesize;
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
    // The root has no parent: a ROOT link there is a tree whose upward walks could loop.
    if (pg::root(slotpage(h, 0)) != -1) {
        brokenroot(h);
        dropdb(h);
        return nullptr;
    }
    h->nused = 1;
    h->victim = 1;
    return h;
}

void closedb(dbhandle* h)
{
    chkfcb(h);
    if (h->damaged) {
        // Damage was reported: whatever the session changed stays out of the database.
        dropdb(h);
        return;
    }
    // Every changed page goes out (a failed write ends the run, nothing changed), then the
    // session's writes are committed with the control block, unless what the program wrote on
    // standard output is lost: a run that ends in failure changes nothing.
    freecache(h);
    bool failed = false;
    if (walchanged(h->wal) || h->changed) {
        if (!platform::outputsound()) {
            std::fprintf(stderr, "standard output failed, nothing changed - %s\n",
                         h->dbfname.c_str());
            failed = true;
        } else {
            failed = walcommit(h) != 0;
        }
    }
    dropdb(h);
    if (failed) platform::progexit(1);
}

[[noreturn]] void abortdb(dbhandle* h)
{
    // The session's changes are discarded, never written back: the database stays as it was
    // before the run.
    if (h) dbdamage(h);
    dropdb(h);
    platform::progexit(1);
}

void dbdamage(dbhandle* h)
{
    h->damaged = true;
    platform::notefailure();
}

void dropdb(dbhandle* h)
{
    if (!h) return;
    waldiscard(h);
    walclose(h);
    // Closing loses nothing: what counts was flushed before, what does not is given up.
    if (h->fd >= 0) (void)platform::files().close(h->fd);
    for (int i = 0; i < h->ncache; i++) delete h->cache[i];
    delete h->work;
    delete h;
}

int alloccache(dbhandle* h, int n)
{
    h->ncache = 0;
    h->nused = 0;
    for (int i = 0; i < n && i < MAXCACHE; i++) {
        pagebuf* b = new (std::nothrow) pagebuf();
        if (!b) break;
        b->change = FREEBUF;
        b->held = false;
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
        // A page that cannot be written ends the run, changing nothing.
        if (i < h->nused) (void)writepage(h, h->cache[i]);
        delete h->cache[i];
        h->cache[i] = nullptr;
    }
    h->nused = 0;
    h->ncache = 0;
}

int loadfcb(dbhandle* h, int64_t basesize)
{
    platform::FileSystem& fs = platform::files();
    int fd = fs.open(h->ctlname, platform::openmode::read);
    uint8_t bytes[FCBSIZE];
    int32_t got = fd < 0 ? -1 : fs.readat(fd, 0, bytes, FCBSIZE);
    if (got != FCBSIZE) {
        platform::fault cause = fs.lastfault();
        if (fd >= 0) (void)fs.close(fd);  // only read
        std::fputs("Control file open failure\n", stderr);
        // A control file that is there but cannot be read: say why.
        if (got < 0 && cause != platform::fault::missing)
            std::fprintf(stderr, "%s: %s\n", h->ctlname.c_str(), platform::faulttext(cause));
        return -1;
    }
    (void)fs.close(fd);  // only read
    getfcb(bytes, h->fcb);
    h->wal.basefcb = h->fcb;
    h->changed = 0;
    chkfcb(h, basesize);
    return 0;
}

void chkfcb(dbhandle* h, int64_t basesize)
{
    const db::fcb& f = h->fcb;
    // delpos names a page that exists, so it lies below nextpos; and at open, a page file
    // that reaches beyond nextpos holds pages the control block does not know (a run that
    // never closed): both are broken control blocks.
    bool sound =
        f.rootpos >= 0 && f.rootpos % PAGESIZE == 0 && f.rootpos < f.nextpos && f.nextpos >= 0 &&
        f.nextpos % PAGESIZE == 0 &&
        (f.delpos == -1 || (f.delpos >= 0 && f.delpos % PAGESIZE == 0 && f.delpos < f.nextpos)) &&
        basesize <= f.nextpos;
    if (sound) return;
    // Nothing is written back: the memory goes, the files stay as they are.
    db::fcb copy = f;
    dropdb(h);
    fcbbroken(copy);
}

namespace {

constexpr bool kitlittleendian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// The header of a page just read breaks the rules of the page file: the name of the field,
// or nullptr for a sound header.
const char* brokenfield(const dbhandle* h, const pagebuf* b)
{
    const uint8_t* p = b->page;
    auto badlink = [h, b](int32_t link) {
        return link != -1 &&
               (link < 0 || link % PAGESIZE != 0 || link >= h->fcb.nextpos || link == b->fpos);
    };
    int16_t atr = pg::pageatr(p), n = pg::ndata(p);
    if (atr != 0 && atr != 1) return "PAGEATR";
    if (n < 1 || n > MAXDATA) return "NDATA";
    if (badlink(pg::root(p))) return "ROOT";
    if (badlink(pg::prev(p))) return "PREV";
    if (badlink(pg::next(p))) return "NEXT";
    return nullptr;
}

// Whether a 60-byte key field holds a NUL with nothing but zeros after it, eight bytes at a
// time: the first zero byte of a word is exactly the lowest one the mask marks.
bool zeropadded(const char* k)
{
    constexpr uint64_t ONES = 0x0101010101010101u, HIGHS = 0x8080808080808080u;
    auto word = [k](int at) {
        uint64_t x = 0;
        std::memcpy(&x, k + at, at + 8 <= KEYLEN ? 8 : KEYLEN - at);
        return kitlittleendian ? x : __builtin_bswap64(x);  // byte 0 lowest
    };
    for (int i = 0; i < KEYLEN; i += 8) {
        uint64_t x = word(i);
        uint64_t nul = (x - ONES) & ~x & HIGHS;
        if (i + 8 > KEYLEN) nul &= HIGHS >> (8 * (i + 8 - KEYLEN));  // the field's bytes only
        if (!nul) continue;
        int at = __builtin_ctzll(nul) / 8;
        if (at < 7 && x >> (8 * (at + 1))) return false;
        uint64_t rest = 0;
        for (int j = i + 8; j < KEYLEN; j += 8) rest |= word(j);
        return rest == 0;
    }
    return false;
}

// The keys of a page just read break the rules of the page file: each NUL-terminated within
// its field with zeros after the NUL, strictly ascending, the empty key only first in the
// first page of a level.
const char* brokenkeys(const pagebuf* b)
{
    const uint8_t* p = b->page;
    int n = nentries(p);
    for (int i = 0; i < n; i++) {
        const char* k = pg::key(p, i);
        if (!zeropadded(k)) return "key";
        if (i > 0 ? fieldcmp(pg::key(p, i - 1), k) >= 0 : k[0] == 0 && pg::prev(p) != -1)
            return "key order";
    }
    return nullptr;
}

void brokenpage(dbhandle* h, pagebuf* b, const char* field);

// The page at rootpos names a parent.
void brokenroot(dbhandle* h) { brokenpage(h, h->cache[0], "ROOT"); }

// Reports a page whose header or keys are broken; the buffer holds nothing afterwards.
void brokenpage(dbhandle* h, pagebuf* b, const char* field)
{
    std::fputs("broken page - readpage\n", stderr);
    ownreport(h, "readpage", b->page, [&](FILE* f) {
        std::fputs("error: broken page\n", f);
        std::fprintf(f, "page position = %ld\n", static_cast<long>(b->fpos));
        std::fprintf(f, "broken field = %s\n", field);
    });
    b->change = FREEBUF;
    b->fpos = -1;
}

}  // namespace

int readpage(dbhandle* h, int32_t pos, pagebuf* buf)
{
    if (pos % PAGESIZE != 0) {
        std::fputs("fatal error - index broken\n", stderr);
        abortdb(h);
    }
    if (pos < 0) {
        std::fputs("illegal position access\n", stderr);
        buf->change = FREEBUF;
        buf->fpos = -1;
        dbdamage(h);
        return -1;
    }
    auto copy = h->clean.find(pos);
    if (copy != h->clean.end()) {
        std::memcpy(buf->page, copy->second.get(), PAGESIZE);
        buf->change = UNCHANGED;
        buf->fpos = pos;
        buf->held = false;
        return checkpage(h, buf);
    }
    if (pfread(h, pos, buf->page, PAGESIZE) != PAGESIZE) {
        std::fputs("FILE read failed\n", stderr);
        // The buffer's bytes are no longer the page it held: it holds nothing now.
        buf->change = FREEBUF;
        buf->fpos = -1;
        dbdamage(h);
        return -1;
    }
    buf->change = UNCHANGED;
    buf->fpos = pos;
    buf->held = false;
    int r = checkpage(h, buf);
    if (r == 0 && pg::pageatr(buf->page) == 0 && h->clean.size() < CLEANMAX) {
        std::unique_ptr<uint8_t[]> c(new (std::nothrow) uint8_t[PAGESIZE]);
        if (c) {
            std::memcpy(c.get(), buf->page, PAGESIZE);
            h->clean.emplace(pos, std::move(c));
        }
    }
    return r;
}

int checkpage(dbhandle* h, pagebuf* buf)
{
    int32_t pos = buf->fpos;
    // No page lies at or beyond nextpos, and every page is checked before it is used: its
    // header each time, its keys the first time the session reads it (a page the session read
    // or wrote before holds keys the engine put in order).
    const char* field = pos >= h->fcb.nextpos ? "FPOS" : brokenfield(h, buf);
    if (!field && !readintree(h, pos)) {
        // Marked only once the check passed: a page that failed it fails again.
        field = brokenkeys(buf);
        if (!field) markintree(h, pos, true);
    }
    if (field) {
        brokenpage(h, buf, field);
        return -1;
    }
    return 0;
}

bool readintree(const dbhandle* h, int32_t pos)
{
    size_t k = static_cast<size_t>(pos / PAGESIZE);
    return pos >= 0 && k < h->keyschecked.size() && h->keyschecked[k];
}

void markintree(dbhandle* h, int32_t pos, bool in)
{
    if (pos < 0) return;
    size_t k = static_cast<size_t>(pos / PAGESIZE);
    if (k >= h->keyschecked.size()) {
        if (!in) return;
        h->keyschecked.resize(k + 1 + h->keyschecked.size() / 2);
    }
    h->keyschecked[k] = in;
}

int writepage(dbhandle* h, pagebuf* buf)
{
    if (buf->change != CHANGED && !buf->held) return 0;
    bool ok;
    if (buf->fpos < 0) {
        std::fputs("illegal position access\n", stderr);
        ok = false;
    } else {
        // A buffer of the cache is taken over as it is, held until the commit.
        int slot = -1;
        for (int s = 0; s < h->ncache && slot < 0; s++)
            if (h->cache[s] == buf) slot = s;
        ok = slot >= 0 ? walhold(h, slot) == 0
                       : pfwrite(h, buf->fpos, buf->page, PAGESIZE) == PAGESIZE;
        if (!ok) std::fputs("FILE write failed\n", stderr);
    }
    if (ok) {
        buf->change = UNCHANGED;  // (a buffer taken over is no longer the slot's)
        return 0;
    }
    // A lost page leaves the session's changes incomplete: none of them may count.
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

int getcache(dbhandle* h)
{
    if (h->nused < h->ncache) return h->nused++;
    int turn = h->nused - 1;
    int s = h->victim;
    for (int i = 0; i < turn; i++) {
        if (h->cache[s]->change == FREEBUF) return s;
        s = s % turn + 1;
    }
    s = h->victim;
    (void)writepage(h, h->cache[s]);  // a page that cannot be written ends the run
    h->victim = static_cast<int16_t>(h->victim % turn + 1);
    return s;
}

int loadpage(dbhandle* h, int32_t pos)
{
    int s = findcache(h, pos);
    if (s >= 0) return s;
    s = getcache(h);
    // A page the session holds comes back as its buffer, not a copy.
    if (waltake(h, pos, s)) {
        if (checkpage(h, h->cache[s]) != 0) return -1;
        return s;
    }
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
    // A buffer that is the only copy of a held page goes back to the pages held: freed here,
    // the page keeps what it last held, as one written out keeps it.
    if (h->cache[slot]->held && walhold(h, slot) != 0) abortdb(h);
    h->cache[slot]->change = FREEBUF;
    h->victim = static_cast<int16_t>(slot);
    return 0;
}

}  // namespace db
