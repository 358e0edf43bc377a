#include "platform/device.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/cleanup.h"
#include "platform/dosfile.h"
#include "platform/env.h"
#include "platform/gcp.h"

namespace platform {
namespace {

// The directory of the emulated GCP, or "" when the name is not GCP or there is none.
std::string gcpdir(const char* name)
{
    if (strcasecmp(name, "GCP") != 0) return "";
    const char* dir = getenv("PC98_GCP");
    struct stat sb {};
    if (!dir || stat(dir, &sb) != 0 || !S_ISDIR(sb.st_mode)) return "";
    return dir;
}

// A stream that collects what is written and hands it to the device when it is closed.
struct gcpstream {
    std::string dir, bytes;
};

ssize_t gcpwrite(void* cookie, const char* buf, size_t n)
{
    static_cast<gcpstream*>(cookie)->bytes.append(buf, n);
    return ssize_t(n);
}

int gcpclose(void* cookie)
{
    auto* s = static_cast<gcpstream*>(cookie);
    int r = gcptake(s->dir, s->bytes);
    delete s;
    return r;
}

// Why a program found no hard-copy device, said once at its end: while the program runs its
// text screen may be cleared at any moment (pgram clears it at every click), so the reason
// is given after the last of that.
char nogcp[512];
void saynogcp()
{
    ssize_t w = ::write(2, nogcp, std::strlen(nogcp));
    (void)w;  // standard error is the last resort; nothing is left to tell a failure to
}

void notegcpmissing()
{
    if (nogcp[0]) return;
    const char* dir = getenv("PC98_GCP");
    if (dir)
        std::snprintf(nogcp, sizeof nogcp,
                      "pc98: PC98_GCP names no directory (%s): no hard copy was made\n", dir);
    else
        std::snprintf(nogcp, sizeof nogcp,
                      "pc98: no hard-copy device is set (PC98_GCP): no hard copy was made\n");
    atcleanup(saynogcp);
}

class HostDevices final : public Devices {
public:
    int isdevice(const char* name) override
    {
        if (!gcpdir(name).empty()) return 1;
        int answer = hostdevice(name);
        if (!answer && strcasecmp(name, "GCP") == 0) notegcpmissing();
        return answer;
    }

    FILE* open(const char* name) override
    {
        std::string dir = gcpdir(name);
        if (!dir.empty()) {
            cookie_io_functions_t io{};
            io.write = gcpwrite;
            io.close = gcpclose;
            auto* s = new gcpstream{dir, ""};
            FILE* f = fopencookie(s, "w", io);
            if (!f) delete s;
            return f;
        }
        int fd = ::open(hostpath(name).c_str(), O_WRONLY | O_NOCTTY);
        if (fd < 0) return nullptr;
        FILE* f = fdopen(fd, "w");
        if (!f) ::close(fd);
        return f;
    }

private:
    // A host file of that name that is a character device.
    static int hostdevice(const char* name)
    {
        // Not blocking: a FIFO without a reader would otherwise hold the open for ever; it
        // fails at once and is no device anyway.
        int fd = ::open(hostpath(name).c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return 0;
        struct stat sb {};
        bool chr = fstat(fd, &sb) == 0 && S_ISCHR(sb.st_mode);
        ::close(fd);
        return chr ? 1 : 0;
    }
};

HostDevices hostdevices;
Devices* current = &hostdevices;

}  // namespace

Devices& devices() { return *current; }
void setdevices(Devices* d) { current = d ? d : &hostdevices; }

}  // namespace platform
