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

uint8_t* mapvram(const std::string& path, bool create)
{
    int fd = open(path.c_str(), create ? O_RDWR | O_CREAT : O_RDWR, 0600);
    if (fd < 0) return nullptr;
    struct stat sb {};
    if (fstat(fd, &sb) != 0) {
        close(fd);
        return nullptr;
    }
    off_t size = sb.st_size;
    if (create && size < VRAMSIZE) {
        if (ftruncate(fd, VRAMSIZE) != 0) {
            close(fd);
            return nullptr;
        }
        size = VRAMSIZE;
    }
    if (size < PLANEBYTES) {
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    // The whole block first as private memory, then the file over as much of it as it holds.
    void* base =
        mmap(nullptr, VRAMSIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    size_t len = size >= VRAMSIZE ? VRAMSIZE : PLANEBYTES;
    void* m = mmap(base, len, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, 0);
    int saved = errno;
    close(fd);
    if (m == MAP_FAILED) {
        munmap(base, VRAMSIZE);
        errno = saved;
        return nullptr;
    }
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
        mapped = mapvram(path, true);
        if (!mapped) cannotmap(path);
        return mapped;
    }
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
    mapped = mapvram(temppath, true);
    if (!mapped) cannotmap(temppath);
    setenv("PC98_VRAM", temppath, 1);
    return mapped;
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
