// Insertion, page split, new pages and the link writers shared with deletion.
#include <cstdio>

#include "db/engine.h"
#include "platform/dosfile.h"

namespace db {

namespace {

// Writes a 32-bit link into the page file at pos + offset for a page that is not cached.
// 0, or -1 after "lseek error - ROUTINE" or "write error - ROUTINE".
int writelink(dbhandle* h, int32_t pos, int offset, int32_t value, const char* routine)
{
    uint8_t bytes[4];
    put32(bytes, value);
    if (pos < 0) {
        std::fprintf(stderr, "lseek error - %s\n", routine);
        return -1;
    }
    if (pfwrite(h, pos + offset, bytes, 4) != 4) {
        std::fprintf(stderr, "write error - %s\n", routine);
        return -1;
    }
    return 0;
}

// Sets PREV or NEXT (the field at offset) of the page at pos.
int chlink(dbhandle* h, int32_t pos, int32_t value, int offset, const char* routine)
{
    if (pos == -1) return 0;
    int s = findcache(h, pos);
    if (s >= 0) {
        put32(slotpage(h, s) + offset, value);
        touch(h->cache[s]);
        return 0;
    }
    if (pos % PAGESIZE != 0) {
        std::fprintf(stderr, "illegal position access - %s\n", routine);
        ownreport(h, routine, nullptr, [&](FILE* f) {
            std::fprintf(f, "error: bad ref ptr -- %s\n", routine);
            std::fprintf(f, "ref ptr = %ld\n", static_cast<long>(pos));
        });
        return -1;
    }
    // A link that did not reach the file leaves the level chain broken: end the run.
    if (writelink(h, pos, offset, value, routine) != 0) abortdb(h);
    return 0;
}

}  // namespace

int insert(pagebuf* b, const entry& e, int index)
{
    uint8_t* p = b->page;
    int n = pg::ndata(p);
    if (n >= MAXDATA || n < 0 || index < 0 || index > n) {
        std::fputs("illegal insertion - insert\n", stderr);
        ownreport(nullptr, "insert", p, [&](FILE* f) {
            std::fputs("error: insert error\n", f);
            std::fprintf(f, "insert position = %d\n", index);
            std::fprintf(f, "insert data = %.*s\n", KEYLEN, e.key);
        });
        return -1;
    }
    moveentries(p, index + 1, p, index, n - index);
    putentry(pg::entryat(p, index), e);
    pg::setndata(p, static_cast<int16_t>(n + 1));
    touch(b);
    return 0;
}

int dbinsert(dbhandle* h, const char* text)
{
    if (endkey(text)) return 2;
    // After damage nothing of the session counts: no further work and no further reports.
    if (h->damaged) return -1;
    entry e;
    mkentry(e, text);
    int slot;
    if (inscache(h, e, &slot) == 0) return 0;
    if (slot < 0)
        slot = srcdown(h, 0, e);
    else if (pg::pageatr(slotpage(h, slot)) == 0)
        slot = srcdown(h, slot, e);
    if (slot < 0) return -1;
    // A page file that cannot take the pages refuses the key before anything changes.
    if (roomforinsert(h, slot) != 0) return -1;
    int r = instree(h, slot, e);
    // An insertion that failed half-way leaves the tree unsound: nothing of the session counts.
    if (r != 0) dbdamage(h);
    return r;
}

int inscache(dbhandle* h, const entry& e, int* slot)
{
    *slot = -1;
    // The leaf a search just ended in first: a key is present in one leaf at most and lies
    // strictly inside one at most, so where it is found decides alike whichever is tried first.
    int last = h->lastleaf;
    bool lastok = last >= 0 && last < h->nused && h->cache[last]->change != FREEBUF &&
                  pg::pageatr(h->cache[last]->page) == 1;
    for (int k = lastok ? -1 : 0; k < h->nused; k++) {
        int s = k < 0 ? last : k;
        if (k >= 0 && lastok && s == last) continue;
        pagebuf* b = h->cache[s];
        if (b->change == FREEBUF || pg::pageatr(b->page) != 1) continue;
        int i;
        if ((k < 0 ? dsearchnear(e, b->page, h->lastindex, &i) : dsearch(e, b->page, &i)) == 0)
            return 0;
        int n = nentries(b->page);
        if (i > 0 && i < n) {
            if (n >= MAXDATA) {
                *slot = s;
                return -1;
            }
            if (insert(b, e, i) == 0) return 0;
            dbdamage(h);
            return -1;
        }
    }
    for (int s = h->nused - 1; s >= 0; s--) {
        pagebuf* b = h->cache[s];
        if (b->change == FREEBUF || pg::pageatr(b->page) != 0) continue;
        int i;
        if (dsearch(e, b->page, &i) == 0) return 0;
        if (i > 0 && i < nentries(b->page)) {
            *slot = s;
            return -1;
        }
    }
    *slot = -1;
    return -1;
}

int instree(dbhandle* h, int slot, const entry& e)
{
    entry cur = e;
    pagebuf* b = h->cache[slot];
    for (;;) {
        int32_t parent;
        entry left, right;
        int r = insentry(h, b, cur, &parent, &left, &right);
        if (r != 1) return r;
        if (parent == -1) return newroot(h, left, right);
        if (loadpage(h, parent) < 0) return -1;
        // A parent without the entry is reported and keeps the session from counting.
        (void)chlwlnk(h, parent, right);
        // chlwlnk found the parent in the cache; find its slot again all the same.
        int ps = loadpage(h, parent);
        if (ps < 0) return -1;
        b = h->cache[ps];
        cur = left;
    }
}

int insentry(dbhandle* h, pagebuf* b, const entry& e, int32_t* parent, entry* left, entry* right)
{
    uint8_t* p = b->page;
    int i;
    if (dsearch(e, p, &i) == 0) return 0;
    int n = nentries(p);
    if (i < 0 || i > n - 1) {
        std::fputs("illegal insert - insentry\n", stderr);
        ownreport(h, "insentry", p, [&](FILE* f) {
            std::fputs("error: insertin position error -- insentry\n", f);
            std::fprintf(f, "data = %.*s\n", KEYLEN, e.key);
            std::fprintf(f, "position = %d\n", i);
        });
        return -1;
    }
    if (n < MAXDATA) return insert(b, e, i);

    // Split: the left (old) page keeps 127 entries, the new right page takes 128.
    pagebuf* w = h->work;
    uint8_t* q = w->page;
    constexpr int HALF = MAXDATA / 2;  // 127
    if (i < HALF) {
        moveentries(q, 0, p, HALF - 1, MAXDATA - (HALF - 1));
        moveentries(p, i + 1, p, i, HALF - 1 - i);
        putentry(pg::entryat(p, i), e);
    } else {
        moveentries(q, 0, p, HALF, i - HALF);
        putentry(pg::entryat(q, i - HALF), e);
        moveentries(q, i - HALF + 1, p, i, MAXDATA - i);
    }
    int32_t pos = getnewp(h);
    w->fpos = pos;
    pg::setndata(p, HALF);
    pg::setndata(q, HALF + 1);
    touch(b);
    touch(w);
    pg::setpageatr(q, pg::pageatr(p));
    pg::setroot(q, pg::root(p));
    pg::setprev(q, b->fpos);
    pg::setnext(q, pg::next(p));
    pg::setnext(p, pos);
    (void)chprevpt(h, pg::next(q), pos);  // a failure is reported: nothing counts
    *left = separator(b, HALF - 1);
    *right = separator(w, HALF);
    *parent = pg::root(p);
    if (pg::pageatr(q) == 0) chlwrtal(h, w);
    (void)putwork(h);  // the new page is found again by its position
    h->changed = 1;
    return 1;
}

int32_t getnewp(dbhandle* h)
{
    h->changed = 1;
    if (h->fcb.delpos == -1) {
        int32_t pos = h->fcb.nextpos;
        h->fcb.nextpos += PAGESIZE;
        return pos;
    }
    int32_t pos = h->fcb.delpos;
    uint8_t bytes[4];
    if (pos < 0) {
        std::fputs("lseek error - getnewp, possible delete stack broken\n", stderr);
        abortdb(h);
    }
    if (pfread(h, pos, bytes, 4) != 4) {
        std::fputs("read error - getnewp\n", stderr);
        abortdb(h);
    }
    int32_t link = get32(bytes);
    // The page taken must be a free page of the file: aligned, below nextpos and inside the
    // file, not the root, not a page the session has read as part of the tree (a live page
    // named by a damaged stack would be overwritten); its link must name another free page
    // of the file: -1, or an aligned position below nextpos that is neither the page itself
    // nor a page in use in the cache.
    bool pagesound = pos % PAGESIZE == 0 && pos < h->fcb.nextpos &&
                     pos + PAGESIZE <= h->wal.logicalsize && pos != h->fcb.rootpos &&
                     !readintree(h, pos) && findcache(h, pos) < 0;
    bool sound =
        pagesound && (link == -1 || (link >= 0 && link % PAGESIZE == 0 && link < h->fcb.nextpos &&
                                     link != pos && findcache(h, link) < 0));
    if (!sound) {
        std::fputs("delete stack broken - getnewp\n", stderr);
        ownreport(h, "getnewp", nullptr, [&](FILE* f) {
            std::fputs(pagesound ? "error: illegal link in the delete stack\n"
                                 : "error: the delete stack names a page in use\n",
                       f);
            std::fprintf(f, "page = %ld\n", static_cast<long>(pos));
            std::fprintf(f, "link = %ld\n", static_cast<long>(link));
        });
        abortdb(h);
    }
    h->fcb.delpos = link;
    return pos;
}

int newroot(dbhandle* h, const entry& left, const entry& right)
{
    h->changed = 1;
    int32_t p = getnewp(h);
    pg::setroot(slotpage(h, 0), p);
    touch(h->cache[0]);
    int s = getcache(h);
    *h->cache[s] = *h->cache[0];

    pagebuf* r = h->cache[0];
    uint8_t* q = r->page;
    pg::setpageatr(q, 0);
    pg::setroot(q, -1);
    pg::setprev(q, -1);
    pg::setnext(q, -1);
    pg::setndata(q, 3);
    entry low;
    mkentry(low, "");
    putentry(pg::entryat(q, 0), low);
    putentry(pg::entryat(q, 1), left);
    putentry(pg::entryat(q, 2), right);
    r->fpos = p;
    r->change = CHANGED;
    // The root's position changes before anything can fail, so that the control block
    // always names the page slot 0 holds.
    h->fcb.rootpos = p;
    int rs = loadpage(h, right.lowptr);
    if (rs < 0) return -1;
    pg::setroot(slotpage(h, rs), p);
    touch(h->cache[rs]);
    return 0;
}

int chlwlnk(dbhandle* h, int32_t parent, const entry& e)
{
    int s = loadpage(h, parent);
    if (s < 0) return -1;
    int i;
    if (dsearch(e, slotpage(h, s), &i) == 0) {
        pg::setlowptr(slotpage(h, s), i, e.lowptr);
        touch(h->cache[s]);
        return 0;
    }
    std::fputs("Illegal usage - not a member - chlwlnk\n", stderr);
    ownreport(h, "chlwlnk", nullptr, [&](FILE* f) {
        std::fputs("error in chlwlnk: non-member access\n", f);
        std::fprintf(f, "entry = %.*s\n", KEYLEN, e.key);
        std::fprintf(f, "cache no = %d\n", s);
    });
    return -1;
}

void chlwrtpn(dbhandle* h, pagebuf* b, int from, int to)
{
    const uint8_t* p = b->page;
    if (pg::pageatr(p) != 0 || to < from || from < 0 || to >= nentries(p)) return;
    for (int i = from; i <= to; i++) {
        int32_t child = pg::lowptr(p, i);
        if (child == -1) continue;
        int s = findcache(h, child);
        if (s >= 0) {
            pg::setroot(slotpage(h, s), b->fpos);
            touch(h->cache[s]);
            continue;
        }
        // A child that cannot be a page of the database (misaligned, or at or beyond nextpos)
        // is damage: writing there would damage another page or grow the file.
        if (child < 0 || child % PAGESIZE != 0 || child >= h->fcb.nextpos) {
            std::fputs("illegal position access - chlwrtpn\n", stderr);
            ownreport(h, "chlwrtpn", b->page, [&](FILE* f) {
                std::fputs("error: bad ref ptr -- chlwrtpn\n", f);
                std::fprintf(f, "ref ptr = %ld\n", static_cast<long>(child));
            });
            abortdb(h);
        }
        if (writelink(h, child, ROOTOFF, b->fpos, "chlwrtpn") != 0) abortdb(h);
    }
}

void chlwrtal(dbhandle* h, pagebuf* b) { chlwrtpn(h, b, 0, nentries(b->page) - 1); }

int chprevpt(dbhandle* h, int32_t pos, int32_t value)
{
    return chlink(h, pos, value, PREVOFF, "chprevpt");
}

int chnextpt(dbhandle* h, int32_t pos, int32_t value)
{
    return chlink(h, pos, value, NEXTOFF, "chnextpt");
}

int roomforinsert(dbhandle* h, int slot)
{
    const uint8_t* p = slotpage(h, slot);
    if (nentries(p) < MAXDATA) return 0;
    // Far below the limit no insertion can reach it; the walk below is only needed near it.
    if (h->fcb.nextpos <= MAXNEXTPOS - 1024 * PAGESIZE) return 0;

    // Every full page from the leaf up splits, and a full root adds a new root.
    int64_t need = 0;
    uint8_t head[HEADSIZE];
    for (;;) {
        if (nentries(p) < MAXDATA) break;
        need++;
        int32_t parent = pg::root(p);
        if (parent == -1) {
            need++;
            break;
        }
        int s = findcache(h, parent);
        if (s >= 0) {
            p = slotpage(h, s);
        } else {
            if (parent < 0 || pfread(h, parent, head, HEADSIZE) != HEADSIZE) break;
            p = head;
        }
        if (need > 64) break;
    }
    // Free pages on the delete stack are taken first.
    int32_t pos = h->fcb.delpos;
    while (pos != -1 && need > 0) {
        need--;
        uint8_t bytes[4];
        if (pfread(h, pos, bytes, 4) != 4) break;
        int32_t link = get32(bytes);
        if (link != -1 && (link < 0 || link % PAGESIZE != 0 || link >= h->fcb.nextpos)) break;
        pos = link;
    }
    if (static_cast<int64_t>(h->fcb.nextpos) + need * PAGESIZE <= MAXNEXTPOS) return 0;
    std::fputs("page file full - key not inserted\n", stderr);
    return -1;
}

}  // namespace db
