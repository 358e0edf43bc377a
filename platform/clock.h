// Today's date, in local time.
#pragma once

namespace platform {

struct calendardate {
    int year, month, day;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual calendardate today() = 0;
};

calendardate today();
// Installs a test double; nullptr puts the system clock back.
void setclock(Clock* clock);

}  // namespace platform
