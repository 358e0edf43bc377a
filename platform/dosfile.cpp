#include "platform/dosfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

// The host's files: POSIX descriptors.
class HostFiles final : public FileSystem {
public:
    int open(const std::string& dospath, openmode mode) override
    {
        std::string path = hostpath(dospath);
        if (mode == openmode::readwrite) {
            struct stat st;
            if (::stat(path.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) {
                errno = EACCES;  // the DOS read-only attribute holds for root too
                return -1;
            }
        }
        int flags = (mode == openmode::read ? O_RDONLY : O_RDWR) | O_CLOEXEC;
        return ::open(path.c_str(), flags);
    }

    int create(const std::string& dospath) override
    {
        std::string path = hostpath(dospath);
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) {
            errno = EACCES;
            return -1;
        }
        return ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    }

    int32_t seek(int fd, int32_t pos, whence from) override
    {
        int w = from == whence::set ? SEEK_SET : from == whence::cur ? SEEK_CUR : SEEK_END;
        off_t r = ::lseek(fd, pos, w);
        if (r < 0 || r > INT32_MAX) return -1;
        return static_cast<int32_t>(r);
    }

    int32_t read(int fd, void* buf, int32_t n) override { return full(fd, buf, n, -1); }
    int32_t write(int fd, const void* buf, int32_t n) override { return fullw(fd, buf, n, -1); }
    int32_t readat(int fd, int64_t pos, void* buf, int32_t n) override
    {
        if (pos < 0) return -1;
        if (!maps_.empty()) {
            auto it = maps_.find(fd);
            if (it != maps_.end() && n > 0 && pos + n <= it->second.stable &&
                it->second.mapfor(fd, pos)) {
                std::memcpy(buf, it->second.base + pos, static_cast<size_t>(n));
                return n;
            }
        }
        return full(fd, buf, n, pos);
    }
    int32_t writeat(int fd, int64_t pos, const void* buf, int32_t n) override
    {
        if (pos < 0) return -1;
        return fullw(fd, buf, n, pos);
    }
    int close(int fd) override
    {
        maps_.erase(fd);
        return ::close(fd);
    }

    int64_t size(int fd) override
    {
        struct stat st;
        return ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
    }

    int truncate(int fd, int64_t size) override
    {
        auto it = maps_.find(fd);
        if (it != maps_.end() && it->second.stable > size) it->second.stable = size;
        int r;
        do r = ::ftruncate(fd, static_cast<off_t>(size));
        while (r < 0 && errno == EINTR);
        return r == 0 ? 0 : -1;
    }

    // The data and what is needed to read it back (the size); not the times of the file.
    int sync(int fd) override { return ::fdatasync(fd) == 0 ? 0 : -1; }

    int syncdir(const std::string& dospath) override
    {
        std::string path = hostpath(dospath);
        size_t slash = path.rfind('/');
        std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
        int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return -1;
        int r = ::fsync(fd);
        ::close(fd);
        return r == 0 ? 0 : -1;
    }

    int lock(int fd, int64_t offset, lockmode mode, int waitms) override
    {
        // Open-file-description locks: they belong to the open file, so two handles conflict
        // also within one program, and a child started later does not hold them.
        struct flock fl = {};
        fl.l_type = mode == lockmode::none ? F_UNLCK : mode == lockmode::shared ? F_RDLCK : F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = static_cast<off_t>(offset);
        fl.l_len = 1;
        for (int waited = 0;; waited += LOCKPOLLMS) {
            if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
            if (errno != EAGAIN && errno != EACCES && errno != EINTR) return -1;
            if (waited >= waitms) return -1;
            struct timespec ts = {0, LOCKPOLLMS * 1000000L};
            ::nanosleep(&ts, nullptr);
        }
    }

    void setstable(int fd, int64_t bytes) override
    {
        mapping& m = maps_[fd];
        if (bytes > m.stable) m.stable = bytes;
    }

    bool exists(const std::string& dospath) override { return dosexists(dospath); }
    int remove(const std::string& dospath) override { return dosremove(dospath); }

private:
    static constexpr int LOCKPOLLMS = 10;

    // A file's stable bytes and their mapping, made when a block is read the third time. The
    // mapping spans the largest page file there can be, so it never has to grow; where the
    // address space cannot take it, every read stays a read call. The blocks the mapping holds
    // in memory count to the program's size, so once it has touched RESIDENT blocks it lets
    // them all go (they stay in the system's file cache) and starts over.
    struct mapping {
        static constexpr int64_t BLOCK = 16384;
        static constexpr uint8_t AFTER = 2;  // reads of a block by read call before the mapping
        // read through the mapping since the last letting go
        static constexpr uint8_t TOUCHED = AFTER + 1;
        static constexpr size_t SPAN = size_t{1} << 31;
        static constexpr int RESIDENT = 1024;  // 16 MiB
        int64_t stable = 0;
        const uint8_t* base = nullptr;
        bool failed = false;
        int touched = 0;
        std::vector<uint8_t> reads;  // by block, up to TOUCHED

        mapping() = default;
        mapping(const mapping&) = delete;
        mapping& operator=(const mapping&) = delete;
        ~mapping()
        {
            if (base) ::munmap(const_cast<uint8_t*>(base), SPAN);
        }
        // Whether the read at pos is served from the mapping (made now if need be).
        bool mapfor(int fd, int64_t pos)
        {
            if (failed || pos >= static_cast<int64_t>(SPAN)) return false;
            size_t block = static_cast<size_t>(pos / BLOCK);
            if (block >= reads.size()) reads.resize(block + 1 + reads.size() / 2, 0);
            if (reads[block] < AFTER) {
                reads[block]++;
                return false;
            }
            if (reads[block] == AFTER && base && ++touched > RESIDENT) {
                ::madvise(const_cast<uint8_t*>(base), SPAN, MADV_DONTNEED);
                for (uint8_t& r : reads)
                    if (r == TOUCHED) r = AFTER;
                touched = 1;
            }
            reads[block] = TOUCHED;
            if (!base) {
                void* p = ::mmap(nullptr, SPAN, PROT_READ, MAP_SHARED, fd, 0);
                if (p == MAP_FAILED) {
                    failed = true;
                    return false;
                }
                base = static_cast<const uint8_t*>(p);
            }
            return true;
        }
    };
    std::unordered_map<int, mapping> maps_;

    // Reads until n bytes, the end of the file or an error; pos < 0 reads at the position.
    static int32_t full(int fd, void* buf, int32_t n, int64_t pos)
    {
        char* p = static_cast<char*>(buf);
        int32_t done = 0;
        while (done < n) {
            ssize_t r = pos < 0 ? ::read(fd, p + done, n - done)
                                : ::pread(fd, p + done, n - done, static_cast<off_t>(pos) + done);
            if (r < 0) {
                if (errno == EINTR) continue;
                return done > 0 ? done : -1;
            }
            if (r == 0) break;
            done += static_cast<int32_t>(r);
        }
        return done;
    }

    static int32_t fullw(int fd, const void* buf, int32_t n, int64_t pos)
    {
        const char* p = static_cast<const char*>(buf);
        int32_t done = 0;
        while (done < n) {
            ssize_t r = pos < 0 ? ::write(fd, p + done, n - done)
                                : ::pwrite(fd, p + done, n - done, static_cast<off_t>(pos) + done);
            if (r < 0) {
                if (errno == EINTR) continue;
                return -1;
            }
            done += static_cast<int32_t>(r);
        }
        return done;
    }
};

HostFiles hostfiles;
FileSystem* current = &hostfiles;

bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

FileSystem& files() { return *current; }
void setfiles(FileSystem* fs) { current = fs ? fs : &hostfiles; }

std::string hostpath(const std::string& dospath)
{
    std::string path = dospath;
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.empty() || exists(path)) return path;

    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return path;

    DIR* d = ::opendir(dir.c_str());
    if (!d) return path;
    std::string found;
    while (struct dirent* e = ::readdir(d)) {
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
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return ::unlink(path.c_str()) == 0 ? 0 : -1;
}

int dosrename(const std::string& from, const std::string& to)
{
    return ::rename(hostpath(from).c_str(), hostpath(to).c_str()) == 0 ? 0 : -1;
}

bool dossamefile(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    if (::stat(hostpath(a).c_str(), &sa) != 0 || ::stat(hostpath(b).c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace platform
