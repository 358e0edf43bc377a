/*
 * Gives the local date through a replaceable clock, the system's by default.
 */
#include "platform/clock.h"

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
        // tm counts years from 1900 and months from 0: 124 and 0 give 2024 and 1.
        return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
    }
};

HostClock hostclock;
Clock* current = &hostclock;

}  // namespace

calendardate today() { return current->today(); }
void setclock(Clock* clock) { current = clock ? clock : &hostclock; }

}  // namespace platform
