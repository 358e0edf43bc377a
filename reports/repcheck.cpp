// Options, help text and level-1 warnings of the report checkers.
#include "reports/repcheck.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "records/dates.h"
#include "records/stdline.h"

namespace reports {

namespace {

// The names DOS gives the console, printer, auxiliary and hard-copy devices: a file of that
// name would be the device, so an observer may not be called so.
bool devicename(const std::string& code)
{
    return code == "Con" || code == "Prn" || code == "Aux" || code == "Gcp";
}

// A range test rather than isalpha, so that neither the locale nor a char with a negative value
// changes the result.
bool asciiletter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The n-th word (0 first) of a line whose words are separated by single blanks.
std::string word(const char* line, int n)
{
    const char* p = line;
    for (int i = 0; i < n && p; ++i) {
        p = std::strchr(p, ' ');
        if (p) ++p;
    }
    if (!p) return "";
    return std::string(p, std::strcspn(p, " "));
}

// Warnings 1 and 2, shared by both forms of the warning check.
int namehour(const char* line, bool hour)
{
    if (chkname(line)) return 1;
    std::string date = word(line, 1);
    if (hour && date.size() >= 10 && std::isdigit(static_cast<unsigned char>(date[8]))) {
        int h = records::dig2(date.c_str() + 8);
        if (h < 17 || h > 30) return 2;
    }
    return 0;
}

}  // namespace

repopts chkopt(int argc, char** argv)
{
    repopts o;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // An option is '-' or '/' followed by a letter; anything else ("-1", "--W3", a lone
        // "-") is no option and is passed over without a word.
        if ((a[0] != '-' && a[0] != '/') || !asciiletter(a[1])) continue;
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(a[1])));
        if (c == 'H') {
            o.help = true;
            return o;
        } else if (c == 'W') {
            o.level = 1;
            if (std::isdigit(static_cast<unsigned char>(a[2]))) {
                // The decimal number that follows; a huge one still means the top level.
                long n = 0;
                for (const char* p = a + 2; std::isdigit(static_cast<unsigned char>(*p)); ++p)
                    n = n < 1000 ? n * 10 + (*p - '0') : 9999;
                o.level = static_cast<int16_t>(n);
            }
        } else if (c == 'M') {
            o.month = false;
        } else if (c == 'T') {
            o.hour = false;
        } else {
            std::fprintf(stderr, "unknown option %s\n", a + 1);
        }
    }
    return o;
}

const char REPHELP[] =
    "Usage: repval [options] <infile >outfile\n"
    "options: -W list warnings (default level 1)\n"
    "         -W1 syntax warnings\n"
    "         -W2 star name check using VARTYPE\n"
    "         -W3 mag jump check\n"
    "         -M no check about month\n"
    "         -T no check about time\n"
    "         -H help message\n";

int chkname(const char* line)
{
    static const char bad[] = "!\"#$%&*,/<>@\\|";
    for (const char* p = line; *p && *p != ' '; ++p)
        if (std::strchr(bad, *p)) return 1;
    return 0;
}

int stdwarn(const char* line, bool hour)
{
    if (int w = namehour(line, hour)) return w;
    std::string obs = word(line, 3);
    if (obs.size() != 3 || !asciiletter(obs[0]) || !asciiletter(obs[1]) || !asciiletter(obs[2]) ||
        devicename(obs))
        return 3;
    return 0;
}

int filterwarn(const char* line)
{
    if (int w = namehour(line, true)) return w;
    std::string obs = word(line, 3);
    if (obs.size() != 3 || !(obs[0] >= 'A' && obs[0] <= 'Z') || !(obs[1] >= 'a' && obs[1] <= 'z') ||
        !(obs[2] >= 'a' && obs[2] <= 'z') || devicename(obs))
        return 3;
    return 0;
}

int chkstd(const std::string& line)
{
    if (line.find('\0') == std::string::npos) return records::chkline(line.c_str());
    if (line.size() > records::STDLINEMAX) return 1;
    long blanks = 0;
    for (char c : line) blanks += c == ' ';
    return blanks == 3 || blanks == 4 ? 3 : 2;
}

int chksyntax(long lineno, const std::string& text, const repopts& o)
{
    const char* line = text.c_str();
    int code = chkstd(text);
    if (code != 0) {
        std::printf("line %ld error %d: %s\n", lineno, code, line);
        return 1;
    }
    if (o.level > 0) {
        int w = stdwarn(line, o.hour);
        if (w != 0) std::printf("line %ld warning %d: %s\n", lineno, w, line);
    }
    return 0;
}

}  // namespace reports
