// Search inside a page and down the tree, cursors and range scans.
#include <cstdio>
#include <new>

#include "db/engine.h"

namespace db {

int dsearch(const char* key, const uint8_t* page, int* index)
{
    entry e;
    mkentry(e, key);
    return dsearch(e, page, index);
}

int dsearch(const entry& e, const uint8_t* page, int* index)
{
    const char* key = e.key;
    int n = nentries(page);
    if (n == 0 || fieldcmp(key, pg::key(page, 0)) < 0) {
        *index = 0;
        return -1;
    }
    if (fieldcmp(key, pg::key(page, n - 1)) > 0) {
        *index = n;
        return -1;
    }
    int low = 0, high = n, mid = 0;
    while (low <= high) {
        mid = (low + high) / 2;
        int c = fieldcmp(key, pg::key(page, mid));
        if (c <= 0) high = mid - 1;
        if (c >= 0) low = mid + 1;
    }
    if (low - high > 1) {
        *index = mid;
        return 0;
    }
    *index = low;
    return -1;
}

int dsearchnear(const entry& e, const uint8_t* page, int near, int* index)
{
    // In a page of keys in order a key lies at one place and a key not there has one place to
    // go; the place before tells both once its neighbours are seen to bracket the key.
    int n = nentries(page);
    if (near >= 0 && near < n) {
        int c = fieldcmp(e.key, pg::key(page, near));
        if (c == 0) {
            *index = near;
            return 0;
        }
        if (c < 0 && (near == 0 || fieldcmp(e.key, pg::key(page, near - 1)) > 0)) {
            *index = near;
            return -1;
        }
    }
    return dsearch(e, page, index);
}

namespace {

// The damage reports of the descent; both end the program after closing the database.
[[noreturn]] void descentbroken(dbhandle* h, const entry& e, int slot, bool badslot)
{
    if (badslot)
        std::fprintf(stderr, "illegal cache number - %d srcdown\n", slot);
    else
        std::fputs("illegal data - srcdown\n", stderr);
    ownreport(h, "srcdown", nullptr, [&](FILE* f) {
        if (badslot)
            std::fprintf(f, "error: illegal cache number - %d\n", slot);
        else
            std::fputs("error: illegal data\n", f);
        std::fprintf(f, "new entry = %.*s\n", KEYLEN, e.key);
        std::fprintf(f, "entry lowptr = %ld\n", static_cast<long>(e.lowptr));
    });
    abortdb(h);
}

// A descent that comes back to a page it passed, or goes deeper than any tree can be: the
// index pages of a damaged tree form a loop. Reported as the descent's other findings are.
void descentloop(dbhandle* h, const char* routine, const char* key, int32_t child)
{
    std::fprintf(stderr, "descent loop - %s\n", routine);
    ownreport(h, routine, nullptr, [&](FILE* f) {
        std::fputs("error: descent loop\n", f);
        std::fprintf(f, "new entry = %.*s\n", KEYLEN, key);
        std::fprintf(f, "entry lowptr = %ld\n", static_cast<long>(child));
    });
}

// A child that is not what its index entry says: its parent is another page, or its highest
// key is not the entry's key (pages swapped or overwritten). Reported as the descent's other
// findings are.
void childbroken(dbhandle* h, const entry& e, int32_t child)
{
    std::fputs("child page broken - srcdown\n", stderr);
    ownreport(h, "srcdown", nullptr, [&](FILE* f) {
        std::fputs("error: child page does not match its index entry\n", f);
        std::fprintf(f, "new entry = %.*s\n", KEYLEN, e.key);
        std::fprintf(f, "entry lowptr = %ld\n", static_cast<long>(child));
    });
}

// The positions of the pages a descent has passed, to tell a loop.
struct descentpath {
    int32_t pos[MAXDEPTH];
    int depth = 0;
    // Adds the page left for child; false when child was passed already or the descent is
    // deeper than a tree can be.
    bool step(int32_t from, int32_t child)
    {
        if (depth >= MAXDEPTH - 1) return false;
        pos[depth++] = from;
        for (int i = 0; i < depth; i++)
            if (pos[i] == child) return false;
        return true;
    }
};

bool isleaf(const uint8_t* page) { return pg::pageatr(page) != 0; }

// The index page at pos as the session holds it: its cache slot, else its copy below the
// cache, read now when there is none (the pointer holds until the next call).
const uint8_t* indexpage(dbhandle* h, int32_t pos)
{
    int s = findcache(h, pos);
    if (s >= 0) return slotpage(h, s);
    auto it = h->clean.find(pos);
    if (it != h->clean.end()) return it->second.get();
    if (pos < 0 || pos % PAGESIZE != 0 || pos >= h->fcb.nextpos) return nullptr;
    std::unique_ptr<uint8_t[]> c(new (std::nothrow) uint8_t[PAGESIZE]);
    if (!c || pfread(h, pos, c.get(), PAGESIZE) != PAGESIZE) return nullptr;
    if (h->clean.size() >= CLEANMAX) h->clean.erase(h->clean.begin());
    return h->clean.emplace(pos, std::move(c)).first->second.get();
}

// The entry of the index page p whose child is the page at pos, or -1.
int childentry(const uint8_t* p, int32_t pos)
{
    int n = nentries(p);
    for (int i = 0; i < n; i++)
        if (pg::lowptr(p, i) == pos) return i;
    return -1;
}

// Whether the leaf at to is the leaf next to (first) or before the leaf from (in slot), as
// their parents say: a leaf taken out of the level chain at both ends is never passed over.
bool parentsagree(dbhandle* h, int slot, int32_t to, bool first)
{
    const uint8_t* a = slotpage(h, slot);
    if (!isleaf(a)) return true;
    int32_t from = h->cache[slot]->fpos, parent = pg::root(a);
    const uint8_t* p = parent == -1 ? nullptr : indexpage(h, parent);
    if (!p || isleaf(p)) return false;
    int i = childentry(p, from), n = nentries(p);
    if (i < 0) return false;
    int j = first ? i + 1 : i - 1;
    if (j >= 0 && j < n && pg::lowptr(p, j) != -1) return pg::lowptr(p, j) == to;
    if (!first && j >= 0) return false;  // before the first leaf (the empty key's entry)
    // The neighbour hangs from the parent's neighbour: as its first or last child.
    int32_t other = first ? pg::next(p) : pg::prev(p);
    const uint8_t* q = other == -1 ? nullptr : indexpage(h, other);
    if (!q || isleaf(q)) return false;
    int m = nentries(q);
    int k = first ? (m > 0 && pg::lowptr(q, 0) == -1 ? 1 : 0) : m - 1;
    return k >= 0 && k < m && pg::lowptr(q, k) == to;
}

// Sets the cursor to entry 0 (first) or the last entry of the next (first) or previous page
// of the page in slot; -1 when there is none or it cannot be loaded. A neighbour that does not
// link back, or that the parents do not place beside the page, is damage: a level chain
// through pages swapped, overwritten or left out.
int neighbour(dbhandle* h, int slot, bool first, cursor* c)
{
    const uint8_t* p = slotpage(h, slot);
    int32_t from = h->cache[slot]->fpos, pos = first ? pg::next(p) : pg::prev(p);
    if (pos == -1) return -1;
    bool agree = parentsagree(h, slot, pos, first);
    int s = agree ? loadpage(h, pos) : -1;
    if (agree && s < 0) return -1;
    const uint8_t* q = agree ? slotpage(h, s) : nullptr;
    if (!agree || (first ? pg::prev(q) : pg::next(q)) != from) {
        const char* routine = first ? "getnext" : "getprev";
        std::fprintf(stderr, "level chain broken - %s\n", routine);
        ownreport(h, routine, nullptr, [&](FILE* f) {
            std::fputs("error: level chain broken\n", f);
            std::fprintf(f, "page = %ld\n", static_cast<long>(from));
            std::fprintf(f, "neighbour = %ld\n", static_cast<long>(pos));
        });
        return -1;
    }
    return setcursor(h, s, first ? 0 : nentries(q) - 1, c);
}

// The fast path of a step: the cursor's slot still holds its leaf with its key at index.
bool cursorvalid(dbhandle* h, const cursor* c)
{
    if (c->slot < 0 || c->slot >= h->nused) return false;
    const pagebuf* b = h->cache[c->slot];
    if (b->change == FREEBUF || b->fpos != c->fpos || !isleaf(b->page)) return false;
    if (c->index < 0 || c->index >= nentries(b->page)) return false;
    return fieldcmp(pg::key(b->page, c->index), c->key) == 0;
}

// For a cursor given a new text by setkeyhere (a slot kept, no index), the leaf it was left
// in, when the cache still holds it there and its real keys (the sentinels left out) span the
// key: the leaf a descent would end in. Else -1. Only such a cursor is looked up so: the
// loads a descent makes decide what the cache holds, and a deletion's choice of partner
// among the pages it holds, so every other search descends as it always has.
int leafhere(dbhandle* h, const cursor* c, const entry& e)
{
    if (c->index != -1 || c->slot < 0 || c->slot >= h->nused) return -1;
    const pagebuf* b = h->cache[c->slot];
    if (b->change == FREEBUF || b->fpos != c->fpos || !isleaf(b->page)) return -1;
    const uint8_t* p = b->page;
    int lo = 0, hi = nentries(p) - 1;
    if (hi >= 0 && pg::key(p, 0)[0] == 0) lo++;
    if (hi >= lo && endkey(pg::key(p, hi))) hi--;
    if (hi < lo || fieldcmp(e.key, pg::key(p, lo)) < 0 || fieldcmp(e.key, pg::key(p, hi)) > 0)
        return -1;
    return c->slot;
}

// The leaf that must hold the cursor's key, and the key's place in it.
int research(dbhandle* h, const cursor* c, int* index, int* found)
{
    entry e;
    mkentry(e, c->key);  // the text only, zero-padded as every key field compared whole
    int s = leafhere(h, c, e);
    if (s < 0) s = srcdown(h, 0, e);
    if (s < 0) return -1;
    *found = dsearch(e, slotpage(h, s), index) == 0;
    h->lastleaf = static_cast<int16_t>(s);
    h->lastindex = static_cast<int16_t>(*index);
    return s;
}

}  // namespace

int srcdown(dbhandle* h, int slot, const entry& e)
{
    descentpath path;
    for (;;) {
        if (slot < 0 || slot >= h->nused) descentbroken(h, e, slot, true);
        const uint8_t* p = slotpage(h, slot);
        if (isleaf(p)) return slot;
        int i;
        (void)dsearch(e, p, &i);  // in an index page the place counts, found or not
        if (i >= nentries(p)) descentbroken(h, e, slot, false);
        int32_t child = pg::lowptr(p, i), parent = h->cache[slot]->fpos;
        if (!path.step(parent, child)) {
            descentloop(h, "srcdown", e.key, child);
            abortdb(h);
        }
        // Loading the child may take the parent's slot: keep what the child is checked with.
        char highest[KEYLEN];
        std::memcpy(highest, pg::key(p, i), KEYLEN);
        slot = loadpage(h, child);
        if (slot < 0) {
            std::fputs("load failure - srcdown\n", stderr);
            return -1;
        }
        const uint8_t* q = slotpage(h, slot);
        int n = nentries(q);
        if (pg::root(q) != parent || n < 1 || fieldcmp(pg::key(q, n - 1), highest) != 0) {
            childbroken(h, e, child);
            abortdb(h);
        }
    }
}

int setcursor(dbhandle* h, int slot, int index, cursor* c)
{
    if (slot < 0 || slot >= h->nused) return -1;
    const pagebuf* b = h->cache[slot];
    if (index < 0 || index >= nentries(b->page)) return -1;
    std::memcpy(c->key, pg::key(b->page, index), KEYLEN);
    c->slot = static_cast<int16_t>(slot);
    c->fpos = b->fpos;
    c->index = static_cast<int16_t>(index);
    return 0;
}

// Whether the end key a cursor just reached is a sentinel in its place: lowkey as entry 0 of
// the first page of the leaves, highkey as the last entry of the last. Any other key that
// begins as an end key does is a damaged key in the middle of the data.
static bool sentinelinplace(dbhandle* h, const cursor* c)
{
    const uint8_t* p = slotpage(h, c->slot);
    if (c->key[0] == 0) return c->index == 0 && pg::prev(p) == -1;
    return fieldcmp(c->key, highkey) == 0 && c->index == nentries(p) - 1 && pg::next(p) == -1;
}

// A step that does not move strictly forwards (or backwards) in key order, or that reaches a
// key beginning as an end key does where no sentinel lies, found a damaged page: keys out of
// order within a page, a level chain that turns back, a key whose first byte was lost.
// Answering it as the end of the data keeps every walk finite.
static int outoforder(dbhandle* h, cursor* c, const char* from, const char* end,
                      const char* routine)
{
    std::fprintf(stderr, "key order broken - %s\n", routine);
    ownreport(h, routine, nullptr, [&](FILE* f) {
        std::fputs("error: key order broken\n", f);
        std::fprintf(f, "from = %.*s\n", KEYLEN - 1, from);
        std::fprintf(f, "to = %.*s\n", KEYLEN - 1, c->key);
    });
    std::memcpy(c->key, end, KEYLEN);
    return -1;
}

int getfirst(dbhandle* h, cursor* c)
{
    int s = 0;
    descentpath path;
    for (;;) {
        const uint8_t* p = slotpage(h, s);
        if (isleaf(p)) break;
        int i = pg::lowptr(p, 0) == -1 ? 1 : 0;
        if (i >= nentries(p)) return -1;
        int32_t child = pg::lowptr(p, i), parent = h->cache[s]->fpos;
        if (!path.step(parent, child)) {
            descentloop(h, "getfirst", "", child);
            return -1;
        }
        // The checks of srcdown: the child names this page as its parent, and its highest key
        // is the entry's key.
        entry e;
        getentry(pg::entryat(p, i), e);
        s = loadpage(h, child);
        if (s < 0) return -1;
        const uint8_t* q = slotpage(h, s);
        int n = nentries(q);
        if (pg::root(q) != parent || n < 1 || fieldcmp(pg::key(q, n - 1), e.key) != 0) {
            childbroken(h, e, child);
            abortdb(h);
        }
    }
    const uint8_t* p = slotpage(h, s);
    int i = pg::key(p, 0)[0] == 0 ? 1 : 0;
    if (i >= nentries(p)) return -1;
    if (!endkey(pg::key(p, i))) return setcursor(h, s, i, c);
    // An empty database, or a first leaf whose first key is damaged.
    cursor end;
    (void)setcursor(h, s, i, &end);  // i lies in the page
    if (!sentinelinplace(h, &end)) return outoforder(h, &end, lowkey, highkey, "getnext");
    return -1;
}

int nextkey(dbhandle* h, cursor* c)
{
    if (endkey(c->key)) return -1;
    if (cursorvalid(h, c)) {
        const uint8_t* p = slotpage(h, c->slot);
        if (c->index < nentries(p) - 1) {
            c->index++;
            std::memcpy(c->key, pg::key(p, c->index), KEYLEN);
            return 0;
        }
        return neighbour(h, c->slot, true, c);
    }
    int i, found;
    int s = research(h, c, &i, &found);
    if (s < 0) return -1;
    const uint8_t* p = slotpage(h, s);
    int n = nentries(p);
    if (found) i++;
    if (i < n) return setcursor(h, s, i, c);
    return neighbour(h, s, true, c);
}

int prevkey(dbhandle* h, cursor* c)
{
    if (endkey(c->key)) return -1;
    if (cursorvalid(h, c)) {
        const uint8_t* p = slotpage(h, c->slot);
        if (c->index > 0) {
            c->index--;
            std::memcpy(c->key, pg::key(p, c->index), KEYLEN);
            return 0;
        }
        return neighbour(h, c->slot, false, c);
    }
    int i, found;
    int s = research(h, c, &i, &found);
    if (s < 0) return -1;
    if (i > 0) return setcursor(h, s, i - 1, c);
    return neighbour(h, s, false, c);
}

int getnext(dbhandle* h, cursor* c)
{
    if (c->key[0] == 0) return getfirst(h, c);
    char from[KEYLEN];
    // Compared whole with the key the step found, which is zero-padded: bytes a caller left
    // after the text of from cannot turn the order, the first difference lies before them.
    std::memcpy(from, c->key, KEYLEN);
    if (nextkey(h, c) != 0) return -1;
    if (fieldcmp(c->key, from) <= 0 || (endkey(c->key) && !sentinelinplace(h, c)))
        return outoforder(h, c, from, highkey, "getnext");
    return endkey(c->key) ? -1 : 0;
}

int getprev(dbhandle* h, cursor* c)
{
    char from[KEYLEN];
    std::memcpy(from, c->key, KEYLEN);
    if (prevkey(h, c) != 0) return -1;
    if ((c->key[0] != 0 && fieldcmp(c->key, from) >= 0) ||
        (endkey(c->key) && !sentinelinplace(h, c)))
        return outoforder(h, c, from, lowkey, "getprev");
    return endkey(c->key) ? -1 : 0;
}

int scankeys(dbhandle* h, cursor* c, const char* upper,
             const std::function<void(const char* key)>& fn)
{
    for (;;) {
        if (getnext(h, c) != 0) return -1;
        int r = keycmp(c->key, upper);
        if (r > 0) return r;
        fn(c->key);
    }
}

}  // namespace db
