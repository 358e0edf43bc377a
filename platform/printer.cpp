/*
 * Opens the printer file on the first printer() call and hands out that stream from then on,
 * unless setprinter has put another in front of it. A failed open or write is reported once and
 * noted through notefailure.
 */
#include "platform/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/env.h"
#include "platform/runstatus.h"

namespace platform {
namespace {

FILE* installed = nullptr;
FILE* opened = nullptr;
std::string openedname;  // the name the file was opened by, for the messages
bool openfailed = false, writefailed = false;

FILE* openprinter()
{
    const char* named = getenv("PC98_PRN");
    openedname = named ? named : "PRN.TXT";
    // O_CLOEXEC keeps the descriptor out of programs started later. O_NOFOLLOW makes open fail
    // with ELOOP when PRN.TXT is a link, which the message below tells apart.
    int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (named ? 0 : O_NOFOLLOW);
    int fd = ::open(openedname.c_str(), flags, 0666);
    FILE* f = fd >= 0 ? ::fdopen(fd, "ab") : nullptr;
    if (f) return f;
    // Saved at once, since close may overwrite errno.
    int saved = errno;
    if (fd >= 0) ::close(fd);
    std::fflush(stdout);
    if (!named && saved == ELOOP)
        std::fputs(
            "pc98: cannot open the printer file PRN.TXT: it is a symbolic link, which is "
            "not written through\n",
            stderr);
    else
        std::fprintf(stderr, "pc98: cannot open the printer file %s: %s\n", openedname.c_str(),
                     std::strerror(saved));
    notefailure();
    return nullptr;
}

}  // namespace

FILE* printer()
{
    if (installed) return installed;
    if (!opened && !openfailed) {
        opened = openprinter();
        // Remembered so that later calls return nullptr without a second attempt or message.
        openfailed = !opened;
    }
    return opened;
}

void flushprinter()
{
    if (installed) {
        std::fflush(installed);
        return;
    }
    if (!opened) return;
    // ferror also catches a write that failed earlier, when stdio emptied its buffer by itself.
    bool failed = std::fflush(opened) != 0 || std::ferror(opened);
    if (failed && !writefailed) {
        writefailed = true;
        std::fflush(stdout);
        std::fprintf(stderr, "pc98: cannot write the printer file %s\n", openedname.c_str());
        notefailure();
    }
}

bool isprinter(FILE* f) { return f && (f == installed || f == opened); }

void setprinter(FILE* stream) { installed = stream; }

}  // namespace platform
