#include "platform/answer.h"

#include <cstdio>
#include <cstdlib>

#include "platform/keys.h"

namespace platform {
namespace {

// The next byte of an answer, or -1 at the end of the input; 0x1A is the end too and stays
// unread.
int nextbyte(Keyboard& kb)
{
    int c = kb.inbyte();
    if (c == 0x1A) {
        kb.unbyte(c);
        return -1;
    }
    return c;
}

// The character classes of the C locale, which the programs never leave.
bool blank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool digit(int c) { return c >= '0' && c <= '9'; }
bool hexdigit(int c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int lower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Takes the bytes of a word after its first letter ("an" of "nan"), in either case, into
// text: false at the first byte that differs (taken too) or at the end of the input.
bool restof(Keyboard& kb, const char* rest, std::string& text)
{
    for (const char* p = rest; *p; p++) {
        int c = nextbyte(kb);
        if (c < 0 || lower(c) != *p) return false;
        text += char(c);
    }
    return true;
}

// The text of a number that begins with c, after its sign: digits with one decimal point and
// an exponent ("0x" and hexadecimal digits with a binary exponent "p"). The byte that cannot
// continue it is given back. False when no digit could be part of it.
bool numbertext(Keyboard& kb, int c, std::string& text)
{
    size_t start = text.size();
    bool hex = false, digits = false, dot = false, exp = false;
    char expchar = 'e';
    if (c == '0') {
        text += char(c);
        c = nextbyte(kb);
        if (lower(c) == 'x') {
            text += char(c);
            hex = true;
            expchar = 'p';
            c = nextbyte(kb);
        } else {
            digits = true;
        }
    }
    for (;;) {
        if (digit(c) || (hex && !exp && hexdigit(c))) {
            text += char(c);
            digits = true;
        } else if (exp && text.back() == expchar && (c == '+' || c == '-')) {
            text += char(c);
        } else if (digits && !exp && lower(c) == expchar) {
            text += expchar;
            exp = dot = true;
        } else if (!dot && c == '.') {
            text += char(c);
            dot = true;
        } else {
            kb.unbyte(c);
            break;
        }
        c = nextbyte(kb);
        if (c < 0) break;
    }
    return text.size() > start + (hex ? 2 : 0);
}

// Where standard input stood after the last number read, and on which keyboard: the line of
// that number is open there until another byte is taken.
Keyboard* numberkb = nullptr;
unsigned long numberend = 0;

}  // namespace

bool readanswer(std::string& line)
{
    Keyboard& kb = keyboard();
    line.clear();
    int c = nextbyte(kb);
    if (c < 0) return false;
    while (c >= 0 && c != '\n') {
        line += char(c);
        c = nextbyte(kb);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

void putprompt(const char* prompt)
{
    std::fputs(prompt, stdout);
    std::fflush(stdout);
}

std::string askline(const char* prompt)
{
    putprompt(prompt);
    std::string line;
    readanswer(line);
    return line;
}

int readnumber(double* v)
{
    Keyboard& kb = keyboard();
    int c;
    do {
        c = nextbyte(kb);
    } while (blank(c));
    if (c < 0) return -1;
    std::string text;
    if (c == '+' || c == '-') {
        text += char(c);
        c = nextbyte(kb);
        if (c < 0) return 0;
    }
    if (lower(c) == 'n') {
        text += char(c);
        if (!restof(kb, "an", text)) return 0;
    } else if (lower(c) == 'i') {
        text += char(c);
        if (!restof(kb, "nf", text)) return 0;
        c = nextbyte(kb);
        if (lower(c) == 'i') {
            text += char(c);
            if (!restof(kb, "nity", text)) return 0;
        } else {
            kb.unbyte(c);
        }
    } else if (!numbertext(kb, c, text)) {
        return 0;
    }
    char* end = nullptr;
    double x = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return 0;
    *v = x;
    numberkb = &kb;
    numberend = kb.inpos();
    return 1;
}

int readnumberor(double* v)
{
    Keyboard& kb = keyboard();
    bool afternumber = numberkb == &kb && numberend == kb.inpos();
    for (;;) {
        int c = nextbyte(kb);
        if (c < 0) return -1;
        if (c == '\n') {
            if (!afternumber) return 2;
            afternumber = false;  // the end of the line the number before stood on
            continue;
        }
        if (!blank(c)) {
            kb.unbyte(c);
            return readnumber(v);
        }
    }
}

}  // namespace platform
