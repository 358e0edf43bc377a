// Calendar stepping: moving a dtrec to regular calendar dates (every n seconds, minutes,
// hours, days, months or years), for labelling a calendar axis.
//
// Here hour is a clock hour 0 to 23 (the caller converts from and to the UT + 9 convention).
// A field that overflows restarts at 0 (month at 1) and carries 1 into the next coarser field;
// the remainder is never taken along. After a month boundary the day is 0, which dt2jd reads
// as the last day of the previous month. February has 29 days in every year divisible by 4
// (1800, 1900 and 2100 included). A step n must be at least 1; a smaller n is taken as 1.
#pragma once
#include "records/dates.h"

namespace records {

// The units of dtceil.
constexpr int DTSECOND = 0;
constexpr int DTMINUTE = 1;
constexpr int DTHOUR = 2;
constexpr int DTDAY = 3;
constexpr int DTMONTH = 4;
constexpr int DTYEAR = 5;

// second + n; 60 or more: second 0 and incmin.
void addsecs(dtrec& dt, int n);
// minute + n; 60 or more: minute 0 and inchour.
void addmins(dtrec& dt, int n);
void incmin(dtrec& dt);
// hour + n; 24 or more: hour 0 and incday.
void addhours(dtrec& dt, int n);
void inchour(dtrec& dt);
// day + n; when that reaches the month's length less n / 2, day 0 of the next month instead.
void adddays(dtrec& dt, int n);
void incday(dtrec& dt);
// month + n; above 12: month 1 and incyear.
void addmonths(dtrec& dt, int n);
void incmonth(dtrec& dt);
// year + n; a year above 2099 becomes 2100.
void addyears(dtrec& dt, int n);
// year + 1, without a limit.
void incyear(dtrec& dt);
// Advances the field of unit (DTSECOND .. DTYEAR) to the next multiple of n strictly above
// its value, with the carries above, and clears the finer fields (second, minute, hour 0, day
// 0, month 1). A day equal to the month's length first becomes day 0 of the next month. A
// unit outside 0 to 5 moves no field.
void dtceil(dtrec& dt, int unit, int n);

}  // namespace records
