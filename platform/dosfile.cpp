/*
 * Turns DOS-style names into host paths and carries out file work with POSIX calls behind a
 * replaceable FileSystem object. The methods that take a dospath pass it through hostpath, which
 * finds an existing name in another letter case; the exact ones use the host path as given. A
 * failed system call goes through fail or note, which store a fault in last_ and give -1. Success
 * does not clear last_, so lastfault means something just after a failure. The free dos functions
 * at the end use the same name lookup but store no fault.
 */
#include "platform/dosfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace platform {
namespace {

// The host's files: POSIX descriptors.
class HostFiles final : public FileSystem {
public:
    int open(const std::string& dospath, openmode mode) override
    {
        std::string path = hostpath(dospath);
        if (mode == openmode::readwrite && !ownerwritable(path)) return -1;
        int flags = (mode == openmode::read ? O_RDONLY : O_RDWR) | O_CLOEXEC;
        return note(::open(path.c_str(), flags));
    }

    int create(const std::string& dospath) override
    {
        // An existing file whose name differs in case is found here, so it is emptied and reused
        // rather than joined by a second file.
        std::string path = hostpath(dospath);
        if (!ownerwritable(path)) return -1;
        return note(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, NEWMODE));
    }

    int32_t seek(int fd, int32_t pos, whence from) override
    {
        int w = from == whence::set ? SEEK_SET : from == whence::cur ? SEEK_CUR : SEEK_END;
        off_t r = ::lseek(fd, pos, w);
        // Positions are 32-bit for the callers: a result past INT32_MAX fails with fault::other
        // instead of being cut to a wrong number.
        if (r < 0 || r > INT32_MAX) return fail(r < 0 ? errno : EINVAL);
        return static_cast<int32_t>(r);
    }

    int32_t read(int fd, void* buf, int32_t n) override { return full(fd, buf, n, -1); }
    int32_t write(int fd, const void* buf, int32_t n) override { return fullw(fd, buf, n, -1); }
    int32_t readat(int fd, int64_t pos, void* buf, int32_t n) override
    {
        // A negative pos must stop here, because full and fullw take it to mean the handle's
        // current position.
        if (pos < 0) return fail(EINVAL);
        return full(fd, buf, n, pos);
    }
    int32_t writeat(int fd, int64_t pos, const void* buf, int32_t n) override
    {
        if (pos < 0) return fail(EINVAL);
        return fullw(fd, buf, n, pos);
    }
    int close(int fd) override { return note(::close(fd)); }

    int64_t size(int fd) override
    {
        struct stat st;
        if (::fstat(fd, &st) != 0) return fail(errno);
        return static_cast<int64_t>(st.st_size);
    }

    int truncate(int fd, int64_t size) override
    {
        int r;
        // A signal can interrupt ftruncate before it has done its work; the call is then simply
        // repeated.
        do r = ::ftruncate(fd, static_cast<off_t>(size));
        while (r < 0 && errno == EINTR);
        return note(r);
    }

    // The data and what is needed to read it back (the size); not the times of the file.
    int sync(int fd) override { return note(::fdatasync(fd)); }

    // Flushes the directory that holds the file, since syncing a file does not by itself make a
    // new, renamed or removed name last through a crash.
    int syncdir(const std::string& dospath) override
    {
        std::string path = hostpath(dospath);
        size_t slash = path.rfind('/');
        // "data/x.db" gives "data", "x.db" gives "." and "/x.db" gives "/", where the slash itself
        // must be kept.
        std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
        int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return fail(errno);
        int r = ::fsync(fd);
        // Saved at once, because close may overwrite errno.
        int e = errno;
        ::close(fd);
        return r == 0 ? 0 : fail(e);
    }

    int lock(int fd, int64_t offset, lockmode mode, int waitms) override
    {
        // Open-file-description locks: they belong to the open file, so two handles conflict
        // also within one program, and a child started later does not hold them.
        struct flock fl = {};
        // The lock covers one byte at offset. A shared lock needs a handle open for reading, an
        // exclusive one a handle open for writing.
        fl.l_type = mode == lockmode::none ? F_UNLCK : mode == lockmode::shared ? F_RDLCK : F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = static_cast<off_t>(offset);
        fl.l_len = 1;
        // Polls without blocking, counting the sleeps and not the clock. With waitms 0 there is
        // one try; with 25 there are four, at about 0, 10, 20 and 30 ms. A lock still held then
        // gives EAGAIN, which becomes fault::other.
        for (int waited = 0;; waited += LOCKPOLLMS) {
            if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
            if (errno != EAGAIN && errno != EACCES && errno != EINTR) return fail(errno);
            if (waited >= waitms) return fail(errno);
            struct timespec ts = {0, LOCKPOLLMS * 1000000L};
            ::nanosleep(&ts, nullptr);
        }
    }

    bool exists(const std::string& dospath) override { return dosexists(dospath); }
    int remove(const std::string& dospath) override { return dosremove(dospath); }

    std::string found(const std::string& dospath) override { return hostpath(dospath); }

    filekind kind(const std::string& path) override
    {
        struct stat st;
        // lstat looks at the name itself, so a link is reported as a link and not as its target.
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) return filekind::none;
            // A name that cannot be examined, say in a directory without search permission, is not
            // reported as none, so a caller cannot mistake it for a free name.
            fail(errno);
            return filekind::other;
        }
        return S_ISREG(st.st_mode)   ? filekind::regular
               : S_ISLNK(st.st_mode) ? filekind::link
               : S_ISDIR(st.st_mode) ? filekind::directory
                                     : filekind::other;
    }

    int openexact(const std::string& path, openmode mode) override
    {
        if (mode == openmode::readwrite && !ownerwritable(path)) return -1;
        // O_NOFOLLOW makes the open fail with ELOOP, stored as fault::link, when the last part of
        // the path is a symbolic link; links among the directories before it are still followed.
        int flags = (mode == openmode::read ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOFOLLOW;
        return regular(::open(path.c_str(), flags | O_NONBLOCK));
    }

    int createexact(const std::string& path) override
    {
        if (!ownerwritable(path)) return -1;
        // O_TRUNC is left out: the file is emptied below, after regular has accepted the handle.
        int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
        int fd = regular(::open(path.c_str(), flags, NEWMODE));
        if (fd >= 0 && ::ftruncate(fd, 0) != 0) {
            int e = errno;
            ::close(fd);
            return fail(e);
        }
        return fd;
    }

    int removeexact(const std::string& path) override
    {
        // unlink would remove a link or a device node as readily as a file, so the kind is looked
        // at first.
        switch (kind(path)) {
        case filekind::regular: return note(::unlink(path.c_str()));
        case filekind::none: return fail(ENOENT);
        case filekind::link: return fail(ELOOP);
        case filekind::directory: return fail(EISDIR);
        case filekind::other: break;
        }
        last_ = fault::notregular;
        return -1;
    }

    int renameexact(const std::string& from, const std::string& to) override
    {
        // An existing file at to is replaced in one step. Both paths must lie on the same file
        // system, or rename fails.
        return note(::rename(from.c_str(), to.c_str()));
    }

    int reopen(int fd, openmode mode) override
    {
        struct stat st;
        if (::fstat(fd, &st) != 0) return fail(errno);
        if (mode == openmode::readwrite && !(st.st_mode & S_IWUSR)) return fail(EACCES);
        // Opening through /proc gives the same file a second handle with its own position and its
        // own locks, even if the file has been renamed or removed since fd was opened.
        std::string self = "/proc/self/fd/" + std::to_string(fd);
        int flags = (mode == openmode::read ? O_RDONLY : O_RDWR) | O_CLOEXEC;
        return note(::open(self.c_str(), flags));
    }

    fault lastfault() override { return last_; }

private:
    static constexpr int LOCKPOLLMS = 10;
    static constexpr mode_t NEWMODE = 0666;  // less the umask
    fault last_ = fault::none;

    int fail(int err)
    {
        // Error numbers not listed, such as EINVAL or EAGAIN, become fault::other.
        last_ = err == ENOENT || err == ENOTDIR  ? fault::missing
                : err == EACCES || err == EPERM  ? fault::permission
                : err == EROFS                   ? fault::readonlyfs
                : err == ELOOP                   ? fault::link
                : err == EISDIR                  ? fault::directory
                : err == EIO                     ? fault::io
                : err == ENOSPC || err == EDQUOT ? fault::nospace
                                                 : fault::other;
        return -1;
    }
    // r must come straight from the system call, with nothing between that could change errno.
    int note(int r) { return r < 0 ? fail(errno) : r; }

    // The DOS read-only attribute: the owner-write bit clear forbids writing, also for root.
    bool ownerwritable(const std::string& path)
    {
        struct stat st;
        // A path that stat cannot reach passes, so a new file can be created and a missing one is
        // reported by the open that follows.
        if (::stat(path.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) {
            fail(EACCES);
            return false;
        }
        return true;
    }

    // A handle just opened, kept only when it is a regular file (the open did not wait on a
    // device or a pipe: O_NONBLOCK, cleared again here).
    int regular(int fd)
    {
        if (fd < 0) return fail(errno);
        // Zeroed so that after a failed fstat the directory test below reads a defined value and
        // gives false.
        struct stat st = {};
        bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        if (!ok) {
            bool dir = S_ISDIR(st.st_mode);
            ::close(fd);
            if (dir) return fail(EISDIR);
            last_ = fault::notregular;
            return -1;
        }
        int fl = ::fcntl(fd, F_GETFL);
        if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
        return fd;
    }

    // Reads until n bytes, the end of the file or an error; pos < 0 reads at the position.
    // An error after some bytes still fails the read: bytes that stop short of what was asked
    // must mean the end of the file.
    int32_t full(int fd, void* buf, int32_t n, int64_t pos)
    {
        char* p = static_cast<char*>(buf);
        int32_t done = 0;
        // One call may deliver less than asked: for n = 100 a first read of 60 leaves done at 60
        // and the next asks for 40. An n of 0 or less returns 0 with no call made.
        while (done < n) {
            ssize_t r = pos < 0 ? ::read(fd, p + done, n - done)
                                : ::pread(fd, p + done, n - done, static_cast<off_t>(pos) + done);
            if (r < 0) {
                if (errno == EINTR) continue;
                return fail(errno);
            }
            if (r == 0) break;
            done += static_cast<int32_t>(r);
        }
        return done;
    }

    // Writes until all n bytes are taken, so a short count is not returned. After a failure some
    // of the bytes may already be in the file.
    int32_t fullw(int fd, const void* buf, int32_t n, int64_t pos)
    {
        const char* p = static_cast<const char*>(buf);
        int32_t done = 0;
        while (done < n) {
            ssize_t r = pos < 0 ? ::write(fd, p + done, n - done)
                                : ::pwrite(fd, p + done, n - done, static_cast<off_t>(pos) + done);
            if (r < 0) {
                if (errno == EINTR) continue;
                return fail(errno);
            }
            done += static_cast<int32_t>(r);
        }
        return done;
    }
};

// One object serves all handles, so last_ is shared between them.
HostFiles hostfiles;
FileSystem* current = &hostfiles;

bool exists(const std::string& path)
{
    struct stat st;
    // lstat counts a link whose target is gone as existing, so hostpath keeps that name as
    // written.
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

// The switch has no default, so a compiler can warn when a new fault lacks its text.
const char* faulttext(fault f)
{
    switch (f) {
    case fault::none: return "no error";
    case fault::missing: return "no such file";
    case fault::permission: return "permission denied";
    case fault::readonlyfs: return "read-only file system";
    case fault::link: return "a symbolic link";
    case fault::directory: return "a directory";
    case fault::notregular: return "not a regular file";
    case fault::io: return "input/output error";
    case fault::nospace: return "no space left on the disk";
    case fault::other: break;
    }
    return "cannot be used";
}

FileSystem& files() { return *current; }
void setfiles(FileSystem* fs) { current = fs ? fs : &hostfiles; }

// With "DATA\PAGES.DB" and a file pages.db in DATA, the result is "DATA/pages.db". Only the last
// part is matched without regard to case; the directories must be spelled as on the host. When
// nothing matches, the path comes back with its slashes turned, ready for creating the file.
std::string hostpath(const std::string& dospath)
{
    std::string path = dospath;
    for (char& c : path)
        if (c == '\\') c = '/';
    // The exact spelling wins over other cases and saves reading the directory.
    if (path.empty() || exists(path)) return path;

    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return path;

    DIR* d = ::opendir(dir.c_str());
    if (!d) return path;
    std::string found;
    while (struct dirent* e = ::readdir(d)) {
        // If several names differ only in case, the first that readdir gives is taken, and that
        // order is not defined.
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    if (found.empty()) return path;
    return slash == std::string::npos ? found : path.substr(0, slash + 1) + found;
}

bool dosexists(const std::string& dospath)
{
    struct stat st;
    return ::lstat(hostpath(dospath).c_str(), &st) == 0;
}

int dosremove(const std::string& dospath)
{
    std::string path = hostpath(dospath);
    struct stat st;
    // Directories, links and devices are refused, and a link's target is left alone because lstat
    // does not follow it.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return ::unlink(path.c_str()) == 0 ? 0 : -1;
}

int dosrename(const std::string& from, const std::string& to)
{
    // If to exists in another case, that file is replaced and its spelling stays.
    return ::rename(hostpath(from).c_str(), hostpath(to).c_str()) == 0 ? 0 : -1;
}

bool dossamefile(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    // stat follows links, so a link and its target count as the same file; if either cannot be
    // reached the answer is false.
    if (::stat(hostpath(a).c_str(), &sa) != 0 || ::stat(hostpath(b).c_str(), &sb) != 0)
        return false;
    // Inode numbers are unique only within one device, so both must agree.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace platform
