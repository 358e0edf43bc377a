// The clock: today's date in local time, and the pause of the host drivers between polls.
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

// Sleeps about ms milliseconds. The host mouse and keyboard pause with it between polls that
// find nothing new, so a program waiting for input costs no processor time; test doubles of
// those interfaces never call it.
void nap(int ms);

}  // namespace platform
