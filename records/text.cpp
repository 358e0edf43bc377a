#include "records/text.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace records {

namespace {

// A decimal number read as atoi reads it, within len bytes.
struct decimal {
    bool minus = false;
    uint32_t low = 0;   // the value of the digits modulo 2^32
    bool wide = false;  // the value is 2^32 or more
};

// Reads white space first when white is set, then an optional sign and the digits.
decimal readdecimal(const char* text, size_t len, bool white)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    decimal d;
    size_t i = 0;
    if (white)
        while (i < len && std::isspace(p[i])) ++i;
    if (i < len && (p[i] == '+' || p[i] == '-')) d.minus = p[i++] == '-';
    for (; i < len && std::isdigit(p[i]); ++i) {
        uint64_t v = uint64_t(d.low) * 10 + uint64_t(p[i] - '0');
        d.wide = d.wide || v > UINT32_MAX;
        d.low = uint32_t(v);
    }
    return d;
}

// The number kept in 16 bits, as a 16-bit integer wraps.
int16_t wrap16(const decimal& d)
{
    uint32_t v = d.minus ? 0u - d.low : d.low;
    return int16_t(uint16_t(v & 0xFFFF));
}

// Copies n bytes of text into out and ends them with a NUL.
void copyn(char* out, const char* text, size_t n)
{
    std::memcpy(out, text, n);
    out[n] = '\0';
}

}  // namespace

void firstword(char* out, size_t size, const char* text)
{
    if (size == 0) return;
    copyn(out, text, std::min(std::strcspn(text, " "), size - 1));
}

std::string firstword(const std::string& text) { return text.substr(0, text.find(' ')); }

std::string spaceword(const std::string& text)
{
    static const char white[] = " \t\n\v\f\r";
    size_t from = text.find_first_not_of(white);
    if (from == std::string::npos) return "";
    size_t to = text.find_first_of(white, from);
    return text.substr(from, to == std::string::npos ? to : to - from);
}

void chopnl(char* text)
{
    if (char* p = std::strchr(text, '\n')) *p = '\0';
    if (char* p = std::strchr(text, '\r')) *p = '\0';
}

void chopnl(std::string& text)
{
    size_t nl = text.find('\n');
    if (nl != std::string::npos) text.resize(nl);
    size_t cr = text.find('\r');
    if (cr != std::string::npos) text.resize(cr);
}

int countch(const char* text, char ch)
{
    int n = 0;
    for (; *text; ++text)
        if (*text == ch) ++n;
    return n;
}

int16_t atoi16(const char* text, size_t len) { return wrap16(readdecimal(text, len, true)); }

int16_t atoi16(const char* text) { return atoi16(text, SIZE_MAX); }

int16_t int16at(const char* text) { return wrap16(readdecimal(text, SIZE_MAX, false)); }

int32_t atoi32(const char* text)
{
    decimal d = readdecimal(text, SIZE_MAX, true);
    if (d.wide || d.low > (d.minus ? uint32_t(INT32_MAX) + 1 : uint32_t(INT32_MAX)))
        return d.minus ? INT32_MIN : INT32_MAX;
    return int32_t(d.minus ? -int64_t(d.low) : int64_t(d.low));
}

void copycut(char* out, const char* text, size_t max) { copyn(out, text, strnlen(text, max)); }

std::string keystr(const db::cursor& c) { return std::string(c.key, strnlen(c.key, db::KEYLEN)); }

bool keytext(const std::string& text)
{
    return text.size() <= static_cast<size_t>(db::KEYLEN - 1) &&
           text.find('\0') == std::string::npos;
}

const char* monthname(int month, const char* other)
{
    static const char* const names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return month >= 1 && month <= 12 ? names[month - 1] : other;
}

}  // namespace records
