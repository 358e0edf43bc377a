// capenc -N PATH: writes the current graphics screen (the memory named by PC98_VRAM) to PATH
// as a GIF file; '\' in PATH means '/'. An existing file is never replaced.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/env.h"
#include "platform/gifout.h"
#include "platform/runstatus.h"
#include "platform/vram.h"

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "-N") != 0 || !*argv[2])
        return platform::usage("usage: capenc -N path\n", 2);
    std::string path = argv[2];
    for (char& c : path)
        if (c == '\\') c = '/';

    const char* vrampath = platform::getenv("PC98_VRAM");
    if (!vrampath) {
        std::fputs("capenc: no graphics screen (PC98_VRAM is not set)\n", stderr);
        return 1;
    }
    // The screen is only read: never written, nor made when it is not there.
    const uint8_t* mem = platform::mapvram(vrampath, platform::vrammap::readonly);
    if (!mem) {
        if (errno == EINVAL)
            std::fprintf(stderr, "capenc: %s is no graphics screen\n", vrampath);
        else
            std::fprintf(stderr, "capenc: cannot map %s: %s\n", vrampath, std::strerror(errno));
        return 1;
    }

    if (platform::writegif(mem, path) != 0) {
        if (errno == EEXIST)
            std::fprintf(stderr, "capenc: %s exists, not replaced\n", path.c_str());
        else
            std::fprintf(stderr, "capenc: cannot write %s: %s\n", path.c_str(),
                         std::strerror(errno));
        return 1;
    }
    return 0;
}
