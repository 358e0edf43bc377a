// The side file: where a session's changes wait until the run commits, and the locks.
//
// A run that changes a database is all or nothing. While it runs no byte of the page file as
// it was when the run began is overwritten. A page that leaves the cache changed is held in
// memory (its buffer taken over); past the run's budget the oldest held page goes out: to a
// slot of the side file NAME.WAL (NAME the page file's name as found) when it lies within the
// old file, in place beyond the old end, where nothing of the database as committed lies. The
// commit record holds every change to the old pages as pieces: a changed byte range within
// one 4 KB block of the page file, the checksum of the bytes it replaces and its new bytes (and,
// when the side file is made at the commit, the blocks of the new pages too). Putting the run
// in place writes the pieces.
//
// "Flush" is FileSystem::sync of one file (its bytes and size on the disk), "flush the
// directory" syncdir (its names on the disk). A kill keeps everything written; a power cut
// keeps what was flushed and, of names, what the directory's flush made durable.
//
// Begin, before the first page goes out during the run, with the write lock held:
//   B1. Create NAME.WAL (emptying one a writer that died left) and write its header: its
//       nonce, the page file's size, the control file's bytes and the CRC of the root page.
//   B2. Flush the directory: the side file's name is on the disk before anything is written
//       to the page file. (Its header need not be: a header that is not is a side file cut
//       within its header, and nothing beyond nextpos is in use.)
//   Crash before B2 is done: no side file, or one cut within its header (or of zeros): the
//       page file as committed, perhaps with pages beyond nextpos of a writer that died
//       before: the next program cuts the page file to nextpos and removes the side file
//       (T1 to T4).
//   Crash after B2: an uncommitted side file or one cut within its header: discarded (D1 to
//       D4, T1 to T4).
// Run: pages go out as above (re-sent, a page overwrites its slot); none of it is flushed.
//   A crash: the side file, if any, is discarded.
// Commit (closedb), with the write lock held:
//   C1. Standard output is flushed and checked: output lost discards the run instead.
//   C2. The pieces: each changed page (held, or in a slot) compared with the page file. When
//       the run sent no page out and its new pages are few, the side file is made now (B1)
//       and the new pages' blocks become pieces too; otherwise the held new pages are
//       written in place (after B1 and B2), and the page file is flushed when any page went
//       in place.
//   C3. Append the commit record: the pieces' new bytes, the piece table, the new size and
//       control block, and a trailer with the nonce, the body's place and checksum.
//   C4. Flush the side file (made at the commit: flush its directory too). The run counts
//       from the moment this is done.
//   Crash before C4 is done: the header, the trailer or the body fails its check: discard.
//   Crash after C4: a committed side file: the next program settles it (S1 to S6).
//   C5. Take the read lock exclusively, at once or not at all. While readers hold the
//       database the run stays committed in its side file: the writer ends with success,
//       every program reads through the side file, and the first program that gets the lock
//       settles it. Otherwise C6.
//   C6. Put it in place: S2 to S6.
// Settle a committed side file, with both locks held exclusively:
//   S1. Flush the side file and its directory (a writer killed in C4 may not have flushed
//       its record, nor the name of a side file made at the commit).
//   S2. Write every piece in full (never trusting the page cache to hold one already: after
//       a failed flush the system may have dropped it).
//   S3. Give the page file its new size; flush it.
//   S4. Write the control block into the control file and flush it (a control file created
//       here: flush the directory too).
//   S5. Remove the side file.  S6. Flush the directory.
//   Crash anywhere before S6 is done: the side file is still there, committed, with each
//   piece's block holding its old bytes or its new ones and the control file old or new:
//   the next program settles it again.
// Discard an uncommitted side file, with both locks held exclusively:
//   D1. Cut the page file back to the size in the header.  D2. Flush it.
//   D3. Remove the side file.  D4. Flush the directory.
//   Crash before D4 is done: the side file is still there: discard again.
// A side file cut within its header, no writer at work, both locks held:
//   T1. Cut the page file to the control block's nextpos (nothing beyond it is in use).
//   T2. Flush it.  T3. Remove the side file.  T4. Flush the directory.
// Empty a database (newdb), with both locks held exclusively:
//   E1. A side file there is settled, discarded or cut as above.
//   E2. A side file of the empty database: a header as in B1, flushed with its directory,
//       then a commit record whose pieces make page 0 an empty root leaf, size 16384,
//       control block 0 16384 -1.
//   E3. Flush it: the emptying counts.  E4. Settle it: S2 to S6.
//   Crash before E3 is done: the old database (an uncommitted side file, discarded).
// A new database (newdb where no page file is):
//   N1. The page file and the control file under temporary names, each flushed.
//   N2. The control file renamed into place; flush the directory.
//   N3. The page file renamed into place; flush the directory.
//   Crash: no page file (no database: a control file alone is none) or the whole database.
//
// A side file is settled or discarded only against the state it was made for: its control
// file bytes, the page file at least as long as it was, the root page as it was (its CRC),
// and each piece's block holding the bytes it replaces (their CRC) or its new ones. Any other
// side file is left as it is, with a message naming it and why; the program then fails.
//
// Locks (advisory, on two bytes of the page file beyond any page): every session holds the
// read byte shared from open to close; a writer holds the write byte exclusively from its
// first write to its end; settling and putting in place take the read byte exclusively too.
// A program that looks at a side file holds the write byte shared meanwhile, so that no writer
// begins under it and a writer at work is seen. Readers therefore share a database with each
// other and with a writer; they see the database as committed when they opened, before or
// after a run, never a mix.
//
// Side file layout (little-endian):
//
//   offset             width     field
//   0                  8         "DBWAL\0\0\2"
//   8                  64-bit    nonce
//   16                 64-bit    size of the page file when the run began to write
//   24                 12        the control file's first 12 bytes then
//   36                 32-bit    1 when the control file held 12 bytes, else 0
//   40                 32-bit    checksum of the root page then (see rootsum)
//   44                 32-bit    0
//   48                 32-bit    checksum of bytes 0 to 47
//   16384 * (k + 1)    16384     slot k: a page as the run changed it (the run's own)
//   B                  L         the commit record's body (B is 52 when the run made the
//                                side file at its commit and so has no slots):
//                                  the new bytes of every piece, one after the other
//                                  12 bytes a piece: position, length, checksum of the old bytes
//                                  (of no use for a piece beyond the old end)
//                                  32-bit piece count, 64-bit new size, new control block
//   B + L              40        trailer: "DBCOMMIT", the nonce, B (64-bit), L (64-bit),
//                                checksum of the body, checksum of the trailer's first 36 bytes
#include "db/journal.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <random>

#include "db/engine.h"
#include "platform/dosfile.h"
#include "platform/env.h"
#include "platform/progexit.h"
#include "platform/runstatus.h"

namespace db {

namespace {

using platform::FileSystem;
using platform::lockmode;
using platform::openmode;

constexpr char HEADMAGIC[8] = {'D', 'B', 'W', 'A', 'L', 0, 0, 2};
constexpr char COMMITMAGIC[8] = {'D', 'B', 'C', 'O', 'M', 'M', 'I', 'T'};
constexpr int HEADBYTES = 52;
constexpr int TRAILBYTES = 40;
constexpr int PIECEBYTES = 12;
constexpr int FIXEDBYTES = 4 + 8 + FCBSIZE;
constexpr int BLOCK = 4096;
// The most bytes of the side file read or written at once while a record is made or applied.
constexpr int32_t WINDOW = 1 << 20;
// The most bytes of pages beyond the old end of the page file that a commit record takes,
// instead of their being written in place first.
constexpr int64_t NEWINRECORD = 8 << 20;

int64_t slotoffset(int32_t slot) { return static_cast<int64_t>(PAGESIZE) * (slot + 1); }

// A 32-bit checksum of a stream of bytes: four lanes take eight bytes each in turn (as
// little-endian words), each word mixed in by a multiply and a rotation; the lanes, the
// length and the last bytes are folded together at the end. It goes as fast as memory is read,
// and a change anywhere changes it but for a chance of one in four thousand million.
struct sum32 {
    static constexpr uint64_t P1 = 0x9E3779B185EBCA87u, P2 = 0xC2B2AE3D27D4EB4Fu;
    uint64_t lane[4] = {P1, P2, ~P1, ~P2};
    uint8_t tail[32] = {};
    size_t ntail = 0;
    uint64_t total = 0;

    static uint64_t rotl(uint64_t x, int r) { return x << r | x >> (64 - r); }
    static uint64_t word(const uint8_t* p)
    {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? w : __builtin_bswap64(w);
    }
    void block(const uint8_t* p)
    {
        for (int i = 0; i < 4; i++) lane[i] = rotl(lane[i] + word(p + 8 * i) * P2, 31) * P1;
    }
    void add(const uint8_t* p, size_t n)
    {
        total += n;
        if (ntail > 0) {
            size_t k = std::min(32 - ntail, n);
            std::memcpy(tail + ntail, p, k);
            ntail += k;
            p += k;
            n -= k;
            if (ntail < 32) return;
            block(tail);
            ntail = 0;
        }
        for (; n >= 32; p += 32, n -= 32) block(p);
        std::memcpy(tail, p, n);
        ntail = n;
    }
    uint32_t value() const
    {
        uint64_t h = rotl(lane[0], 1) + rotl(lane[1], 7) + rotl(lane[2], 12) + rotl(lane[3], 18);
        h ^= total * P1;
        for (size_t i = 0; i < ntail; i++) h = rotl(h ^ (tail[i] * P2), 11) * P1;
        h ^= h >> 33;
        h *= P2;
        h ^= h >> 29;
        h *= P1;
        h ^= h >> 32;
        return static_cast<uint32_t>(h ^ (h >> 32));
    }
};
uint32_t sumof(const uint8_t* p, size_t n)
{
    sum32 c;
    c.add(p, n);
    return c.value();
}

void put32u(uint8_t* p, uint32_t v) { put32(p, static_cast<int32_t>(v)); }
uint32_t get32u(const uint8_t* p) { return static_cast<uint32_t>(get32(p)); }
void put64(uint8_t* p, uint64_t v)
{
    put32u(p, static_cast<uint32_t>(v));
    put32u(p + 4, static_cast<uint32_t>(v >> 32));
}
uint64_t get64(const uint8_t* p) { return get32u(p) | static_cast<uint64_t>(get32u(p + 4)) << 32; }

// A failure while settling or committing: the file it concerns and why.
struct trouble {
    std::string file;
    platform::fault cause = platform::fault::none;
    bool placed = false;  // the database is settled; only the side file's removal failed
};
int failed(trouble* t, const std::string& file)
{
    if (t) {
        t->file = file;
        t->cause = platform::files().lastfault();
    }
    return -1;
}

// The control file's first 12 bytes, as far as it has them.
struct ctlbytes {
    bool whole = false;  // it exists and holds 12 bytes
    uint8_t b[FCBSIZE] = {};
    bool same(const ctlbytes& o) const
    {
        return whole == o.whole && (!whole || std::memcmp(b, o.b, FCBSIZE) == 0);
    }
    bool is(const fcb& f) const
    {
        uint8_t x[FCBSIZE];
        putfcb(x, f);
        return whole && std::memcmp(b, x, FCBSIZE) == 0;
    }
};

// Reads the control file: 0, or -1 on a read error (a missing or short file is no error).
int readctl(const std::string& ctlname, ctlbytes* out)
{
    FileSystem& fs = platform::files();
    *out = ctlbytes{};
    int fd = fs.open(ctlname, openmode::read);
    if (fd < 0) return fs.lastfault() == platform::fault::missing ? 0 : -1;
    int32_t got = fs.readat(fd, 0, out->b, FCBSIZE);
    (void)fs.close(fd);  // only read
    if (got < 0) return -1;
    out->whole = got == FCBSIZE;
    return 0;
}

bool soundfcb(const fcb& f)
{
    return f.rootpos >= 0 && f.rootpos % PAGESIZE == 0 && f.rootpos < f.nextpos &&
           f.nextpos % PAGESIZE == 0 &&
           (f.delpos == -1 || (f.delpos >= 0 && f.delpos % PAGESIZE == 0 && f.delpos < f.nextpos));
}

// The checksum of the root page as the control file names it (page 0 when it names none): the
// bytes the page file holds there below size (what a run may write beyond does not count), as
// many as it holds. 0, or -1 on a read error.
int rootsum(int dbf, const ctlbytes& ctl, int64_t size, uint32_t* sum)
{
    int64_t at = 0;
    if (ctl.whole) {
        fcb f;
        getfcb(ctl.b, f);
        if (f.rootpos >= 0 && f.rootpos % PAGESIZE == 0) at = f.rootpos;
    }
    std::vector<uint8_t> page(PAGESIZE);
    int32_t want =
        static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(PAGESIZE, size - at)));
    int32_t got = want == 0 ? 0 : platform::files().readat(dbf, at, page.data(), want);
    if (got < 0) return -1;
    sum32 c;
    c.add(page.data(), static_cast<size_t>(got));
    uint8_t n[4];
    put32(n, got);
    c.add(n, 4);
    *sum = c.value();
    return 0;
}

// What a side file holds.
struct sideinfo {
    enum kind { torn, foreign, uncommitted, committed } state = torn;
    const char* why = nullptr;  // foreign: why it is none of this kit's side files
    uint64_t nonce = 0;
    int64_t origsize = 0;
    ctlbytes ctl;
    uint32_t rootsum = 0;
    commitrec rec;
};

// Reads a side file: 0, or -1 on a read error. A whole header is torn only when the file is
// shorter than it; a commit record that does not check out makes the side file uncommitted.
int readside(int wal, sideinfo* s)
{
    FileSystem& fs = platform::files();
    *s = sideinfo{};
    int64_t size = fs.size(wal);
    if (size < 0) return -1;
    if (size < HEADBYTES) return 0;
    uint8_t head[HEADBYTES];
    if (fs.readat(wal, 0, head, HEADBYTES) != HEADBYTES) return -1;
    // A header of zeros never reached the disk (a side file made at once and cut off before
    // its flush): as a side file cut within its header.
    bool zeros = true;
    for (uint8_t b : head) zeros = zeros && b == 0;
    if (zeros) return 0;
    s->state = sideinfo::foreign;
    if (std::memcmp(head, HEADMAGIC, 5) != 0) {
        s->why = "not a side file";
        return 0;
    }
    if (std::memcmp(head, HEADMAGIC, 8) != 0) {
        s->why = "a side file of another format";
        return 0;
    }
    if (sumof(head, 48) != get32u(head + 48)) {
        s->why = "its header is damaged";
        return 0;
    }
    s->state = sideinfo::uncommitted;
    s->nonce = get64(head + 8);
    s->origsize = static_cast<int64_t>(get64(head + 16));
    std::memcpy(s->ctl.b, head + 24, FCBSIZE);
    s->ctl.whole = get32(head + 36) == 1;
    s->rootsum = get32u(head + 40);

    if (size < HEADBYTES + TRAILBYTES) return 0;
    uint8_t tr[TRAILBYTES];
    if (fs.readat(wal, size - TRAILBYTES, tr, TRAILBYTES) != TRAILBYTES) return -1;
    if (std::memcmp(tr, COMMITMAGIC, 8) != 0 || get64(tr + 8) != s->nonce ||
        sumof(tr, 36) != get32u(tr + 36))
        return 0;
    int64_t body = static_cast<int64_t>(get64(tr + 16)), len = static_cast<int64_t>(get64(tr + 24));
    if (body < HEADBYTES || len < FIXEDBYTES || body + len != size - TRAILBYTES) {
        s->state = sideinfo::foreign;
        s->why = "its commit record is damaged";
        return 0;
    }
    // The body's CRC: a body that did not reach the disk whole never counted.
    std::vector<uint8_t> buf(static_cast<size_t>(std::min<int64_t>(len, WINDOW)));
    sum32 c;
    for (int64_t at = 0; at < len;) {
        int32_t n = static_cast<int32_t>(std::min<int64_t>(len - at, WINDOW));
        if (fs.readat(wal, body + at, buf.data(), n) != n) return -1;
        c.add(buf.data(), static_cast<size_t>(n));
        at += n;
    }
    if (c.value() != get32u(tr + 32)) return 0;

    uint8_t fixed[FIXEDBYTES];
    if (fs.readat(wal, body + len - FIXEDBYTES, fixed, FIXEDBYTES) != FIXEDBYTES) return -1;
    int64_t n = get32(fixed);
    int64_t datalen = len - FIXEDBYTES - n * PIECEBYTES;
    s->state = sideinfo::foreign;
    s->why = "its commit record is damaged";
    if (n < 0 || datalen < 0) return 0;
    std::vector<uint8_t> table(static_cast<size_t>(n * PIECEBYTES));
    if (n > 0 && fs.readat(wal, body + datalen, table.data(), static_cast<int32_t>(table.size())) !=
                     static_cast<int32_t>(table.size()))
        return -1;
    commitrec& r = s->rec;
    r.newsize = static_cast<int64_t>(get64(fixed + 4));
    getfcb(fixed + 12, r.newfcb);
    r.nonce = s->nonce;
    r.bodysum = get32u(tr + 32);
    int64_t data = body;
    for (int64_t k = 0; k < n; k++) {
        piece p;
        p.off = get32(table.data() + PIECEBYTES * k);
        p.len = get32(table.data() + PIECEBYTES * k + 4);
        p.origsum = get32u(table.data() + PIECEBYTES * k + 8);
        p.dataoff = data;
        if (p.off < 0 || p.len < 1 || p.off / BLOCK != (p.off + p.len - 1) / BLOCK ||
            (k > 0 && p.off < r.pieces.back().off + r.pieces.back().len))
            return 0;
        data += p.len;
        r.pieces.push_back(p);
    }
    if (data != body + datalen) return 0;
    s->state = sideinfo::committed;
    s->why = nullptr;
    return 0;
}

// Reads the new bytes of pieces k, k+1, ... into a window of the side file's data: the
// number of pieces whose bytes the window holds from *from on, or -1 on a read error.
struct datawindow {
    std::vector<uint8_t> buf;
    int64_t start = 0, end = 0;  // the side file's bytes the buffer holds
    // The new bytes of p, reading the window that begins with them when they are not held.
    const uint8_t* bytes(int wal, const piece& p, int64_t limit)
    {
        if (p.dataoff < start || p.dataoff + p.len > end) {
            int32_t n = static_cast<int32_t>(std::min<int64_t>(WINDOW, limit - p.dataoff));
            if (n < p.len) n = p.len;
            buf.resize(static_cast<size_t>(n));
            if (platform::files().readat(wal, p.dataoff, buf.data(), n) != n) return nullptr;
            start = p.dataoff;
            end = p.dataoff + n;
        }
        return buf.data() + (p.dataoff - start);
    }
};
int64_t dataend(const commitrec& r)
{
    return r.pieces.empty() ? 0 : r.pieces.back().dataoff + r.pieces.back().len;
}

// Why a side file is not the one of the database as its files now are, or nullptr; sets
// -1 in *err on a read error.
const char* unbound(int dbf, int wal, const std::string& ctlname, const sideinfo& s, int* err)
{
    FileSystem& fs = platform::files();
    *err = 0;
    ctlbytes ctl;
    int64_t size = fs.size(dbf);
    if (readctl(ctlname, &ctl) != 0 || size < 0) {
        *err = -1;
        return nullptr;
    }
    const commitrec& r = s.rec;
    bool committed = s.state == sideinfo::committed;
    bool ctlnew = committed && ctl.is(r.newfcb);
    if (!ctl.same(s.ctl) && !ctlnew) return "the control file differs from the one it was made for";
    if (size < s.origsize && !(committed && size >= std::min(s.origsize, r.newsize)))
        return "the page file is shorter than it was made for";
    int placed = 0;
    if (committed) {
        datawindow w;
        std::vector<uint8_t> now(BLOCK);
        int64_t limit = dataend(r);
        for (const piece& p : r.pieces) {
            const uint8_t* nb = w.bytes(wal, p, limit);
            int32_t got = fs.readat(dbf, p.off, now.data(), p.len);
            if (!nb || got < 0) {
                *err = -1;
                return nullptr;
            }
            if (got == p.len && std::memcmp(now.data(), nb, static_cast<size_t>(p.len)) == 0)
                placed++;
            else if (p.off + p.len > s.origsize)
                continue;  // beyond the old end: no bytes of the database it replaces
            else if (got != p.len || sumof(now.data(), static_cast<size_t>(p.len)) != p.origsum)
                return "its pages differ from the database's";
        }
    }
    // Before a commit has begun to be put in place, the root page is as it was too.
    bool begun = placed > 0 || (ctlnew && !ctl.same(s.ctl));
    if (!begun) {
        uint32_t sum;
        if (rootsum(dbf, ctl, s.origsize, &sum) != 0) {
            *err = -1;
            return nullptr;
        }
        if (sum != s.rootsum) return "its root page differs from the database's";
    }
    return nullptr;
}

// Writes the control block into the control file and flushes it; with maycreate, a missing
// file is created (its name then made durable): 0, or -1 after savefcb's messages.
int writectl(const std::string& ctlname, const fcb& f, bool maycreate, trouble* t)
{
    FileSystem& fs = platform::files();
    int fd = fs.open(ctlname, openmode::readwrite);
    bool made = false;
    if (fd < 0 && maycreate && fs.lastfault() == platform::fault::missing) {
        fd = fs.create(ctlname);
        made = true;
    }
    if (fd < 0) {
        std::fprintf(stderr, "fatal error - .CTL file open failure: %s\n", ctlname.c_str());
        return failed(t, ctlname);
    }
    uint8_t bytes[FCBSIZE];
    putfcb(bytes, f);
    bool ok = fs.writeat(fd, 0, bytes, FCBSIZE) == FCBSIZE && fs.sync(fd) == 0;
    if (!ok) failed(t, ctlname);
    if (fs.close(fd) != 0 && ok) ok = failed(t, ctlname) == 0;
    if (ok && made && fs.syncdir(ctlname) != 0) ok = failed(t, ctlname) == 0;
    if (!ok) {
        std::fputs("write error - savefcb\n", stderr);
        return -1;
    }
    return 0;
}

// Removes the side file and makes its removal durable (S5 and S6, D3 and D4, T3 and T4).
int removeside(const std::string& walname, trouble* t)
{
    FileSystem& fs = platform::files();
    if (fs.removeexact(walname) != 0 || fs.syncdir(walname) != 0) return failed(t, walname);
    return 0;
}

// Cuts the page file to size when it is longer, and flushes it.
int cutto(int dbf, int64_t size, const std::string& dbfname, trouble* t)
{
    FileSystem& fs = platform::files();
    int64_t now = fs.size(dbf);
    if (now < 0) return failed(t, dbfname);
    if (now <= size) return 0;
    if (fs.truncate(dbf, size) != 0 || fs.sync(dbf) != 0) return failed(t, dbfname);
    return 0;
}

// S2 to S6: every piece written in full, the cut, the control file, the side file removed.
// A control file that was missing when the run began (newdb's) is created.
// The writer that made the record may give the new pages it still holds (inmemory: a page's
// bytes, or nullptr): the pieces of such a page go in one write from its first to its last,
// the bytes between them being those on the disk already.
int putinplace(int dbf, int wal, const commitrec& r, bool ctlwas, const std::string& dbfname,
               const std::string& ctlname, const std::string& walname, trouble* t,
               const std::function<const uint8_t*(int32_t pos)>& inmemory = nullptr)
{
    FileSystem& fs = platform::files();
    datawindow w;
    int64_t limit = dataend(r);
    std::vector<uint8_t> run;
    for (size_t k = 0; k < r.pieces.size();) {
        int32_t page = r.pieces[k].off / PAGESIZE * PAGESIZE;
        const uint8_t* mem = inmemory ? inmemory(page) : nullptr;
        if (mem) {
            size_t e = k + 1;
            while (e < r.pieces.size() && r.pieces[e].off < page + PAGESIZE) e++;
            int32_t from = r.pieces[k].off, to = r.pieces[e - 1].off + r.pieces[e - 1].len;
            int32_t n = to - from;
            if (fs.writeat(dbf, from, mem + (from - page), n) != n) return failed(t, dbfname);
            k = e;
            continue;
        }
        // Pieces that follow one another in the page file and in the side file go in one write.
        size_t e = k + 1;
        int64_t end = r.pieces[k].off + r.pieces[k].len;
        while (e < r.pieces.size() && r.pieces[e].off == end &&
               r.pieces[e].dataoff == r.pieces[e - 1].dataoff + r.pieces[e - 1].len &&
               end - r.pieces[k].off < WINDOW) {
            end += r.pieces[e].len;
            e++;
        }
        run.clear();
        for (size_t i = k; i < e; i++) {
            const uint8_t* b = w.bytes(wal, r.pieces[i], limit);
            if (!b) return failed(t, walname);
            run.insert(run.end(), b, b + r.pieces[i].len);
        }
        int32_t n = static_cast<int32_t>(run.size());
        if (fs.writeat(dbf, r.pieces[k].off, run.data(), n) != n) return failed(t, dbfname);
        k = e;
    }
    // The page file gets exactly the new size: cut, or grown over pages whose last blocks
    // were zeros and so no pieces.
    int64_t size = fs.size(dbf);
    if (size < 0) return failed(t, dbfname);
    if (size != r.newsize && fs.truncate(dbf, r.newsize) != 0) return failed(t, dbfname);
    if (fs.sync(dbf) != 0) return failed(t, dbfname);
    if (writectl(ctlname, r.newfcb, !ctlwas, t) != 0) return -1;
    if (t) t->placed = true;
    return removeside(walname, t);
}

// Settles what a side file left behind holds, with both locks held: S1 to S6, D1 to D4 or
// T1 to T4 by its state.
int settle(int dbf, int wal, const sideinfo& s, const std::string& dbfname,
           const std::string& ctlname, const std::string& walname, trouble* t)
{
    FileSystem& fs = platform::files();
    switch (s.state) {
    case sideinfo::committed:
        if (fs.sync(wal) != 0 || fs.syncdir(walname) != 0) return failed(t, walname);
        return putinplace(dbf, wal, s.rec, s.ctl.whole, dbfname, ctlname, walname, t);
    case sideinfo::uncommitted:
        if (cutto(dbf, s.origsize, dbfname, t) != 0) return -1;
        if (t) t->placed = true;
        return removeside(walname, t);
    case sideinfo::torn: {
        ctlbytes ctl;
        if (readctl(ctlname, &ctl) != 0) return failed(t, ctlname);
        fcb f;
        getfcb(ctl.b, f);
        if (ctl.whole && soundfcb(f) && cutto(dbf, f.nextpos, dbfname, t) != 0) return -1;
        if (t) t->placed = true;
        return removeside(walname, t);
    }
    case sideinfo::foreign: break;
    }
    return -1;
}

// Sets a lock whose result the caller need not know: a release, or a lock held shared turned
// back from exclusive (that cannot conflict).
void setlock(int fd, int64_t off, lockmode mode) { (void)platform::files().lock(fd, off, mode, 0); }
void closefile(int fd)
{
    if (fd >= 0) (void)platform::files().close(fd);  // only read, or flushed before
}

// Makes the handle's page file writable, keeping its read lock (and the write byte held
// shared when probing): 0, or -1 when the file may not be written (lastfault says why).
int writable(dbhandle* h, bool probing)
{
    if (h->wal.rw) return 0;
    FileSystem& fs = platform::files();
    int fd = fs.reopen(h->fd, openmode::readwrite);
    if (fd < 0) return -1;
    // The new handle takes the locks before the old one lets them go, so that they are never
    // free: no one can settle or cut the page file, or begin to write, under the session.
    if (fs.lock(fd, LOCKREAD, lockmode::shared, LOCKWAITMS) != 0 ||
        (probing && fs.lock(fd, LOCKWRITE, lockmode::shared, LOCKWAITMS) != 0)) {
        closefile(fd);
        return -1;
    }
    closefile(h->fd);
    h->fd = fd;
    h->wal.rw = true;
    return 0;
}

void refusal(const char* what, const std::string& file, platform::fault cause)
{
    std::fprintf(stderr, "%s - %s: %s\n", what, file.c_str(), platform::faulttext(cause));
}

// The header of a side file for the database as its files now are (B1, E2).
// The control block it names is the committed one when given (the session's), else the
// control file's bytes as they are (newdb's, whatever they hold).
int makeheader(int dbf, const std::string& ctlname, const fcb* committed, int64_t origsize,
               uint64_t nonce, uint8_t head[HEADBYTES], ctlbytes* found = nullptr)
{
    ctlbytes ctl;
    uint32_t sum = 0;
    if (committed) {
        ctl.whole = true;
        putfcb(ctl.b, *committed);
    } else if (readctl(ctlname, &ctl) != 0) {
        return -1;
    }
    if (rootsum(dbf, ctl, origsize, &sum) != 0) return -1;
    std::memset(head, 0, HEADBYTES);
    std::memcpy(head, HEADMAGIC, 8);
    put64(head + 8, nonce);
    put64(head + 16, static_cast<uint64_t>(origsize));
    std::memcpy(head + 24, ctl.b, FCBSIZE);
    put32(head + 36, ctl.whole ? 1 : 0);
    put32u(head + 40, sum);
    put32u(head + 48, sumof(head, 48));
    if (found) *found = ctl;
    return 0;
}

// A number that no other side file has: drawn from a generator seeded once per program.
uint64_t newnonce()
{
    static std::mt19937_64 gen = [] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }();
    return gen();
}

// The first byte from b on below e in which two pages differ, or e; the last below e from
// first on (first itself differs), eight bytes a step.
int firstdiff(const uint8_t* x, const uint8_t* y, int b, int e)
{
    int i = b;
    for (; i + 8 <= e; i += 8) {
        uint64_t u, v;
        std::memcpy(&u, x + i, 8);
        std::memcpy(&v, y + i, 8);
        if (u != v) break;
    }
    while (i < e && x[i] == y[i]) i++;
    return i;
}
int lastdiff(const uint8_t* x, const uint8_t* y, int first, int e)
{
    int i = e;
    for (; i - 8 >= first; i -= 8) {
        uint64_t u, v;
        std::memcpy(&u, x + i - 8, 8);
        std::memcpy(&v, y + i - 8, 8);
        if (u != v) break;
    }
    while (i - 1 > first && x[i - 1] == y[i - 1]) i--;
    return i - 1;
}

// Builds and appends a commit record (C3) at offset at of the side file: the pieces of the
// pages given (each its position and new bytes through get), the new size and control block.
// The pieces are compared with the page file as it is; bytes of a page beyond origsize are
// written in place instead (*inplace set). 0, or -1 with the trouble.
struct recordmaker {
    int dbf, wal;
    int64_t origsize, at;
    const std::string &dbfname, &walname;
    trouble* t;
    commitrec rec = {};
    std::vector<uint8_t> table = {}, data = {};
    sum32 sum = {};
    int64_t written = 0;  // bytes of the body written so far
    bool inplace = false;
    // Bytes of pages beyond the old end go into the record too (whole 4 KB blocks, those of
    // zeros left out) instead of in place.
    bool newinrecord = false;

    int flush()
    {
        if (data.empty()) return 0;
        int32_t n = static_cast<int32_t>(data.size());
        if (platform::files().writeat(wal, at + written, data.data(), n) != n)
            return failed(t, walname);
        sum.add(data.data(), data.size());
        written += n;
        data.clear();
        return 0;
    }
    // Adds the changes of one page.
    int add(int32_t pos, const uint8_t* page)
    {
        FileSystem& fs = platform::files();
        int64_t n = std::min<int64_t>(PAGESIZE, origsize - pos);
        if (n < PAGESIZE && newinrecord) {
            for (int b = static_cast<int>(std::max<int64_t>(n, 0)) / BLOCK * BLOCK; b < PAGESIZE;
                 b += BLOCK) {
                int from = std::max(b, static_cast<int>(std::max<int64_t>(n, 0)));
                bool zeros = true;
                for (int i = from; i < b + BLOCK && zeros; i++) zeros = page[i] == 0;
                if (!zeros && addpiece(pos + from, page + from, b + BLOCK - from, 0) != 0)
                    return -1;
            }
        } else if (n < PAGESIZE) {
            int32_t rest = static_cast<int32_t>(PAGESIZE - std::max<int64_t>(n, 0));
            int64_t from = pos + (PAGESIZE - rest);
            if (fs.writeat(dbf, from, page + (PAGESIZE - rest), rest) != rest)
                return failed(t, dbfname);
            inplace = true;
        }
        if (n <= 0) return 0;
        int32_t got;
        const uint8_t* old = oldpage(pos, static_cast<int32_t>(n), &got);
        if (!old) return -1;
        // In each 4 KB block, the range from its first changed byte to its last (bytes the
        // page file does not have differ all).
        for (int b = 0; b < n; b += BLOCK) {
            int e = static_cast<int>(std::min<int64_t>(n, b + BLOCK));
            int first = firstdiff(old, page, b, std::min(e, got));
            if (first == e) continue;
            int last = e > got ? e - 1 : lastdiff(old, page, first, e);
            int32_t oldlen = std::max(0, std::min(last + 1, got) - first);
            sum32 oc;
            oc.add(old + first, static_cast<size_t>(oldlen));
            uint32_t origsum = oldlen == last - first + 1 ? oc.value() : ~oc.value();
            if (addpiece(pos + first, page + first, last - first + 1, origsum) != 0) return -1;
        }
        return 0;
    }
    // The pages to come, in the order of the page file: their old bytes are read in runs of
    // pages that follow one another.
    const std::vector<int32_t>* ahead = nullptr;
    size_t next = 0;
    std::vector<uint8_t> run = {};
    int64_t runstart = 0, runlen = 0;  // the bytes of the page file run holds (runlen read)
    // The old bytes of the page at pos (n of them wanted): *got of them there are.
    const uint8_t* oldpage(int32_t pos, int32_t n, int32_t* got)
    {
        if (pos < runstart || pos + n > runstart + static_cast<int64_t>(run.size())) {
            // A run of pages from pos on, as far as the pages to come follow one another.
            int64_t end = pos + n;
            if (ahead) {
                while (next < ahead->size() && (*ahead)[next] < pos) next++;
                size_t k = next;
                while (k + 1 < ahead->size() && (*ahead)[k + 1] == (*ahead)[k] + PAGESIZE &&
                       (*ahead)[k + 1] + PAGESIZE <= origsize && end - pos < WINDOW) {
                    k++;
                    end = (*ahead)[k] + PAGESIZE;
                }
            }
            run.resize(static_cast<size_t>(end - pos));
            int32_t r =
                platform::files().readat(dbf, pos, run.data(), static_cast<int32_t>(run.size()));
            if (r < 0) {
                failed(t, dbfname);
                return nullptr;
            }
            runstart = pos;
            runlen = r;
        }
        int64_t have = runlen - (pos - runstart);
        *got = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(n, have)));
        return run.data() + (pos - runstart);
    }
    // One piece: its place, its new bytes and the checksum of the bytes it replaces.
    int addpiece(int32_t off, const uint8_t* bytes, int32_t len, uint32_t origsum)
    {
        piece p;
        p.off = off;
        p.len = len;
        p.origsum = origsum;
        p.dataoff = at + written + static_cast<int64_t>(data.size());
        rec.pieces.push_back(p);
        uint8_t e12[PIECEBYTES];
        put32(e12, p.off);
        put32(e12 + 4, p.len);
        put32u(e12 + 8, p.origsum);
        table.insert(table.end(), e12, e12 + PIECEBYTES);
        data.insert(data.end(), bytes, bytes + len);
        if (data.size() >= static_cast<size_t>(WINDOW) && flush() != 0) return -1;
        return 0;
    }
    // The table, the fixed fields and the trailer (C3): the record is complete, not flushed.
    int finish(int64_t newsize, const fcb& newfcb, uint64_t nonce)
    {
        if (flush() != 0) return -1;
        data = table;
        uint8_t fixed[FIXEDBYTES];
        put32(fixed, static_cast<int32_t>(rec.pieces.size()));
        put64(fixed + 4, static_cast<uint64_t>(newsize));
        putfcb(fixed + 12, newfcb);
        data.insert(data.end(), fixed, fixed + FIXEDBYTES);
        if (flush() != 0) return -1;
        uint8_t tr[TRAILBYTES];
        std::memcpy(tr, COMMITMAGIC, 8);
        put64(tr + 8, nonce);
        put64(tr + 16, static_cast<uint64_t>(at));
        put64(tr + 24, static_cast<uint64_t>(written));
        put32u(tr + 32, sum.value());
        put32u(tr + 36, sumof(tr, 36));
        if (platform::files().writeat(wal, at + written, tr, TRAILBYTES) != TRAILBYTES)
            return failed(t, walname);
        rec.newsize = newsize;
        rec.newfcb = newfcb;
        rec.nonce = nonce;
        rec.bodysum = sum.value();
        return 0;
    }
};

// Looks at a side file that is there, with the write byte held (no writer can begin): what it
// holds, checked against the database's files (a state foreign without a reason: it is gone). 0, or
// -1 after a message naming it and why.
int examine(int dbf, const std::string& ctlname, const std::string& walname, sideinfo* s)
{
    FileSystem& fs = platform::files();
    platform::filekind k = fs.kind(walname);
    if (k == platform::filekind::none) {
        s->state = sideinfo::foreign;
        s->why = nullptr;  // gone meanwhile: look again
        return 0;
    }
    if (k != platform::filekind::regular) {
        refusal("side file cannot be used, nothing changed", walname,
                k == platform::filekind::link        ? platform::fault::link
                : k == platform::filekind::directory ? platform::fault::directory
                : k == platform::filekind::other && fs.lastfault() != platform::fault::none
                    ? fs.lastfault()
                    : platform::fault::notregular);
        return -1;
    }
    int wal = fs.openexact(walname, openmode::read);
    if (wal < 0) {
        if (fs.lastfault() == platform::fault::missing) {
            s->state = sideinfo::foreign;
            s->why = nullptr;
            return 0;
        }
        refusal("side file cannot be read, nothing changed", walname, fs.lastfault());
        return -1;
    }
    int err = 0;
    const char* why = nullptr;
    if (readside(wal, s) != 0) {
        err = -1;
    } else if (s->state == sideinfo::foreign) {
        why = s->why;
    } else if (s->state != sideinfo::torn) {
        why = unbound(dbf, wal, ctlname, *s, &err);
    }
    platform::fault cause = fs.lastfault();
    closefile(wal);
    if (err != 0) {
        refusal("side file cannot be read, nothing changed", walname, cause);
        return -1;
    }
    if (why) {
        std::fprintf(stderr, "side file not of this database, left as it is - %s: %s\n",
                     walname.c_str(), why);
        return -1;
    }
    return 0;
}

// Opens the committed side file for the session to read through (pfread lays its pieces over
// the page file).
int readthrough(dbhandle* h, const sideinfo& s)
{
    journal& j = h->wal;
    j.throughfd = platform::files().openexact(j.path, openmode::read);
    if (j.throughfd < 0) return -1;
    j.through = true;
    j.seen = s.rec;
    j.overlay.clear();
    for (size_t k = 0; k < j.seen.pieces.size(); k++)
        j.overlay[j.seen.pieces[k].off / PAGESIZE * PAGESIZE].push_back(static_cast<int32_t>(k));
    return 0;
}

void dropthrough(journal& j)
{
    closefile(j.throughfd);
    j.throughfd = -1;
    j.through = false;
    j.overlay.clear();
}

// Settles the side file there with both locks taken here: 0 when it is gone; 2 when the
// database is settled but the side file could not be removed (said on standard error); 1 when
// the locks could not be had in time (nothing done); -1 after a message.
int settlehere(dbhandle* h, const sideinfo& s, int waitms)
{
    FileSystem& fs = platform::files();
    journal& j = h->wal;
    if (fs.lock(h->fd, LOCKWRITE, lockmode::exclusive, waitms) != 0) return 1;
    if (fs.lock(h->fd, LOCKREAD, lockmode::exclusive, waitms) != 0) return 1;
    int wal = fs.openexact(j.path, openmode::readwrite);
    trouble t;
    int r =
        wal < 0 ? failed(&t, j.path) : settle(h->fd, wal, s, h->dbfname, h->ctlname, j.path, &t);
    closefile(wal);
    setlock(h->fd, LOCKREAD, lockmode::shared);
    if (r != 0 && t.placed) {
        // The database is as the side file says; the next program tries the removal again.
        refusal("side file cannot be removed", t.file, t.cause);
        return 2;
    }
    if (r != 0) {
        refusal("recovery failed", t.file, t.cause);
        return -1;
    }
    return 0;
}

// The page file as committed, without any side file: its bytes below the session's basesize,
// laid over with the pieces of a committed side file the session reads through.
int32_t baseread(dbhandle* h, int64_t pos, void* buf, int32_t n)
{
    FileSystem& fs = platform::files();
    const journal& j = h->wal;
    int32_t got = fs.readat(h->fd, pos, buf, n);
    if (!j.through || got < 0) return got;
    // The committed run may reach beyond the page file's end: zeros but for its pieces.
    int32_t want =
        static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(n, j.seen.newsize - pos)));
    if (got < want)
        std::memset(static_cast<uint8_t*>(buf) + got, 0, static_cast<size_t>(want - got));
    got = std::max(got, want);
    auto it = j.overlay.find(static_cast<int32_t>(pos - pos % PAGESIZE));
    if (it == j.overlay.end()) return got;
    for (int32_t k : it->second) {
        const piece& p = j.seen.pieces[static_cast<size_t>(k)];
        int64_t from = std::max<int64_t>(p.off, pos),
                to = std::min<int64_t>(p.off + p.len, pos + got);
        if (from >= to) continue;
        int32_t len = static_cast<int32_t>(to - from);
        if (fs.readat(j.throughfd, p.dataoff + (from - p.off),
                      static_cast<uint8_t*>(buf) + (from - pos), len) != len)
            return -1;
    }
    return got;
}

}  // namespace

int savefcb(const std::string& ctlname, const fcb& f)
{
    return writectl(ctlname, f, false, nullptr);
}

std::string walpath(const std::string& dbfname)
{
    std::string path = platform::files().found(dbfname);
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
    return path + ".WAL";
}

int walopen(dbhandle* h, fcb* through, bool* isthrough)
{
    FileSystem& fs = platform::files();
    journal& j = h->wal;
    *isthrough = false;
    for (int round = 0; round < 4; round++) {
        if (fs.lock(h->fd, LOCKREAD, lockmode::shared, LOCKWAITMS) != 0) break;
        int64_t size = fs.size(h->fd);
        if (size < 0) {
            refusal("Database open failure", h->dbfname, fs.lastfault());
            return -1;
        }
        if (fs.kind(j.path) == platform::filekind::none) {
            j.basesize = size;
            return 0;
        }
        if (fs.lock(h->fd, LOCKWRITE, lockmode::shared, 0) != 0) {
            // A writer is at work: the page file up to the size in its header is the database
            // as committed (a header not yet whole: nothing was written beyond it yet).
            int wal = fs.openexact(j.path, openmode::read);
            sideinfo s;
            if (wal >= 0 && readside(wal, &s) != 0) {
                closefile(wal);
                refusal("side file cannot be read, nothing changed", j.path, fs.lastfault());
                return -1;
            }
            closefile(wal);
            bool head = s.state == sideinfo::uncommitted || s.state == sideinfo::committed;
            j.basesize = head ? std::min(size, s.origsize) : size;
            return 0;
        }
        // No writer can begin while the write byte is held shared.
        sideinfo s;
        if (examine(h->fd, h->ctlname, h->wal.path, &s) != 0) {
            setlock(h->fd, LOCKWRITE, lockmode::none);
            return -1;
        }
        if (s.state == sideinfo::foreign) {  // gone meanwhile
            setlock(h->fd, LOCKWRITE, lockmode::none);
            continue;
        }
        // The first program that may write the files and gets both locks at once settles it.
        if (writable(h, true) == 0) {
            int r = settlehere(h, s, 0);
            setlock(h->fd, LOCKWRITE, lockmode::none);
            if (r < 0) return -1;
            if (r == 0) continue;
            if (r == 2) {
                j.basesize = fs.size(h->fd);
                return 0;
            }
        }
        setlock(h->fd, LOCKWRITE, lockmode::none);
        switch (s.state) {
        case sideinfo::committed:
            if (readthrough(h, s) != 0) {
                if (fs.lastfault() == platform::fault::missing) continue;
                refusal("side file cannot be read, nothing changed", j.path, fs.lastfault());
                return -1;
            }
            j.basesize = s.rec.newsize;
            *through = s.rec.newfcb;
            *isthrough = true;
            return 0;
        case sideinfo::uncommitted: j.basesize = std::min(size, s.origsize); return 0;
        default: {
            ctlbytes ctl;
            fcb f;
            (void)readctl(h->ctlname, &ctl);  // loadfcb reads it again and says what is wrong
            getfcb(ctl.b, f);
            j.basesize = ctl.whole && soundfcb(f) ? std::min<int64_t>(size, f.nextpos) : size;
            return 0;
        }
        }
    }
    std::fprintf(stderr, "database locked by another program - %s\n", h->dbfname.c_str());
    return -1;
}

namespace {

[[noreturn]] void refuse(dbhandle* h, const char* what, const std::string& file,
                         platform::fault cause)
{
    if (cause == platform::fault::none)
        std::fprintf(stderr, "%s - %s\n", what, file.c_str());
    else
        refusal(what, file, cause);
    dropdb(h);
    platform::progexit(1);
}

// Makes the session the database's writer: write access, the write lock, and a side file
// left there seen to (B0). The program ends, changing nothing, when it cannot be.
void walwriter(dbhandle* h)
{
    journal& j = h->wal;
    if (j.writer) return;
    FileSystem& fs = platform::files();
    if (writable(h, false) != 0)
        refuse(h, "database cannot be written, nothing changed", h->dbfname, fs.lastfault());
    if (fs.lock(h->fd, LOCKWRITE, lockmode::exclusive, LOCKWAITMS) != 0)
        refuse(h, "database being changed by another program, nothing changed", h->dbfname,
               platform::fault::none);
    // What lies there now, against what the session saw at open.
    if (fs.kind(j.path) != platform::filekind::none) {
        sideinfo s;
        if (examine(h->fd, h->ctlname, h->wal.path, &s) != 0) {
            dropdb(h);
            platform::progexit(1);
        }
        bool seen = s.state == sideinfo::committed && j.through && s.rec.nonce == j.seen.nonce &&
                    s.rec.bodysum == j.seen.bodysum;
        if (s.state == sideinfo::committed && !seen)
            refuse(h, "database changed by another program since it was opened, nothing changed",
                   h->dbfname, platform::fault::none);
        if (seen) {
            // The run the session reads through is put in place first: the page file then
            // holds what the session has seen.
            int r = settlehere(h, s, LOCKWAITMS);
            if (r > 0)
                refuse(h, "database in use by another program, nothing changed", h->dbfname,
                       platform::fault::none);
            if (r < 0) {
                dropdb(h);
                platform::progexit(1);
            }
            j.basesize = j.seen.newsize;
            j.basefcb = j.seen.newfcb;
            dropthrough(j);
        }
        // An uncommitted side file or one cut in its header was left by a writer that died:
        // the side file of this session takes its place, and the page file up to the size
        // the session opened with is the database as committed.
    } else if (j.through) {
        j.basesize = j.seen.newsize;
        j.basefcb = j.seen.newfcb;
        dropthrough(j);
    }
    j.origsize = j.basesize;
    j.logicalsize = std::max(j.logicalsize, j.origsize);
    j.nonce = newnonce();
    j.writer = true;
}

// Creates the side file with its header (B1); with durable, flushes its directory (B2), as
// must be done before anything is written to the page file.
void walcreate(dbhandle* h, bool durable)
{
    journal& j = h->wal;
    FileSystem& fs = platform::files();
    uint8_t head[HEADBYTES];
    bool ok = makeheader(h->fd, h->ctlname, &j.basefcb, j.origsize, j.nonce, head) == 0;
    if (ok) j.fd = fs.createexact(j.path);
    ok = ok && j.fd >= 0 && fs.writeat(j.fd, 0, head, HEADBYTES) == HEADBYTES;
    ok = ok && (!durable || fs.syncdir(j.path) == 0);
    if (!ok) {
        platform::fault cause = fs.lastfault();
        if (j.fd >= 0) {
            closefile(j.fd);
            j.fd = -1;
            (void)fs.removeexact(j.path);  // what is left is settled at the next open
        }
        refuse(h, "side file cannot be made, nothing changed", j.path, cause);
    }
}

// Writes a page's bytes out of memory: beyond the old end in place, else to its slot.
int32_t writeout(dbhandle* h, int64_t pos, const void* buf, int32_t n)
{
    walbegin(h);
    FileSystem& fs = platform::files();
    journal& j = h->wal;
    int64_t page = pos - pos % PAGESIZE;
    int32_t r;
    if (page >= j.origsize) {
        // Beyond the old end of the file lies nothing of the database as committed; what the
        // session writes there only the session cuts again.
        r = fs.writeat(h->fd, pos, buf, n);
        if (r == n) j.inplace = true;
    } else {
        auto it = j.slots.find(static_cast<int32_t>(page));
        if (it != j.slots.end()) {
            r = fs.writeat(j.fd, slotoffset(it->second) + (pos - page), buf, n);
        } else {
            // The page's first write in this session: the slot gets the whole page.
            std::vector<uint8_t> whole(PAGESIZE, 0);
            if (n < PAGESIZE && baseread(h, page, whole.data(), PAGESIZE) < 0) return -1;
            std::memcpy(whole.data() + (pos - page), buf, static_cast<size_t>(n));
            int32_t slot = static_cast<int32_t>(j.order.size());
            if (fs.writeat(j.fd, slotoffset(slot), whole.data(), PAGESIZE) != PAGESIZE) return -1;
            j.slots[static_cast<int32_t>(page)] = slot;
            j.order.push_back(static_cast<int32_t>(page));
            r = n;
        }
    }
    if (r == n && pos + n > j.logicalsize) j.logicalsize = pos + n;
    return r;
}

pagebuf* sparebuf(journal& j)
{
    if (j.spare.empty()) return new (std::nothrow) pagebuf;  // its bytes are written before use
    pagebuf* b = j.spare.back();
    j.spare.pop_back();
    return b;
}

// Holds buffer b as the page at pos, in place of an older copy; past holdmax pages the oldest
// is written out. 0, or -1 when that write failed.
int hold(dbhandle* h, int32_t pos, pagebuf* b)
{
    journal& j = h->wal;
    b->held = false;
    j.holding = true;
    dropclean(h, pos);
    auto [it, fresh] = j.held.try_emplace(pos, journal::heldpage{b, ++j.clock});
    if (!fresh) {
        j.spare.push_back(it->second.buf);
        it->second = {b, j.clock};
    }
    j.ages.emplace_back(j.clock, pos);
    if (pos + PAGESIZE > j.logicalsize) j.logicalsize = pos + PAGESIZE;
    while (j.held.size() > j.holdmax) {
        auto [age, at] = j.ages[j.agehead++];
        auto old = j.held.find(at);
        if (old == j.held.end() || old->second.age != age) continue;  // held again since
        pagebuf* out = old->second.buf;
        j.held.erase(old);
        // A spare already while it is written: a write that ends the program frees it too.
        j.spare.push_back(out);
        if (writeout(h, at, out->page, PAGESIZE) != PAGESIZE) return -1;
    }
    // The stale entries go once they are most of the list.
    if (j.agehead > 4096 && j.agehead * 2 > j.ages.size()) {
        j.ages.erase(j.ages.begin(), j.ages.begin() + static_cast<std::ptrdiff_t>(j.agehead));
        j.agehead = 0;
    }
    return 0;
}

void freeheld(journal& j)
{
    for (auto& [pos, hp] : j.held) delete hp.buf;
    for (pagebuf* b : j.spare) delete b;
    j.held.clear();
    j.ages.clear();
    j.agehead = 0;
    j.spare.clear();
}

}  // namespace

size_t holdpages()
{
    const char* v = platform::getenv("PC98_HOLDMB");
    long mb = v ? std::strtol(v, nullptr, 10) : 52;
    if (mb < 0) mb = 0;
    if (mb > 16384) mb = 16384;
    return static_cast<size_t>(mb) * 1024 * 1024 / BUFFERCOST;
}

void walbegin(dbhandle* h)
{
    if (walactive(h->wal)) return;
    walwriter(h);
    walcreate(h, true);
}

int walhold(dbhandle* h, int slot)
{
    journal& j = h->wal;
    pagebuf* b = h->cache[slot];
    pagebuf* give = j.holdmax > 0 ? sparebuf(j) : nullptr;
    if (!give) {
        // Nothing to hold it in: the page goes out now.
        if (pfwrite(h, b->fpos, b->page, PAGESIZE) != PAGESIZE) return -1;
        b->change = UNCHANGED;
        return 0;
    }
    // A page beyond the end of the database as it opened that leaves the cache for the first
    // time goes in place, not held: a load in key order never comes back to it, and memory
    // costs as much as writing it. One that comes back is held from its next leaving on.
    dropclean(h, b->fpos);
    size_t k = static_cast<size_t>(b->fpos / PAGESIZE);
    if (b->fpos >= j.basesize && !b->held && (k >= j.outonce.size() || !j.outonce[k])) {
        if (k >= j.outonce.size()) j.outonce.resize(k + 1 + j.outonce.size() / 2);
        j.outonce[k] = true;
        j.spare.push_back(give);
        if (writeout(h, b->fpos, b->page, PAGESIZE) != PAGESIZE) return -1;
        b->change = UNCHANGED;
        return 0;
    }
    give->change = FREEBUF;
    give->fpos = -1;
    give->held = false;
    h->cache[slot] = give;
    b->change = UNCHANGED;
    return hold(h, b->fpos, b);
}

bool waltake(dbhandle* h, int32_t pos, int slot)
{
    journal& j = h->wal;
    if (j.held.empty()) return false;
    auto it = j.held.find(pos);
    if (it == j.held.end()) return false;
    pagebuf* b = it->second.buf;
    if (j.copying) {
        // A copy: the page held stays as it is, as a page written out stays.
        pagebuf* to = h->cache[slot];
        std::memcpy(to->page, b->page, PAGESIZE);
        to->fpos = pos;
        to->change = UNCHANGED;
        to->held = false;
        return true;
    }
    j.held.erase(it);
    j.spare.push_back(h->cache[slot]);
    b->fpos = pos;
    b->change = UNCHANGED;
    b->held = true;
    h->cache[slot] = b;
    return true;
}

void walcopying(dbhandle* h)
{
    journal& j = h->wal;
    if (j.copying) return;
    j.copying = true;
    // The buffers taken back whole and not changed since become copies again.
    for (int s = 0; s < h->nused; s++) {
        pagebuf* b = h->cache[s];
        if (!b->held || b->change == CHANGED) continue;
        pagebuf* copy = sparebuf(j);
        if (!copy) {
            if (walhold(h, s) != 0) abortdb(h);  // nothing to copy into: it is held again
            continue;
        }
        std::memcpy(copy->page, b->page, PAGESIZE);
        copy->fpos = b->fpos;
        b->held = false;
        if (hold(h, b->fpos, copy) != 0) abortdb(h);
    }
}

int32_t pfread(dbhandle* h, int64_t pos, void* buf, int32_t n)
{
    const journal& j = h->wal;
    if (pos >= 0 && (j.holding || walactive(j))) {
        int32_t page = static_cast<int32_t>(pos - pos % PAGESIZE);
        // (A held page taken back into the cache is there alone, as a changed page is: every
        // caller looks in the cache first.)
        auto held = j.held.find(page);
        if (held != j.held.end()) {
            std::memcpy(buf, held->second.buf->page + (pos - page), static_cast<size_t>(n));
            return n;
        }
        auto it = j.slots.find(page);
        if (it != j.slots.end()) {
            // A page that reached past the end of the file reads no further than the file goes.
            int64_t left = j.logicalsize - pos;
            if (left <= 0) return 0;
            if (n > left) n = static_cast<int32_t>(left);
            return platform::files().readat(j.fd, slotoffset(it->second) + (pos - page), buf, n);
        }
    }
    return baseread(h, pos, buf, n);
}

int32_t pfwrite(dbhandle* h, int64_t pos, const void* buf, int32_t n)
{
    if (pos < 0 || n < 0) return -1;
    journal& j = h->wal;
    int32_t page = static_cast<int32_t>(pos - pos % PAGESIZE);
    dropclean(h, page);
    if (j.holdmax == 0) return writeout(h, pos, buf, n);
    // The page as the session has it, held from now on with the bytes written; one beyond the
    // end of the database as it opened and not held is written in place, where it went.
    auto it = j.held.find(page);
    pagebuf* b;
    if (it != j.held.end()) {
        b = it->second.buf;
    } else if (page >= j.basesize) {
        return writeout(h, pos, buf, n);
    } else {
        b = sparebuf(j);
        if (!b) return writeout(h, pos, buf, n);
        int32_t got = n == PAGESIZE ? 0 : pfread(h, page, b->page, PAGESIZE);
        if (got < 0) {
            j.spare.push_back(b);
            return -1;
        }
        std::memset(b->page + got, 0, static_cast<size_t>(PAGESIZE - got));
        b->fpos = page;
        b->change = UNCHANGED;
        if (hold(h, page, b) != 0) return -1;
    }
    std::memcpy(b->page + (pos - page), buf, static_cast<size_t>(n));
    return n;
}

int walcommit(dbhandle* h)
{
    walwriter(h);
    FileSystem& fs = platform::files();
    journal& j = h->wal;
    trouble t;
    // The pages beyond the old end go into the commit record when the side file is still to
    // be made and they are few: the side file then is made, filled and flushed at once.
    size_t newpages = 0;
    for (const auto& [pos, hp] : j.held) newpages += pos >= j.origsize;
    bool atonce = !walactive(j) && newpages * PAGESIZE <= NEWINRECORD;
    if (!atonce) walbegin(h);
    if (atonce) walcreate(h, false);
    // C2 and C3: the pieces of the pages held and in slots, in the order of the page file.
    std::vector<int32_t> pages;
    for (const auto& [pos, hp] : j.held) pages.push_back(pos);
    for (int32_t pos : j.order)
        if (!j.held.count(pos)) pages.push_back(pos);
    std::sort(pages.begin(), pages.end());
    int64_t at = atonce ? HEADBYTES : slotoffset(static_cast<int32_t>(j.order.size()));
    recordmaker m{h->fd, j.fd, j.origsize, at, h->dbfname, j.path, &t};
    m.inplace = j.inplace;
    m.newinrecord = atonce;
    m.ahead = &pages;
    std::vector<uint8_t> slotpage(PAGESIZE);
    bool ok = true;
    for (int32_t pos : pages) {
        const uint8_t* page;
        auto held = j.held.find(pos);
        if (held != j.held.end()) {
            page = held->second.buf->page;
        } else {
            int32_t got = fs.readat(j.fd, slotoffset(j.slots[pos]), slotpage.data(), PAGESIZE);
            if (got < 0) {
                ok = failed(&t, j.path) == 0;
                break;
            }
            std::fill(slotpage.begin() + got, slotpage.end(), 0);
            page = slotpage.data();
        }
        if (m.add(pos, page) != 0) {
            ok = false;
            break;
        }
    }
    ok = ok && (!m.inplace || fs.sync(h->fd) == 0 || failed(&t, h->dbfname) == 0);
    ok = ok && m.finish(j.logicalsize, h->fcb, j.nonce) == 0;
    // C4: from the end of this flush on, the run counts (a side file made at once: from the
    // end of its directory's flush).
    ok = ok && (fs.sync(j.fd) == 0 || failed(&t, j.path) == 0);
    ok = ok && (!atonce || fs.syncdir(j.path) == 0 || failed(&t, j.path) == 0);
    if (!ok) {
        refusal("commit failed, nothing changed", t.file.empty() ? h->dbfname : t.file, t.cause);
        waldiscard(h);
        return -1;
    }
    // C5: readers of the database keep the run waiting in its side file.
    if (fs.lock(h->fd, LOCKREAD, lockmode::exclusive, 0) != 0) {
        freeheld(j);
        closefile(j.fd);
        j.fd = -1;
        return 0;
    }
    int r = putinplace(h->fd, j.fd, m.rec, true, h->dbfname, h->ctlname, j.path, &t,
                       [&j](int32_t pos) -> const uint8_t* {
                           auto it = j.held.find(pos);
                           return it == j.held.end() ? nullptr : it->second.buf->page;
                       });
    freeheld(j);
    closefile(j.fd);
    j.fd = -1;
    setlock(h->fd, LOCKREAD, lockmode::shared);
    if (r != 0) {
        // The run counts; the next program that opens the database puts it in place.
        refusal("changes committed, to be put in place at the next open", t.file, t.cause);
        return -1;
    }
    return 0;
}

void waldiscard(dbhandle* h)
{
    journal& j = h->wal;
    freeheld(j);
    if (!walactive(j)) return;
    closefile(j.fd);
    j.fd = -1;
    // D1 to D4; a page file that cannot be cut back keeps the side file for the next open.
    if (cutto(h->fd, j.origsize, h->dbfname, nullptr) == 0) (void)removeside(j.path, nullptr);
    j.slots.clear();
    j.order.clear();
}

void walclose(dbhandle* h)
{
    freeheld(h->wal);
    dropthrough(h->wal);
}

int walempty(int dbf, const std::string& dbfname, const std::string& ctlname,
             const std::string& walname, const uint8_t* page)
{
    FileSystem& fs = platform::files();
    trouble t;
    // E1: what an earlier run left is settled first, so that the old database is whole.
    sideinfo s;
    if (fs.kind(walname) != platform::filekind::none) {
        if (examine(dbf, ctlname, walname, &s) != 0) return -1;
        bool gone = s.state == sideinfo::foreign;  // removed meanwhile: nothing to settle
        int wal = gone ? -1 : fs.openexact(walname, openmode::readwrite);
        int r = gone      ? 0
                : wal < 0 ? failed(&t, walname)
                          : settle(dbf, wal, s, dbfname, ctlname, walname, &t);
        closefile(wal);
        if (r != 0) {
            refusal("recovery failed", t.file, t.cause);
            return -1;
        }
    }
    // E2 and E3.
    int64_t origsize = fs.size(dbf);
    uint64_t nonce = newnonce();
    uint8_t head[HEADBYTES];
    ctlbytes ctl;
    if (origsize < 0 || makeheader(dbf, ctlname, nullptr, origsize, nonce, head, &ctl) != 0) {
        refusal("Creation error", dbfname, fs.lastfault());
        return -1;
    }
    int wal = fs.createexact(walname);
    // As B2: the header and the side file's name on the disk before anything else is written.
    bool ok = wal >= 0 && fs.writeat(wal, 0, head, HEADBYTES) == HEADBYTES && fs.sync(wal) == 0 &&
              fs.syncdir(walname) == 0;
    if (!ok) failed(&t, walname);
    recordmaker m{dbf, wal, origsize, PAGESIZE, dbfname, walname, &t};
    ok = ok && m.add(0, page) == 0;
    ok = ok && (!m.inplace || fs.sync(dbf) == 0 || failed(&t, dbfname) == 0);
    ok = ok && m.finish(PAGESIZE, fcb{0, PAGESIZE, -1}, nonce) == 0;
    ok = ok && (fs.sync(wal) == 0 || failed(&t, walname) == 0);
    if (!ok) {
        refusal("Creation error, nothing changed", t.file.empty() ? walname : t.file, t.cause);
        closefile(wal);
        if (wal >= 0 && cutto(dbf, origsize, dbfname, nullptr) == 0)
            (void)removeside(walname, nullptr);
        return -1;
    }
    // E4.
    int r = putinplace(dbf, wal, m.rec, ctl.whole, dbfname, ctlname, walname, &t);
    closefile(wal);
    if (r != 0) {
        refusal("database emptied, to be put in place at the next open", t.file, t.cause);
        return -1;
    }
    return 0;
}

}  // namespace db
