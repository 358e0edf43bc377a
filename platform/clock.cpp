/*
 * Dates come through the replaceable clock behind current, while nap sleeps in real time whichever
 * clock is installed.
 */
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace platform {
namespace {

class HostClock final : public Clock {
public:
    calendardate today() override
    {
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
    }
};

HostClock hostclock;
Clock* current = &hostclock;

}  // namespace

calendardate today() { return current->today(); }
void setclock(Clock* clock) { current = clock ? clock : &hostclock; }

void nap(int ms)
{
    struct timespec t = {ms / 1000, long(ms % 1000) * 1000000L};
    // nanosleep leaves the unslept remainder in t, so a pause cut by a signal goes on instead of
    // starting again.
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

}  // namespace platform
