/*
 * Keeps a file system in memory that can fail on demand, stop at a chosen call or lose power.
 * Names lead to inodes, and both exist twice: the live state that calls see at once, and the
 * durable state that a power cut starts from. Every change goes to the live state and into a
 * pending list; sync makes a file's bytes durable, syncdir the names of a directory. powercut
 * decides which pending changes survive, makes the result both live and durable, and restarts.
 */
#include "tests/support/crashfs.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace kittest {

namespace {

constexpr int64_t BLOCK = 4096;  // what a torn write is cut into: one block of the file each

// The directory whose names a path is one of.
std::string dirof(const std::string& path)
{
    // "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".".
    size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash == 0 ? 1 : slash);
}

// Counts a call down to a failure on demand: true for the one call that fails.
bool countdown(int& left)
{
    // A negative count means no failure is due. With left = 2 two calls pass and the third fails,
    // which leaves -1, so the failure happens once.
    if (left < 0) return false;
    if (left-- > 0) return false;
    return true;  // left is -1 again
}

// Applies a write or a truncate to a content.
void apply(std::vector<uint8_t>& f, const std::vector<uint8_t>& bytes, bool truncate, int64_t pos)
{
    if (truncate) {
        f.resize(static_cast<size_t>(pos));
    } else if (!bytes.empty()) {
        // A write past the end fills the gap with zeros; one inside the file never shortens it.
        if (f.size() < pos + bytes.size()) f.resize(pos + bytes.size());
        std::memcpy(f.data() + pos, bytes.data(), bytes.size());
    }
}

}  // namespace

crashfs::crashfs() { platform::setfiles(this); }
crashfs::~crashfs() { platform::setfiles(nullptr); }

bool crashfs::counted()
{
    // stopat = 3 lets three counted calls through and stops at the fourth. From then on the
    // uncounted calls fail too, until restart, which leaves calls_ as it is.
    if (!stopped_ && stopat >= 0 && calls_ >= stopat) stopped_ = true;
    if (!alive()) return false;
    calls_++;
    return true;
}

bool crashfs::alive()
{
    if (!stopped_) return true;
    fault_ = platform::fault::io;
    return false;
}

crashfs::handle* crashfs::find(int fd)
{
    auto it = handles_.find(fd);
    return it == handles_.end() ? nullptr : &it->second;
}

std::string crashfs::nameof(int ino) const
{
    // Gives the first live name of the inode, or an empty string once it has been removed or
    // replaced. The failure sets are keyed by name, so they follow a file through a rename only
    // under its new name.
    for (const auto& n : names_)
        if (n.second == ino) return n.first;
    return "";
}

int crashfs::refuse(const std::string& path)
{
    // Only paths listed in kinds are refused. A path that does not exist passes here and is left
    // to the caller.
    auto it = kinds.find(path);
    if (it == kinds.end()) return 0;
    return fail(it->second == platform::filekind::link        ? platform::fault::link
                : it->second == platform::filekind::directory ? platform::fault::directory
                                                              : platform::fault::notregular);
}

void crashfs::drophandles()
{
    handles_.clear();
    locks_.clear();
}

void crashfs::change(int ino, dataop op)
{
    inode& f = inodes_.at(ino);
    // Applied before the move below, which takes the bytes out of op. The durable content stays
    // untouched until sync or powercut.
    apply(f.live, op.bytes, op.truncate, op.pos);
    f.pending.push_back(std::move(op));
}

void crashfs::addnameop(nameop op)
{
    // dirs holds the directories still to be synced before the operation is durable. A rename from
    // "a/x" to "b/x" needs both "a" and "b".
    if (op.what == nameop::rename) op.dirs.insert(dirof(op.from));
    op.dirs.insert(dirof(op.name));
    pendingnames_.push_back(std::move(op));
}

int crashfs::makefile(const std::string& path)
{
    auto it = names_.find(path);
    if (it != names_.end()) {
        // An existing file keeps its inode and is cut to nothing as a pending change, so its old
        // durable bytes can still come back after a power cut.
        change(it->second, {true, 0, {}});
        handles_[nextfd_] = {it->second, 0, true};
    } else {
        int ino = nextino_++;
        inodes_[ino];
        names_[path] = ino;
        addnameop({nameop::link, path, "", ino, {}});
        handles_[nextfd_] = {ino, 0, true};
    }
    return nextfd_++;
}

int crashfs::unlinkname(const std::string& path)
{
    // Only the name goes. The inode stays, because open handles still use it and a power cut may
    // bring the durable name back.
    if (!names_.erase(path)) return fail(platform::fault::missing);
    addnameop({nameop::unlink, path, "", 0, {}});
    return 0;
}

int crashfs::open(const std::string& path, platform::openmode mode)
{
    if (!alive()) return -1;
    if (kinds.count(path)) return fail(platform::fault::notregular);
    auto it = names_.find(path);
    if (it == names_.end()) return fail(platform::fault::missing);
    handles_[nextfd_] = {it->second, 0, mode == platform::openmode::readwrite};
    return nextfd_++;
}

int crashfs::reopen(int fd, platform::openmode mode)
{
    if (!alive()) return -1;
    handle* h = find(fd);
    if (!h) return fail(platform::fault::other);
    // Goes by inode, not by name, so it works after the file was renamed or removed. The new
    // handle has its own position, starting at 0.
    handles_[nextfd_] = {h->ino, 0, mode == platform::openmode::readwrite};
    return nextfd_++;
}

int crashfs::openexact(const std::string& path, platform::openmode mode)
{
    if (!alive() || refuse(path) != 0) return -1;
    return open(path, mode);
}

int crashfs::create(const std::string& path)
{
    // Counted before the path is looked at, so a refused creation uses up a call number as well.
    if (!counted()) return -1;
    if (kinds.count(path)) return fail(platform::fault::notregular);
    return makefile(path);
}

int crashfs::createexact(const std::string& path)
{
    if (!counted() || refuse(path) != 0) return -1;
    return makefile(path);
}

int crashfs::remove(const std::string& path)
{
    if (!counted()) return -1;
    if (kinds.count(path)) return fail(platform::fault::notregular);
    return unlinkname(path);
}

int crashfs::removeexact(const std::string& path)
{
    if (!counted() || refuse(path) != 0) return -1;
    return unlinkname(path);
}

int crashfs::renameexact(const std::string& from, const std::string& to)
{
    if (!counted() || refuse(from) != 0 || refuse(to) != 0) return -1;
    auto it = names_.find(from);
    if (it == names_.end()) return fail(platform::fault::missing);
    // Must come before the two steps below: with equal names they would set the entry and then
    // erase it, losing the file.
    if (from == to) return 0;
    names_[to] = it->second;
    names_.erase(from);
    addnameop({nameop::rename, to, from, 0, {}});
    return 0;
}

bool crashfs::exists(const std::string& path)
{
    return alive() && (names_.count(path) != 0 || kinds.count(path) != 0);
}

platform::filekind crashfs::kind(const std::string& path)
{
    if (!alive()) return platform::filekind::none;
    auto it = kinds.find(path);
    if (it != kinds.end()) return it->second;
    return names_.count(path) ? platform::filekind::regular : platform::filekind::none;
}

int32_t crashfs::seek(int fd, int32_t pos, platform::whence from)
{
    if (!alive()) return -1;
    handle* h = find(fd);
    if (!h) return fail(platform::fault::other);
    int64_t base = from == platform::whence::set   ? 0
                   : from == platform::whence::cur ? h->pos
                                                   : int64_t(inodes_.at(h->ino).live.size());
    int64_t p = base + pos;
    // A position past the end is allowed. A refused seek leaves the old position.
    if (p < 0 || p > INT32_MAX) return fail(platform::fault::other);
    h->pos = static_cast<int32_t>(p);
    return h->pos;
}

int32_t crashfs::readat(int fd, int64_t pos, void* buf, int32_t n)
{
    if (!alive()) return -1;
    handle* h = find(fd);
    if (!h || pos < 0 || n < 0) return fail(platform::fault::other);
    // Both are asked first, so that a failure due on this call is spent on it.
    bool failed = countdown(failreadat);
    if (failed || failread.count(nameof(h->ino))) return fail(platform::fault::io);
    const auto& bytes = inodes_.at(h->ino).live;
    if (static_cast<size_t>(pos) >= bytes.size()) return 0;
    // Near the end the read is short: 5 bytes asked at position 8 of a 10-byte file give 2.
    int32_t got = static_cast<int32_t>(std::min<size_t>(n, bytes.size() - pos));
    std::memcpy(buf, bytes.data() + pos, got);
    return got;
}

int32_t crashfs::writeat(int fd, int64_t pos, const void* buf, int32_t n)
{
    if (!counted()) return -1;
    handle* h = find(fd);
    if (!h || pos < 0 || n < 0 || !h->writable) return fail(platform::fault::other);
    if (failwrite.count(nameof(h->ino))) return fail(platform::fault::io);
    // writesleft below zero sets no limit, and zero is a full disk. A write of no bytes also uses
    // one up, though it leaves no pending change.
    if (writesleft == 0) return fail(platform::fault::nospace);
    if (writesleft > 0) --writesleft;
    if (n > 0) {
        const uint8_t* p = static_cast<const uint8_t*>(buf);
        change(h->ino, {false, pos, std::vector<uint8_t>(p, p + n)});
    }
    return n;
}

int32_t crashfs::read(int fd, void* buf, int32_t n)
{
    handle* h = find(fd);
    // With an unknown fd the position does not matter, since readat refuses the handle itself. The
    // position moves by what was read, and not at all on failure.
    int32_t got = readat(fd, h ? h->pos : 0, buf, n);
    if (got > 0) h->pos += got;
    return got;
}

int32_t crashfs::write(int fd, const void* buf, int32_t n)
{
    handle* h = find(fd);
    int32_t put = writeat(fd, h ? h->pos : 0, buf, n);
    if (put > 0) h->pos += put;
    return put;
}

int crashfs::close(int fd)
{
    if (!alive()) return -1;
    // Drops the locks held through this fd only; another handle on the same file keeps its own.
    // Closing does not sync, so pending changes stay pending.
    for (auto& l : locks_) l.second.erase(fd);
    return handles_.erase(fd) ? 0 : fail(platform::fault::other);
}

int64_t crashfs::size(int fd)
{
    if (!alive()) return -1;
    handle* h = find(fd);
    if (!h) return fail(platform::fault::other);
    return static_cast<int64_t>(inodes_.at(h->ino).live.size());
}

int crashfs::truncate(int fd, int64_t size)
{
    if (!counted()) return -1;
    handle* h = find(fd);
    if (!h || size < 0 || !h->writable) return fail(platform::fault::other);
    // Cutting a file takes no room, so it works on a full disk too; growing it is a write.
    if (static_cast<size_t>(size) > inodes_.at(h->ino).live.size()) {
        if (failwrite.count(nameof(h->ino))) return fail(platform::fault::io);
        if (writesleft == 0) return fail(platform::fault::nospace);
        if (writesleft > 0) --writesleft;
    }
    change(h->ino, {true, size, {}});
    return 0;
}

int crashfs::sync(int fd)
{
    if (!counted()) return -1;
    // syncdir draws on the same countdown, so failsyncat counts both kinds of sync in the order
    // they are called.
    bool failed = countdown(failsyncat);
    handle* h = find(fd);
    if (!h) return fail(platform::fault::other);
    inode& f = inodes_.at(h->ino);
    if (failed || failsync.count(nameof(h->ino))) {
        // The kernel forgets what it could not write: those bytes never reach the disk.
        f.pending.clear();
        return fail(platform::fault::io);
    }
    // Replayed in the order they were made, since a later write may overlap an earlier one or
    // follow a truncate.
    for (const dataop& op : f.pending) apply(f.durable, op.bytes, op.truncate, op.pos);
    f.pending.clear();
    return 0;
}

int crashfs::syncdir(const std::string& path)
{
    if (!counted()) return -1;
    bool failed = countdown(failsyncat);
    if (failed || failsync.count(path)) return fail(platform::fault::io);
    // path names an entry, and it is the directory holding it that is synced. On the failure
    // above, the pending names are kept, unlike the bytes in sync.
    std::string dir = dirof(path);
    for (auto it = durablenames_.begin(); it != durablenames_.end();)
        it = dirof(it->first) == dir ? durablenames_.erase(it) : std::next(it);
    for (const auto& n : names_)
        if (dirof(n.first) == dir) durablenames_.insert(n);
    for (auto it = pendingnames_.begin(); it != pendingnames_.end();) {
        // A rename between two directories stays pending until both have been synced.
        it->dirs.erase(dir);
        it = it->dirs.empty() ? pendingnames_.erase(it) : std::next(it);
    }
    return 0;
}

int crashfs::lock(int fd, int64_t offset, platform::lockmode mode, int)
{
    if (!alive()) return -1;
    handle* h = find(fd);
    if (!h) return fail(platform::fault::other);
    if (mode == platform::lockmode::exclusive && !h->writable)
        return fail(platform::fault::permission);
    auto& holders = locks_[{h->ino, offset}];
    if (mode == platform::lockmode::none) {
        holders.erase(fd);
        return 0;
    }
    // Shared locks go together; an exclusive one on either side conflicts and fails at once. The
    // caller's own lock is passed over, so a sole holder can change its mode.
    for (const auto& other : holders)
        if (other.first != fd && (mode == platform::lockmode::exclusive ||
                                  other.second == platform::lockmode::exclusive))
            return fail(platform::fault::other);
    holders[fd] = mode;
    return 0;
}

void crashfs::restart()
{
    // Handles and locks end as with a process, but live content and pending changes stay. Only
    // powercut loses data.
    drophandles();
    stopped_ = false;
    stopat = -1;
}

void crashfs::powercut(policy p, unsigned seed)
{
    std::mt19937 rng(seed);
    // Draws a random bit only under torn, so the same seed and history give the same outcome. A
    // policy other than keep and torn keeps nothing.
    auto kept = [&] { return p == policy::keep || (p == policy::torn && (rng() & 1) != 0); };

    std::map<std::string, int> names = durablenames_;
    for (const nameop& op : pendingnames_) {
        if (!kept()) continue;
        if (op.what == nameop::link) {
            names[op.name] = op.ino;
        } else if (op.what == nameop::unlink) {
            names.erase(op.name);
        } else if (names.count(op.from)) {
            int ino = names[op.from];
            names.erase(op.from);
            names[op.name] = ino;
        }
    }
    pendingnames_.clear();
    // Settled before the inodes are gone through, because the loop below uses names_ to decide
    // which of them remain.
    names_ = durablenames_ = names;

    for (auto it = inodes_.begin(); it != inodes_.end();) {
        inode& f = it->second;
        std::vector<dataop> ops;
        for (const dataop& op : f.pending) {
            if (p != policy::torn || op.truncate) {
                if (kept()) ops.push_back(op);
                continue;
            }
            int64_t end = op.pos + static_cast<int64_t>(op.bytes.size());
            for (int64_t at = op.pos, next; at < end; at = next) {
                // Cuts at block boundaries of the file, not of the write: 6000 bytes at 4000
                // become pieces of 96, 4096 and 1808 bytes, each kept or lost by itself.
                next = std::min(end, (at / BLOCK + 1) * BLOCK);
                auto from = op.bytes.begin() + (at - op.pos);
                if (kept()) ops.push_back({false, at, {from, from + (next - at)}});
            }
        }
        // Without a sync between them, changes may reach the disk in any order, so an older piece
        // can land over a newer one.
        if (p == policy::torn) std::shuffle(ops.begin(), ops.end(), rng);
        for (const dataop& op : ops) apply(f.durable, op.bytes, op.truncate, op.pos);
        f.live = f.durable;
        f.pending.clear();
        // An inode no name leads to is gone with the handles.
        bool named = false;
        for (const auto& n : names_) named = named || n.second == it->first;
        it = named ? std::next(it) : inodes_.erase(it);
    }
    restart();
}

std::map<std::string, std::vector<uint8_t>> crashfs::files() const
{
    std::map<std::string, std::vector<uint8_t>> out;
    for (const auto& n : names_) out[n.first] = inodes_.at(n.second).live;
    return out;
}

std::map<std::string, std::vector<uint8_t>> crashfs::durablefiles() const
{
    std::map<std::string, std::vector<uint8_t>> out;
    // A durable name can lead to a file whose bytes were never synced; it then shows the old
    // content or none.
    for (const auto& n : durablenames_) out[n.first] = inodes_.at(n.second).durable;
    return out;
}

void crashfs::load(const std::map<std::string, std::vector<uint8_t>>& files)
{
    drophandles();
    inodes_.clear();
    names_.clear();
    pendingnames_.clear();
    for (const auto& f : files) {
        int ino = nextino_++;
        // Live and durable start out equal with nothing pending, as if all had been synced. The
        // call count and the failure settings are not reset.
        inodes_[ino] = {f.second, f.second, {}};
        names_[f.first] = ino;
    }
    durablenames_ = names_;
}

std::string crashfs::bytes(const std::string& name) const
{
    auto it = names_.find(name);
    // A missing file and an empty one both give an empty string; files() tells them apart.
    if (it == names_.end()) return "";
    const auto& b = inodes_.at(it->second).live;
    return std::string(b.begin(), b.end());
}

}  // namespace kittest
