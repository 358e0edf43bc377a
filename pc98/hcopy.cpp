/*
 * Sends a one-line copy command for a screen rectangle to a character device and reports 0 or -1.
 * Both sizes run through one routine, which does its checks before hiding the pointer, so each
 * hide is matched by a show.
 */
#include "pc98/hcopy.h"

#include <cstdio>

#include "pc98/mouse.h"
#include "platform/device.h"
#include "platform/printer.h"

namespace pc98 {

namespace {

int16_t hcopy(pcstate& pc, rect r, char size)
{
    if (pc.hcdevice == -1) {
        pc.hcdevice = isdevice("GCP");
        if (pc.hcdevice == 0) std::fputs("No hardcopy device\r\n", stderr);
    }
    if (pc.hcdevice == 0) return -1;
    if (r.x0 < 0 || r.x1 > 639 || r.y0 < 0 || r.y1 > 399 || r.x0 > r.x1 || r.y0 > r.y1) return -1;
    FILE* dev = platform::devices().open("GCP");
    if (!dev) {
        std::fputs("Hardcopy device open error\r\n", stderr);
        return -1;
    }
    msoff(pc);
    platform::flushprinter();
    // Within the checked ranges each number takes exactly four digits: 0, 639, 0, 399 at size L
    // gives C0000063900000399L, 18 characters.
    int written = std::fprintf(dev, "C%04d%04d%04d%04d%c", r.x0, r.x1, r.y0, r.y1, size);
    // A command the device did not take is a failed copy, not a done one.
    bool ok = written == 18 && std::fflush(dev) == 0 && !std::ferror(dev);
    if (std::fclose(dev) != 0) ok = false;
    platform::flushprinter();
    mson(pc);
    return ok ? 0 : -1;
}

}  // namespace

int16_t hcopyl(pcstate& pc, rect r) { return hcopy(pc, r, 'L'); }
int16_t hcopys(pcstate& pc, rect r) { return hcopy(pc, r, 'S'); }

int16_t isdevice(const char* name) { return platform::devices().isdevice(name) ? 1 : 0; }

}  // namespace pc98
