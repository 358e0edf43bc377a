// Helpers of the periodogram program tests: observation databases and report files of known
// stars, and reading screens back from plane dumps and screen files.
#pragma once
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "analysis/pgcore.h"
#include "db/db.h"
#include "tests/support/doubles.h"
#include "tests/support/files.h"

namespace kittest {

// std lines of a star whose magnitude is a sine of the period in days (amplitude 0.8 mag
// around 8.0), one every 1.37 days at whole hours from 2000 January 1 on.
inline std::vector<std::string> sinelines(const std::string& star, double period, int n)
{
    std::vector<std::string> lines;
    double jd0 = 2451545.0;  // 2000 January 1, 12 h UT
    for (int i = 0; i < n; i++) {
        int hours = int(std::lround(i * 1.37 * 24));
        double t = hours / 24.0;
        double m = 8.0 + 0.8 * std::sin(2 * M_PI * t / period);
        double jd = jd0 + t;
        // Calendar date of the UT day, hour as UT + 9 (12 h UT is hour 21).
        long z = long(std::floor(jd + 0.5));
        double f = jd + 0.5 - z;
        long a = long((z - 1867216.25) / 36524.25);
        long b = z + 1 + a - a / 4 + 1524;
        long c = long((b - 122.1) / 365.25);
        long d = long(365.25 * c);
        long e = long((b - d) / 30.6001);
        int day = int(b - d - long(30.6001 * e));
        int month = int(e < 14 ? e - 1 : e - 13);
        int year = int(month > 2 ? c - 4716 : c - 4715);
        int hour = int(std::lround(f * 24)) + 9;
        char line[80];
        std::snprintf(line, sizeof line, "%s %04d%02d%02d%02d %.2f ABC", star.c_str(), year, month,
                      day, hour, m);
        lines.push_back(line);
    }
    return lines;
}

// The files OBS.DBF and OBS.CTL of a new database holding the lines as keys.
inline std::map<std::string, std::string> obsdb(const std::vector<std::string>& lines)
{
    scopeddir dir;
    {
        capturefd out(stdout);
        db::createdb("OBS");
    }
    db::dbhandle* h = db::opendb("OBS", 100);
    for (const std::string& l : lines) db::dbinsert(h, l.c_str());
    db::closedb(h);
    return {{"OBS.DBF", dir.file("OBS.DBF")}, {"OBS.CTL", dir.file("OBS.CTL")}};
}

// The colour of a pixel of a plane dump (blue, red, green planes of 32768 bytes).
inline int pixel(const std::string& dump, int x, int y)
{
    if (dump.size() < 98304 || x < 0 || x > 639 || y < 0 || y > 399) return -1;
    int byte = 80 * y + x / 8, bit = 7 - x % 8, c = 0;
    for (int p = 0; p < 3; p++)
        if (uint8_t(dump[p * 32768 + byte]) >> bit & 1) c |= 1 << p;
    return c;
}

// The image of a .PGM screen file decoded (rows first to last, 80 bytes each); the rows in
// first and last.
inline std::string unpgm(const std::string& file, int* first, int* last)
{
    *first = uint8_t(file[0]) | uint8_t(file[1]) << 8;
    *last = uint8_t(file[2]) | uint8_t(file[3]) << 8;
    std::string img;
    for (size_t i = 4; i < file.size();) {
        uint8_t b = uint8_t(file[i]);
        if (b == 252) {
            img.append(uint8_t(file[i + 1]), '\0');
            i += 2;
        } else if (b == 253) {
            img.append(uint8_t(file[i + 2]), file[i + 1]);
            i += 3;
        } else if (b == 254) {
            img.append(uint8_t(file[i + 2]) | uint8_t(file[i + 3]) << 8, file[i + 1]);
            i += 4;
        } else {
            img += char(b);
            i += 1;
        }
    }
    return img;
}

// Rows first to last of a plane dump as a screen file holds them: the OR of the planes.
inline std::string orplanes(const std::string& dump, int first, int last)
{
    std::string img;
    for (int i = 80 * first; i < 80 * (last + 1); i++)
        img += char(dump[i] | dump[32768 + i] | dump[65536 + i]);
    return img;
}

}  // namespace kittest
