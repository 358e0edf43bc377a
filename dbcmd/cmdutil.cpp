/*
 * Reduces raw argument and line text to bounded numbers, single words and storable keys; the
 * functions share no state and can be called in any order.
 */
#include "dbcmd/cmdutil.h"

#include <cctype>
#include <cstring>

#include "db/page.h"

namespace dbcmd {

int32_t atoi32(const char* text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (std::isspace(*p)) ++p;
    bool minus = false;
    if (*p == '+' || *p == '-') minus = *p++ == '-';
    int64_t v = 0;
    for (; std::isdigit(*p); ++p) {
        v = v * 10 + (*p - '0');
        // Capping here keeps v * 10 from overflowing 64 bits however many digits follow, and the
        // cap still lies outside both limits below: 99999999999 ends as INT32_MAX.
        if (v > INT64_C(1) << 32) v = INT64_C(1) << 32;  // already beyond either end
    }
    if (minus) v = -v;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

void chopline(std::string& line)
{
    size_t nl = line.find('\n');
    if (nl != std::string::npos) line.resize(nl);
    size_t cr = line.find('\r');
    if (cr != std::string::npos) line.resize(cr);
}

// Without a blank, find gives npos and substr takes the whole text; a leading blank gives an empty
// word.
std::string headword(const std::string& text) { return text.substr(0, text.find(' ')); }

std::string spaceword(const std::string& text)
{
    static const char white[] = " \t\n\v\f\r";
    size_t from = text.find_first_not_of(white);
    if (from == std::string::npos) return "";
    size_t to = text.find_first_of(white, from);
    return text.substr(from, to == std::string::npos ? to : to - from);
}

bool keytext(const std::string& text)
{
    return text.size() <= static_cast<size_t>(db::KEYLEN - 1) &&
           text.find('\0') == std::string::npos;
}

}  // namespace dbcmd
