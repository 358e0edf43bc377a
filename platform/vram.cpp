#include "platform/vram.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cleanup.h"
#include "platform/env.h"
#include "platform/progexit.h"

namespace platform {
namespace {

uint8_t* installed = nullptr;
uint8_t* mapped = nullptr;
char temppath[4096];  // the temporary file this program made, removed at its end

void removetemp()
{
    if (temppath[0]) unlink(temppath);
}

[[noreturn]] void cannotmap(const char* path)
{
    std::fprintf(stderr, "pc98: cannot map the graphics memory %s: %s\n", path,
                 std::strerror(errno));
    progexit(1);
}

}  // namespace

void initstate(uint8_t* st)
{
    if (std::memcmp(st + ST_MAGIC, "P98S", 4) == 0) return;
    std::memset(st, 0, STATESIZE);
    std::memcpy(st + ST_MAGIC, "P98S", 4);
    for (int c = 0; c < 8; c++) st[ST_COLOURS + c] = uint8_t(c);
    setst16(st, ST_CURSORFLAG, -1);
    setst16(st, ST_MOUSEX, 320);
    setst16(st, ST_MOUSEY, 200);
}

uint8_t* mapvram(const std::string& path, vrammap how)
{
    bool readonly = how == vrammap::readonly;
    int flags = readonly ? O_RDONLY : how == vrammap::create ? O_RDWR | O_CREAT : O_RDWR;
    int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    auto fail = [fd](int err) -> uint8_t* {
        close(fd);
        errno = err;
        return nullptr;
    };
    struct stat sb {};
    if (fstat(fd, &sb) != 0) return fail(errno);
    // A file is made into a graphics memory only when it holds nothing yet; any other file is
    // taken only when it is one already (its size and the magic), and left alone otherwise.
    bool fresh = how == vrammap::create && S_ISREG(sb.st_mode) && sb.st_size == 0;
    bool planesonly = readonly && sb.st_size == PLANEBYTES;
    if (fresh) {
        // The state block, marked, written in one piece: the file comes to its full size with
        // the mark, so that a viewer opening it at the same moment finds a screen.
        uint8_t st[STATESIZE] = {};
        initstate(st);
        ssize_t w = pwrite(fd, st, STATESIZE, PLANEBYTES);
        if (w != STATESIZE) return fail(w < 0 ? errno : EIO);
    } else if (!planesonly) {
        char magic[4];
        if (!S_ISREG(sb.st_mode) || sb.st_size != VRAMSIZE ||
            pread(fd, magic, 4, PLANEBYTES + ST_MAGIC) != 4 || std::memcmp(magic, "P98S", 4) != 0)
            return fail(EINVAL);
    }
    // The whole block first as private memory, then the file over as much of it as it holds:
    // shared, or read only as a private copy that no write reaches the file from.
    void* base =
        mmap(nullptr, VRAMSIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return fail(errno);
    size_t len = planesonly ? PLANEBYTES : VRAMSIZE;
    void* m = mmap(base, len, PROT_READ | PROT_WRITE,
                   (readonly ? MAP_PRIVATE : MAP_SHARED) | MAP_FIXED, fd, 0);
    if (m == MAP_FAILED) {
        int err = errno;
        munmap(base, VRAMSIZE);
        return fail(err);
    }
    close(fd);
    uint8_t* mem = static_cast<uint8_t*>(base);
    initstate(mem + PLANEBYTES);
    return mem;
}

uint8_t* vram()
{
    if (installed) return installed;
    if (mapped) return mapped;
    const char* path = getenv("PC98_VRAM");
    if (path) {
        mapped = mapvram(path, vrammap::create);
        if (!mapped && errno == EINVAL) {
            std::fprintf(stderr,
                         "pc98: %s (PC98_VRAM) is no graphics screen of the kit; it is left as it "
                         "is\n",
                         path);
            progexit(1);
        }
        if (!mapped) cannotmap(path);
    } else {
        const char* dir = std::getenv("TMPDIR");
        std::snprintf(temppath, sizeof temppath, "%s/pc98vram.XXXXXX", dir && *dir ? dir : "/tmp");
        int fd = mkstemp(temppath);
        if (fd < 0) {
            std::string p = temppath;
            temppath[0] = 0;
            cannotmap(p.c_str());
        }
        close(fd);
        atcleanup(removetemp);
        mapped = mapvram(temppath, vrammap::create);
        if (!mapped) cannotmap(temppath);
        setenv("PC98_VRAM", temppath, 1);
    }
    // A window closed on an earlier run of this screen is no window of this one.
    mapped[PLANEBYTES + ST_CLOSED] = 0;
    return mapped;
}

bool windowclosed()
{
    const uint8_t* mem = installed ? installed : mapped;
    return mem && __atomic_load_n(&mem[PLANEBYTES + ST_CLOSED], __ATOMIC_ACQUIRE) != 0;
}

void setvram(uint8_t* mem)
{
    installed = mem;
    if (mem) initstate(mem + PLANEBYTES);
}

void showncolour(const uint8_t* st, int c, uint8_t rgb[3])
{
    int v = st[ST_COLOURS + (c & 7)] & 7;
    rgb[0] = (v & 2) ? 255 : 0;
    rgb[1] = (v & 4) ? 255 : 0;
    rgb[2] = (v & 1) ? 255 : 0;
}

}  // namespace platform
