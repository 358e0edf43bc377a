#include "platform/printer.h"

#include "platform/env.h"
#include "platform/textio.h"

namespace platform {
namespace {
FILE* installed = nullptr;
FILE* opened = nullptr;
}  // namespace

FILE* printer()
{
    if (installed) return installed;
    if (!opened) {
        const char* path = getenv("PC98_PRN");
        opened = std::fopen(path ? path : "PRN.TXT", "ab");
    }
    return opened;
}

void flushprinter()
{
    if (installed)
        std::fflush(installed);
    else if (opened)
        std::fflush(opened);
}

bool isprinter(FILE* f) { return f && (f == installed || f == opened); }

void setprinter(FILE* stream) { installed = stream; }

}  // namespace platform
