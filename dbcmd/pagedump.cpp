// pagedump: lists the keys of every page of a .DBF file in file order. It reads the page
// format alone (no control file, no links), so it works on a damaged database too.
#include <cstdio>
#include <cstring>

#include "db/page.h"
#include "platform/dosfile.h"
#include "platform/runstatus.h"

namespace {

bool letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A sound page: every key up to its NUL, at most 60 bytes.
void listkeys(const uint8_t* page, int n)
{
    for (int i = 0; i < n; ++i) {
        const char* k = db::pg::key(page, i);
        std::fwrite(k, 1, strnlen(k, db::KEYLEN), stdout);
        std::putchar('\n');
    }
}

// A page with a count out of range: the slots that begin with a letter, each cut at its first
// control byte, 0x7F or 8-bit byte.
void listsuspect(const uint8_t* page)
{
    std::fputs("number error, all listed here\n", stdout);
    for (int i = 0; i < db::MAXDATA; ++i) {
        const unsigned char* k = db::pg::entryat(page, i);
        if (!letter(k[0])) continue;
        int len = 0;
        while (len < db::KEYLEN && k[len] >= 0x20 && k[len] < 0x7F) ++len;
        std::fwrite(k, 1, len, stdout);
        std::putchar('\n');
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return platform::usage("Usage: pagedump fbname.dbf [>out]\n", 1);
    platform::FileSystem& fs = platform::files();
    int fd = fs.open(argv[1], platform::openmode::readwrite);
    if (fd < 0) {
        std::fputs("open error\n", stderr);
        return platform::endrun(1);
    }

    static uint8_t page[db::PAGESIZE];
    for (int32_t pos = 0;; pos += db::PAGESIZE) {
        // A short last page shows zeros, never the keys of the page before it.
        std::memset(page, 0, sizeof page);
        if (fs.seek(fd, pos, platform::whence::set) < 0) break;
        if (fs.read(fd, page, db::PAGESIZE) <= 0) break;
        int n = db::pg::ndata(page);
        if (n >= 1 && n <= db::MAXDATA)
            listkeys(page, n);
        else
            listsuspect(page);
        if (pos > INT32_MAX - db::PAGESIZE) break;
    }
    fs.close(fd);
    return platform::endrun(0);
}
