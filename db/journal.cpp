// The side file: where a session's changed pages wait until the run commits, and the locks.
#include "db/journal.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "db/engine.h"
#include "platform/dosfile.h"
#include "platform/progexit.h"

namespace db {

namespace {

constexpr char HEADMAGIC[8] = {'D', 'B', 'W', 'A', 'L', 0, 0, 1};
constexpr char COMMITMAGIC[8] = {'D', 'B', 'C', 'O', 'M', 'M', 'I', 'T'};
constexpr int HEADBYTES = 28;
constexpr int COMMITHEAD = 28;  // magic, n, size, control block; then positions and the CRC

int64_t slotoffset(int32_t slot) { return static_cast<int64_t>(PAGESIZE) * (slot + 1); }

// A page goes into place a disk block at a time, only the blocks in which it differs from the
// page there: the fewer blocks written, the less the flush waits.
constexpr int CHUNK = 4096;

uint32_t crc32(const uint8_t* p, size_t n)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; i++) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put32u(uint8_t* p, uint32_t v) { put32(p, static_cast<int32_t>(v)); }
uint32_t get32u(const uint8_t* p) { return static_cast<uint32_t>(get32(p)); }

// What a side file found at open holds.
struct sidefile {
    bool headok = false;  // the header is whole
    int64_t origsize = 0;
    bool committed = false;  // a whole commit record follows the slots
    int64_t newsize = 0;
    fcb newfcb = {};
    std::vector<int32_t> positions;
};

sidefile readside(platform::FileSystem& fs, int fd)
{
    sidefile s;
    uint8_t head[HEADBYTES];
    if (fs.readat(fd, 0, head, HEADBYTES) != HEADBYTES) return s;
    if (std::memcmp(head, HEADMAGIC, 8) != 0 || crc32(head, 24) != get32u(head + 24)) return s;
    s.headok = true;
    s.origsize = get32(head + 8);
    // The commit record is the file's tail: 16384 * (n + 1) + 32 + 4n bytes in all.
    int64_t size = fs.size(fd);
    int64_t rest = size - PAGESIZE - COMMITHEAD - 4;
    if (rest < 0 || rest % (PAGESIZE + 4) != 0) return s;
    int64_t n = rest / (PAGESIZE + 4);
    std::vector<uint8_t> rec(static_cast<size_t>(COMMITHEAD + 4 * n + 4));
    if (fs.readat(fd, slotoffset(static_cast<int32_t>(n)), rec.data(),
                  static_cast<int32_t>(rec.size())) != static_cast<int32_t>(rec.size()))
        return s;
    size_t body = rec.size() - 4;
    if (std::memcmp(rec.data(), COMMITMAGIC, 8) != 0 || get32(rec.data() + 8) != n ||
        crc32(rec.data(), body) != get32u(rec.data() + body))
        return s;
    s.newsize = get32(rec.data() + 12);
    getfcb(rec.data() + 16, s.newfcb);
    for (int64_t k = 0; k < n; k++) s.positions.push_back(get32(rec.data() + COMMITHEAD + 4 * k));
    s.committed = true;
    return s;
}

}  // namespace

int savefcb(const std::string& ctlname, const fcb& f)
{
    platform::FileSystem& fs = platform::files();
    int fd = fs.open(ctlname, platform::openmode::readwrite);
    if (fd < 0) {
        std::fprintf(stderr, "fatal error - .CTL file open failure: %s\n", ctlname.c_str());
        return -1;
    }
    uint8_t bytes[FCBSIZE];
    putfcb(bytes, f);
    bool ok = fs.writeat(fd, 0, bytes, FCBSIZE) == FCBSIZE && fs.sync(fd) == 0;
    if (fs.close(fd) != 0) ok = false;
    if (!ok) {
        std::fputs("write error - savefcb\n", stderr);
        return -1;
    }
    return 0;
}

namespace {

// Copies committed slots into the page file and writes the control block: 0 or -1.
int putinplace(platform::FileSystem& fs, int dbf, int wal, const std::vector<int32_t>& positions,
               int64_t newsize, const std::string& ctlname, const fcb& newfcb)
{
    std::vector<uint8_t> page(PAGESIZE), old(PAGESIZE);
    for (size_t k = 0; k < positions.size(); k++) {
        if (fs.readat(wal, slotoffset(static_cast<int32_t>(k)), page.data(), PAGESIZE) != PAGESIZE)
            return -1;
        int32_t got = fs.readat(dbf, positions[k], old.data(), PAGESIZE);
        if (got < 0) return -1;
        // Runs of blocks that differ (or lie beyond the end of the file) are written at once.
        for (int c = 0; c < PAGESIZE / CHUNK;) {
            int e = c;
            auto differs = [&](int b) {
                return (b + 1) * CHUNK > got ||
                       std::memcmp(page.data() + b * CHUNK, old.data() + b * CHUNK, CHUNK) != 0;
            };
            while (e < PAGESIZE / CHUNK && differs(e)) e++;
            if (e == c) {
                c++;
                continue;
            }
            int32_t len = (e - c) * CHUNK;
            if (fs.writeat(dbf, positions[k] + c * CHUNK, page.data() + c * CHUNK, len) != len)
                return -1;
            c = e;
        }
    }
    int64_t size = fs.size(dbf);
    if (size < 0 || (size > newsize && fs.truncate(dbf, newsize) != 0)) return -1;
    if (fs.sync(dbf) != 0) return -1;
    return savefcb(ctlname, newfcb);
}

// Cuts the page file back to origsize, the size it had before a run that did not commit.
int cutback(platform::FileSystem& fs, int dbf, int64_t origsize)
{
    int64_t size = fs.size(dbf);
    if (size < 0) return -1;
    if (size > origsize && fs.truncate(dbf, origsize) != 0) return -1;
    return 0;
}

// Releases or changes a lock the handle holds, or closes a side file only read or already
// flushed: nothing the run needs can be lost there, so no result is wanted.
void setlock(platform::FileSystem& fs, int fd, int64_t off, platform::lockmode mode)
{
    (void)fs.lock(fd, off, mode, 0);
}
void closeside(platform::FileSystem& fs, int fd) { (void)fs.close(fd); }

}  // namespace

int walopen(dbhandle* h, int64_t* basesize)
{
    platform::FileSystem& fs = platform::files();
    journal& j = h->wal;
    for (int round = 0; round < 3; round++) {
        if (fs.lock(h->fd, LOCKREAD, platform::lockmode::shared, LOCKWAITMS) != 0) break;
        int64_t size = fs.size(h->fd);
        if (!fs.exists(j.path)) {
            *basesize = size;
            return 0;
        }
        int wal = fs.open(j.path, platform::openmode::readwrite);
        if (wal < 0) {
            if (!fs.exists(j.path)) continue;  // its writer has just finished
            std::fprintf(stderr, "side file open failure - %s\n", j.path.c_str());
            return -1;
        }
        sidefile s = readside(fs, wal);
        if (fs.lock(h->fd, LOCKWRITE, platform::lockmode::exclusive, 0) != 0) {
            closeside(fs, wal);
            // A writer is at work: its pages wait in its side file, and the page file up to
            // its old size is the database as committed.
            if (!s.committed) {
                *basesize = s.headok ? std::min(size, s.origsize) : size;
                return 0;
            }
            // Another program is putting a left-behind commit in place: wait until it is done.
            setlock(fs, h->fd, LOCKREAD, platform::lockmode::none);
            if (fs.lock(h->fd, LOCKWRITE, platform::lockmode::exclusive, LOCKWAITMS) != 0) break;
            setlock(fs, h->fd, LOCKWRITE, platform::lockmode::none);
            continue;
        }
        // The side file was left behind by a run that ended without finishing.
        int r;
        if (!s.committed) {
            // A run whose header is not whole wrote nothing before it.
            r = s.headok ? cutback(fs, h->fd, s.origsize) : 0;
        } else if (fs.lock(h->fd, LOCKREAD, platform::lockmode::exclusive, LOCKWAITMS) == 0) {
            r = putinplace(fs, h->fd, wal, s.positions, s.newsize, h->ctlname, s.newfcb);
            setlock(fs, h->fd, LOCKREAD, platform::lockmode::shared);
        } else {
            closeside(fs, wal);
            setlock(fs, h->fd, LOCKWRITE, platform::lockmode::none);
            break;
        }
        closeside(fs, wal);
        if (r == 0) r = fs.remove(j.path);
        setlock(fs, h->fd, LOCKWRITE, platform::lockmode::none);
        if (r != 0) {
            std::fprintf(stderr, "recovery failed - %s\n", h->dbfname.c_str());
            return -1;
        }
        *basesize = fs.size(h->fd);
        return 0;
    }
    std::fprintf(stderr, "database locked by another program - %s\n", h->dbfname.c_str());
    return -1;
}

void walbegin(dbhandle* h)
{
    journal& j = h->wal;
    if (walactive(j)) return;
    platform::FileSystem& fs = platform::files();
    if (fs.lock(h->fd, LOCKWRITE, platform::lockmode::exclusive, LOCKWAITMS) != 0) {
        std::fprintf(stderr, "database being changed by another program, nothing changed - %s\n",
                     h->dbfname.c_str());
        dropdb(h);
        platform::progexit(1);
    }
    bool ok = true;
    // A side file here was left by a writer that began after this session opened and ended
    // without committing (a commit would have waited for this session): forget it.
    if (fs.exists(j.path)) {
        int old = fs.open(j.path, platform::openmode::readwrite);
        sidefile s = old >= 0 ? readside(fs, old) : sidefile{};
        ok = old >= 0 && (!s.headok || cutback(fs, h->fd, s.origsize) == 0);
        if (old >= 0) closeside(fs, old);
        ok = ok && fs.remove(j.path) == 0;
    }
    j.origsize = fs.size(h->fd);
    j.logicalsize = j.origsize;
    if (ok) j.fd = fs.create(j.path);
    if (ok && j.fd >= 0 && j.origsize >= 0) {
        // The header must be on the disk before any page is written in place beyond the old
        // end of the page file, so that a cut back is always possible.
        uint8_t head[HEADBYTES] = {};
        std::memcpy(head, HEADMAGIC, 8);
        put32(head + 8, static_cast<int32_t>(j.origsize));
        putfcb(head + 12, j.origfcb);
        put32u(head + 24, crc32(head, 24));
        ok = fs.writeat(j.fd, 0, head, HEADBYTES) == HEADBYTES && fs.sync(j.fd) == 0 &&
             fs.syncdir(j.path) == 0;
    } else {
        ok = false;
    }
    if (!ok) {
        std::fprintf(stderr, "side file open failure, nothing changed - %s\n", j.path.c_str());
        if (j.fd >= 0) {
            closeside(fs, j.fd);
            j.fd = -1;
            (void)fs.remove(j.path);  // the run ends: a side file left is settled at the next open
        }
        dropdb(h);
        platform::progexit(1);
    }
}

int32_t pfread(dbhandle* h, int64_t pos, void* buf, int32_t n)
{
    platform::FileSystem& fs = platform::files();
    const journal& j = h->wal;
    if (walactive(j) && pos >= 0) {
        int64_t page = pos - pos % PAGESIZE;
        auto it = j.slots.find(static_cast<int32_t>(page));
        if (it != j.slots.end()) {
            // A page that reached past the end of the file reads no further than the file goes.
            int64_t left = j.logicalsize - pos;
            if (left <= 0) return 0;
            if (n > left) n = static_cast<int32_t>(left);
            return fs.readat(j.fd, slotoffset(it->second) + (pos - page), buf, n);
        }
    }
    return fs.readat(h->fd, pos, buf, n);
}

int32_t pfwrite(dbhandle* h, int64_t pos, const void* buf, int32_t n)
{
    if (pos < 0 || n < 0) return -1;
    walbegin(h);
    platform::FileSystem& fs = platform::files();
    journal& j = h->wal;
    int64_t page = pos - pos % PAGESIZE;
    int32_t r;
    if (page >= j.origsize) {
        // Beyond the old end of the file lies nothing of the database as committed; what the
        // session writes there only the session cuts again.
        r = fs.writeat(h->fd, pos, buf, n);
    } else {
        auto it = j.slots.find(static_cast<int32_t>(page));
        if (it != j.slots.end()) {
            r = fs.writeat(j.fd, slotoffset(it->second) + (pos - page), buf, n);
        } else {
            // The page's first write in this session: the slot gets the whole page.
            std::vector<uint8_t> whole(PAGESIZE, 0);
            if (n < PAGESIZE && fs.readat(h->fd, page, whole.data(), PAGESIZE) < 0) return -1;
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

int walcommit(dbhandle* h)
{
    walbegin(h);
    platform::FileSystem& fs = platform::files();
    journal& j = h->wal;
    const char* notcounted = nullptr;
    if (fs.sync(h->fd) != 0 || fs.sync(j.fd) != 0) {
        notcounted = "commit failed, nothing changed - %s\n";
    } else if (fs.lock(h->fd, LOCKREAD, platform::lockmode::exclusive, COMMITWAITMS) != 0) {
        notcounted = "database in use by another program, nothing changed - %s\n";
    } else {
        int32_t n = static_cast<int32_t>(j.order.size());
        std::vector<uint8_t> rec(static_cast<size_t>(COMMITHEAD + 4 * n + 4));
        std::memcpy(rec.data(), COMMITMAGIC, 8);
        put32(rec.data() + 8, n);
        put32(rec.data() + 12, static_cast<int32_t>(j.logicalsize));
        putfcb(rec.data() + 16, h->fcb);
        for (int32_t k = 0; k < n; k++) put32(rec.data() + COMMITHEAD + 4 * k, j.order[k]);
        size_t body = rec.size() - 4;
        put32u(rec.data() + body, crc32(rec.data(), body));
        int32_t len = static_cast<int32_t>(rec.size());
        if (fs.writeat(j.fd, slotoffset(n), rec.data(), len) != len || fs.sync(j.fd) != 0)
            notcounted = "commit failed, nothing changed - %s\n";
    }
    if (notcounted) {
        std::fprintf(stderr, notcounted, h->dbfname.c_str());
        waldiscard(h);
        return -1;
    }
    // The run counts from here on; what follows only puts it in place.
    int r = putinplace(fs, h->fd, j.fd, j.order, j.logicalsize, h->ctlname, h->fcb);
    closeside(fs, j.fd);
    j.fd = -1;
    if (r == 0) r = fs.remove(j.path);
    if (r != 0) {
        std::fprintf(stderr, "changes committed, to be put in place at the next open - %s\n",
                     h->dbfname.c_str());
        return -1;
    }
    return 0;
}

void waldiscard(dbhandle* h)
{
    journal& j = h->wal;
    if (!walactive(j)) return;
    platform::FileSystem& fs = platform::files();
    bool cut = cutback(fs, h->fd, j.origsize) == 0;
    closeside(fs, j.fd);
    j.fd = -1;
    // A page file that could not be cut back keeps the side file: the next open tries again.
    if (cut) (void)fs.remove(j.path);
    j.slots.clear();
    j.order.clear();
}

}  // namespace db
