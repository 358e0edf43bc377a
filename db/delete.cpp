// Deletion with redistribution, merge, and giving up the root.
//
// A routine that may load a page can make any slot but 0 hold another page afterwards, so a
// page is named by its position across such calls and its slot found again after them.
#include <cstdio>

#include "db/engine.h"
#include "platform/dosfile.h"

namespace db {

namespace {

// The first entry of the page whose lowptr is ptr, or -1.
int findptr(const uint8_t* p, int32_t ptr)
{
    int n = nentries(p);
    for (int i = 0; i < n; i++)
        if (pg::lowptr(p, i) == ptr) return i;
    return -1;
}

// Pushes the page at pos onto the delete stack: its first 4 bytes get the old top.
int pushfree(dbhandle* h, int32_t pos, const char* seekmsg, const char* writemsg)
{
    uint8_t bytes[4];
    put32(bytes, h->fcb.delpos);
    if (pos < 0) {
        std::fputs(seekmsg, stderr);
        return -1;
    }
    if (pfwrite(h, pos, bytes, 4) != 4) {
        std::fputs(writemsg, stderr);
        return -1;
    }
    h->fcb.delpos = pos;
    h->changed = 1;
    markintree(h, pos, false);  // no longer a page of the tree: getnewp may take it again
    return 0;
}

int delkey(dbhandle* h, const char* text)
{
    entry e;
    mkentry(e, text);
    int s = srcleaf(h, e);
    if (s < 0) s = srcdown(h, 0, e);
    if (s < 0) return -1;

    bool first = true;
    int32_t ptr = -1;
    for (;;) {
        uint8_t* p = slotpage(h, s);
        int32_t pos = h->cache[s]->fpos;
        int n = nentries(p);
        int i;
        if (first) {
            if (dsearch(e, p, &i) != 0) return 1;
        } else {
            i = findptr(p, ptr);
            // The parent names no such child: the key is gone but the tree is not sound.
            if (i < 0) return -1;
        }
        if (pg::root(p) == -1) {
            (void)delentry(h, s, i);  // the root has no parent key to update
            if (n == 3 && pg::lowptr(slotpage(h, 0), 1) != -1) return lvldown(h);
            return 0;
        }
        int r = delentry(h, s, i);
        if (n > 127) return r;
        s = loadpage(h, pos);
        if (s < 0) return -1;
        int side = getsibl(h, s);
        if (side < 0) return -1;
        if (n - 1 + nentries(h->work->page) > MAXDATA) return pageudf(h, s, h->work, side);
        int32_t parent;
        entry handed;
        if (pagecat(h, s, h->work, side, &parent, &handed) < 0) return -1;
        s = loadpage(h, parent);
        if (s < 0) return -1;
        ptr = handed.lowptr;
        first = false;
    }
}

}  // namespace

int dbdelete(dbhandle* h, const char* text)
{
    if (endkey(text)) return 1;
    // After damage nothing of the session counts: no further work and no further reports.
    if (h->damaged) return -1;
    walcopying(h);
    int r = delkey(h, text);
    // A deletion that failed half-way leaves the tree unsound: nothing of the session counts.
    if (r == -1) dbdamage(h);
    return r;
}

int srcleaf(dbhandle* h, const entry& e)
{
    for (int s = 0; s < h->nused; s++) {
        const pagebuf* b = h->cache[s];
        if (b->change == FREEBUF || pg::pageatr(b->page) != 1) continue;
        int i;
        if (dsearch(e, b->page, &i) == 0) return s;
    }
    return -1;
}

int delentry(dbhandle* h, int slot, int index)
{
    pagebuf* b = h->cache[slot];
    uint8_t* p = b->page;
    int n = nentries(p);
    if (index < 0 || index >= n) return -1;
    pg::setndata(p, static_cast<int16_t>(n - 1));
    touch(b);
    if (index == n - 1) {
        if (n == 1) return 0;
        return chkeyup(h, pg::root(p), separator(b, n - 2));
    }
    moveentries(p, index, p, index + 1, n - 1 - index);
    return 0;
}

int chkeyup(dbhandle* h, int32_t parent, entry e)
{
    // A tree is at most MAXDEPTH levels deep: a walk up that goes on longer follows ROOT links
    // that form a loop.
    for (int depth = 0; parent != -1; depth++) {
        if (depth >= MAXDEPTH) {
            std::fputs("parent loop - chkeyup\n", stderr);
            ownreport(h, "chkeyup", nullptr, [&](FILE* f) {
                std::fputs("error: parent links form a loop\n", f);
                std::fprintf(f, "entry = %.*s\n", KEYLEN, e.key);
                std::fprintf(f, "page = %ld\n", static_cast<long>(parent));
            });
            return -1;
        }
        int s;
        int r = chlwkey(h, parent, e, &s);
        if (r != 1) return r;
        e.lowptr = parent;
        parent = pg::root(slotpage(h, s));
    }
    return 0;
}

int chlwkey(dbhandle* h, int32_t pos, const entry& e, int* slot)
{
    int s = loadpage(h, pos);
    if (s < 0) return -1;
    uint8_t* p = slotpage(h, s);
    int i = findptr(p, e.lowptr);
    if (i < 0) {
        std::fputs("illegal ref ptr - chlwkey\n", stderr);
        ownreport(h, "chlwkey", p, [&](FILE* f) {
            std::fputs("error: no coresponding ref ptr in page\n", f);
            std::fprintf(f, "ref ptr = %ld\n", static_cast<long>(e.lowptr));
        });
        return -1;
    }
    std::memcpy(pg::entryat(p, i), e.key, KEYLEN);
    touch(h->cache[s]);
    *slot = s;
    return i == nentries(p) - 1 ? 1 : 0;
}

int getsibl(dbhandle* h, int slot)
{
    if (slot <= 0 || slot >= h->nused) return -1;
    const uint8_t* p = slotpage(h, slot);
    int32_t pos = h->cache[slot]->fpos;
    int32_t parent = pg::root(p);
    const int32_t links[2] = {pg::prev(p), pg::next(p)};
    for (int side = 1; side <= 2; side++) {
        int32_t link = links[side - 1];
        if (link == -1) continue;
        int s = findcache(h, link);
        if (s >= 0 && pg::root(slotpage(h, s)) == parent) {
            *h->work = *h->cache[s];
            (void)freeslot(h, s);  // a sibling's slot, never the root's
            return side;
        }
    }
    const uint8_t* pp;
    int ps = findcache(h, parent);
    if (ps >= 0) {
        pp = slotpage(h, ps);
    } else {
        if (readpage(h, parent, h->work) != 0) return -1;
        pp = h->work->page;
    }
    int pn = nentries(pp);
    if (pn < (pg::root(pp) == -1 ? 3 : 2)) return -1;
    int j = findptr(pp, pos);
    if (j < 0) return -1;
    int side = j == pn - 1 ? 1 : 2;
    int32_t sibl = pg::lowptr(pp, side == 1 ? j - 1 : j + 1);
    if (sibl == -1) return -1;
    if (readpage(h, sibl, h->work) != 0) return -1;
    return side;
}

int pageudf(dbhandle* h, int slot, pagebuf* sibl, int side)
{
    pagebuf* b = h->cache[slot];
    uint8_t* p = b->page;
    uint8_t* q = sibl->page;
    int a = nentries(p), bn = nentries(q);
    if (a + bn <= MAXDATA) return -1;
    int half = (a + bn) / 2;
    int d = half - a;
    if (d <= 0) {
        std::fputs("illegal usage - pageudf\n", stderr);
        errreport(h, "pageudf");
        return -1;
    }
    if (side == 1) {
        moveentries(p, d, p, 0, a);
        moveentries(p, 0, q, bn - d, d);
        pg::setndata(p, static_cast<int16_t>(half));
        pg::setndata(q, static_cast<int16_t>(bn - d));
        touch(b);
        touch(sibl);
        chlwrtpn(h, b, 0, d - 1);
        // A failure of the key updates and links is reported and keeps the session from
        // counting; the page is sound for the rest of this operation either way.
        (void)chkeyup(h, pg::root(q), separator(sibl, bn - d - 1));
    } else if (side == 2) {
        moveentries(p, a, q, 0, d);
        moveentries(q, 0, q, d, bn - d);
        pg::setndata(p, static_cast<int16_t>(half));
        pg::setndata(q, static_cast<int16_t>(bn - d));
        touch(b);
        touch(sibl);
        chlwrtpn(h, b, a, a + d - 1);
        (void)chkeyup(h, pg::root(p), separator(b, half - 1));
    } else {
        return -1;
    }
    if (sibl == h->work) (void)putwork(h);  // found again by its position
    return 0;
}

int pagecat(dbhandle* h, int slot, pagebuf* sibl, int side, int32_t* parent, entry* handed)
{
    pagebuf* b = h->cache[slot];
    uint8_t* p = b->page;
    uint8_t* q = sibl->page;
    int a = nentries(p), bn = nentries(q);
    if (a + bn > MAXDATA) return -1;
    // A sibling without entries has no highest key to hand up: a damaged page.
    if (bn < 1) {
        errreport(h, "pagecat");
        return -1;
    }
    if (side != 1 && side != 2) {
        std::fprintf(stderr, "illegal concatenation direction: %d\n", side);
        return -1;
    }
    h->changed = 1;
    *parent = pg::root(q);
    *handed = separator(sibl, bn - 1);
    if (side == 1) {
        moveentries(p, bn, p, 0, a);
        moveentries(p, 0, q, 0, bn);
        pg::setndata(p, static_cast<int16_t>(a + bn));
        pg::setprev(p, pg::prev(q));
        (void)chnextpt(h, pg::prev(q), b->fpos);  // a failure is reported: nothing counts
    } else {
        moveentries(p, a, q, 0, bn);
        pg::setndata(p, static_cast<int16_t>(a + bn));
        pg::setnext(p, pg::next(q));
        (void)chprevpt(h, pg::next(q), b->fpos);  // a failure is reported: nothing counts
    }
    touch(b);
    sibl->change = FREEBUF;
    if (pushfree(h, sibl->fpos, "lseek error - pagecat, possibly fcb error\n",
                 "write error - pagecat\n") != 0)
        abortdb(h);
    if (side == 1) {
        chlwrtpn(h, b, 0, bn - 1);
    } else {
        chlwrtpn(h, b, a, a + bn - 1);
        (void)chkeyup(h, pg::root(p), separator(b, a + bn - 1));  // as above
    }
    return 0;
}

int lvldown(dbhandle* h)
{
    uint8_t* root = slotpage(h, 0);
    if (pg::ndata(root) != 2) {
        std::fputs("illegal call - lvldown\n", stderr);
        errreport(h, "lvldown");
        return -1;
    }
    int32_t child = pg::lowptr(root, 1);
    int cs = loadpage(h, child);
    if (cs < 0) return -1;
    // The child is about to become the root, which keeps an empty key as entry 0. If the child
    // lacks one, the old root's is inserted.
    if (pg::key(slotpage(h, cs), 0)[0] != 0) {
        entry low;
        getentry(pg::entryat(slotpage(h, 0), 0), low);
        if (insert(h->cache[cs], low, 0) != 0) return -1;
    }
    return disproot(h, child);
}

int disproot(dbhandle* h, int32_t pos)
{
    h->changed = 1;
    int s = loadpage(h, pos);
    if (s < 0) return -1;
    int32_t old = h->cache[0]->fpos;
    *h->cache[0] = *h->cache[s];
    pg::setroot(slotpage(h, 0), -1);
    touch(h->cache[0]);
    h->fcb.rootpos = pos;
    (void)freeslot(h, s);  // the child's slot, never the root's
    // A lost link would leave the old root off the stack with delpos naming it: end the run.
    if (pushfree(h, old, "lseek error - disproot\n", "write error - disproot\n") != 0) abortdb(h);
    return 0;
}

}  // namespace db
