// Helpers of the small report-file filters.
#include "reports/filters.h"

#include <cctype>
#include <cstdio>

#include "records/dates.h"

namespace reports {

namespace {

// Plain comparisons take a negative char as it is, whereas std::isspace in leadnum needs the cast
// to unsigned char.
bool digit(char c) { return c >= '0' && c <= '9'; }

// The first word of a line (up to its first blank, or the whole line) and the rest from that
// blank on.
void splitfirst(const std::string& line, std::string& first, std::string& rest)
{
    size_t b = line.find(' ');
    first = line.substr(0, b);
    // The rest keeps its leading blank, so the callers can join a new first word to it without
    // adding a separator.
    rest = b == std::string::npos ? "" : line.substr(b);
}

}  // namespace

double leadnum(const char* text)
{
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    double sign = 1.0;
    if (*p == '+' || *p == '-') sign = *p++ == '-' ? -1.0 : 1.0;
    double v = 0.0;
    // Set by a digit on either side of the point, so "5." and ".5" are numbers while "-" or "."
    // alone gives 0.0.
    bool any = false;
    for (; digit(*p); ++p, any = true) v = v * 10.0 + (*p - '0');
    if (*p == '.') {
        double scale = 0.1;
        // Each digit weighs a tenth of the one before: "2.75" adds 7 * 0.1 and 5 * 0.01 to 2. A
        // second point ends the number.
        for (++p; digit(*p); ++p, any = true, scale *= 0.1) v += (*p - '0') * scale;
    }
    return any ? sign * v : 0.0;
}

int isnumstr(const std::string& text)
{
    if (text.empty()) return 0;
    for (char c : text)
        if (!digit(c) && c != '.') return 0;
    return 1;
}

int isdigstr(const std::string& text)
{
    if (text.empty()) return 0;
    for (char c : text)
        if (!digit(c)) return 0;
    return 1;
}

int32_t datenum(const char* text)
{
    return records::ymd2jd(records::getyear(text), records::dig2(text + 4),
                           records::dig2(text + 6));
}

std::string prjdate(const std::string& line)
{
    if (line.empty() || !digit(line[0])) return line + "\n";
    std::string first, rest;
    splitfirst(line, first, rest);
    if (!isnumstr(first)) return line + "\n";
    double jd = leadnum(first.c_str());
    std::string out;
    if (jd >= 2378496.0 && jd <= 2488069.0) {
        char buf[16];
        records::jd2str(buf, jd);
        out = buf;
    }
    return out + rest + "\n";
}

std::string prjd(const std::string& line)
{
    if (line.empty() || !digit(line[0])) return line + "\n";
    std::string first, rest;
    splitfirst(line, first, rest);
    // Digits only, so a first word with a point, such as "2451545.5", leaves the line unchanged
    // here, while prjdate accepts it.
    if (!isdigstr(first)) return line + "\n";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%10.4f", records::str2jd(first.c_str()));
    return buf + rest + "\n";
}

}  // namespace reports
