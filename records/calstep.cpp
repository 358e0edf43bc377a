// Stepping a dtrec by calendar units, field by field with carries.
#include "records/calstep.h"

namespace records {

namespace {

// Month lengths by month 0 to 12; February is set for the record's year before each use.
struct monthlengths {
    int16_t len[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    void setfeb(int year) { len[2] = (year % 4 == 0) ? 29 : 28; }
    int of(int month) const { return (month >= 0 && month <= 12) ? len[month] : 0; }
};

// Keeps the steps moving forward and the divisions in dtceil clear of a zero divisor.
int atleast1(int n) { return n < 1 ? 1 : n; }

int16_t i16(int v) { return static_cast<int16_t>(v); }

}  // namespace

// Restarting at 0 keeps the steps regular within each minute: second 45 + 20 gives second 0 of the
// next minute, not 5.
void addsecs(dtrec& dt, int n)
{
    int s = dt.second + atleast1(n);
    if (s >= 60) {
        dt.second = 0;
        incmin(dt);
    } else {
        dt.second = i16(s);
    }
}

void addmins(dtrec& dt, int n)
{
    int m = dt.minute + atleast1(n);
    if (m >= 60) {
        dt.minute = 0;
        inchour(dt);
    } else {
        dt.minute = i16(m);
    }
}

void incmin(dtrec& dt) { addmins(dt, 1); }

void addhours(dtrec& dt, int n)
{
    int h = dt.hour + atleast1(n);
    if (h >= 24) {
        dt.hour = 0;
        incday(dt);
    } else {
        dt.hour = i16(h);
    }
}

void inchour(dtrec& dt) { addhours(dt, 1); }

void adddays(dtrec& dt, int n)
{
    n = atleast1(n);
    monthlengths ml;
    ml.setfeb(dt.year);
    int d = dt.day + n;
    // With n = 10 January's limit is 31 - 5 = 26, so day 20 + 10 = 30 becomes February 0 and no
    // step lands just short of the month boundary. With n = 1 the limit is the full length.
    if (d >= ml.of(dt.month) - n / 2) {
        dt.day = 0;
        incmonth(dt);
    } else {
        dt.day = i16(d);
    }
}

void incday(dtrec& dt) { adddays(dt, 1); }

void addmonths(dtrec& dt, int n)
{
    int m = dt.month + atleast1(n);
    if (m > 12) {
        dt.month = 1;
        incyear(dt);
    } else {
        dt.month = i16(m);
    }
}

void incmonth(dtrec& dt) { addmonths(dt, 1); }

void addyears(dtrec& dt, int n)
{
    int y = dt.year + atleast1(n);
    dt.year = i16(y > 2099 ? 2100 : y);
}

void incyear(dtrec& dt) { dt.year = i16(dt.year + 1); }

void dtceil(dtrec& dt, int unit, int n)
{
    n = atleast1(n);
    monthlengths ml;
    ml.setfeb(dt.year);
    // Renaming the last day keeps the result ahead of the input: January 31, hour 5, by one
    // DTMONTH goes through February 0 to March 0, where a step from January would give February 0,
    // hour 0, five hours earlier.
    if (dt.day == ml.of(dt.month)) {
        dt.day = 0;
        incmonth(dt);
    }
    switch (unit) {
    case DTSECOND: {
        // A value already on a multiple moves on too: with n = 15, second 37 gives 45, and 45
        // gives 60, which carries.
        int s = (dt.second / n + 1) * n;
        if (s >= 60) {
            dt.second = 0;
            incmin(dt);
        } else {
            dt.second = i16(s);
        }
        break;
    }
    case DTMINUTE: {
        int m = (dt.minute / n + 1) * n;
        if (m >= 60) {
            dt.minute = 0;
            inchour(dt);
        } else {
            dt.minute = i16(m);
        }
        break;
    }
    case DTHOUR: {
        int h = (dt.hour / n + 1) * n;
        if (h >= 24) {
            dt.hour = 0;
            incday(dt);
        } else {
            dt.hour = i16(h);
        }
        break;
    }
    case DTDAY: {
        int d = (dt.day / n + 1) * n;
        ml.setfeb(dt.year);
        if (d >= ml.of(dt.month) - n / 2) {
            dt.day = 0;
            incmonth(dt);
        } else {
            dt.day = i16(d);
        }
        break;
    }
    case DTMONTH: {
        // Months start at 1, so steps count from January: month 5 with n = 3 gives (4 / 3 + 1) * 3
        // + 1 = 7.
        int m = ((dt.month - 1) / n + 1) * n + 1;
        if (m > 12) {
            dt.month = 1;
            incyear(dt);
        } else {
            dt.month = i16(m);
        }
        break;
    }
    case DTYEAR: dt.year = i16((dt.year / n + 1) * n); break;
    default: break;
    }
    // Without this, 10:20 stepped by one hour would become 11:20 instead of 11:00.
    if (unit > DTSECOND) dt.second = 0;
    if (unit > DTMINUTE) dt.minute = 0;
    if (unit > DTHOUR) dt.hour = 0;
    if (unit > DTDAY) dt.day = 0;
    if (unit > DTMONTH) dt.month = 1;
}

}  // namespace records
