// obsgen: writes synthetic visual observations as std report lines.
//
// A handful of model stars (dwarf novae with outbursts, Miras, Cepheids, an eclipsing binary,
// an R CrB star, a semiregular giant and a nova that appears late) are watched night by night
// by observers with their own personal offsets, scatter and limiting magnitudes. Cloudy nights
// leave gaps, stars below an observer's limit are reported as fainter-than observations, some
// estimates carry an uncertainty mark, and a small share of lines is damaged the way hand-typed
// reports are. Everything follows from the seed, so a run is reproducible.
//
// Usage: obsgen [-s seed] [-f YYYYMMDD] [-n days] [-x stars] [-k observers] [-b rate]
//               [-o prefix] [-t typefile]
//   -s  seed of the random numbers (default 1)
//   -f  first night (default 20261001); -n number of nights (default 92)
//   -x  extra stars beyond the model stars, -k extra observers (for benchmarks of any size)
//   -b  share of damaged lines, 0 to 1 (default 0.004)
//   -o  one report file per month, named prefix + YYMM + ".STD"; else everything to stdout
//   -t  writes "NAME TYPE" for every star to typefile
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/runstatus.h"

namespace {

// Random numbers whose sequence is the same on every platform: the engine's output is fixed
// by the standard, the distributions are our own.
struct rng {
    std::mt19937_64 eng;
    explicit rng(uint64_t seed) : eng(seed) {}
    double uniform() { return static_cast<double>(eng() >> 11) * (1.0 / 9007199254740992.0); }
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double normal()
    {
        double u1 = uniform();
        double u2 = uniform();
        if (u1 < 1e-300) u1 = 1e-300;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
    }
    bool chance(double p) { return uniform() < p; }
};

const double twopi = 2.0 * M_PI;

double frac(double x) { return x - std::floor(x); }

// A smooth asymmetric cycle: max at phase 0, min at phase f, back to max at phase 1.
double cycle(double phase, double f, double bright, double faint)
{
    double x = phase < f ? 0.5 * phase / f : 0.5 + 0.5 * (phase - f) / (1.0 - f);
    return bright + (faint - bright) * (0.5 - 0.5 * std::cos(twopi * x));
}

enum class kind { dwarfnova, mira, cepheid, eclipsing, rcb, semireg, nova };

struct outburst {
    double start, rise, plateau, peak, decline;
};

struct star {
    std::string name, type;
    kind k;
    double bright, faint;   // brightest and faintest magnitude of the model
    double period, epoch;   // days
    double t0;              // fade (R CrB) or discovery (nova) night
    double hourlo, hourhi;  // hours (UT+9) in which the star is well placed in the evening sky
    std::vector<outburst> bursts;
};

struct observer {
    std::string code;
    double offset, scatter, limit;
    double activity;   // chance of observing on a clear night
    double watch;      // chance of taking each star on a night out
    bool hoursonly;    // writes the date with the hour alone
    bool photometric;  // two decimals and mode V, no estimates below its limit
    double start;      // usual start of the night (hour)
};

// The magnitude of the model star at time t (days from the first night).
double truemag(const star& s, double t)
{
    switch (s.k) {
    case kind::dwarfnova: {
        double m = s.faint;
        for (const outburst& o : s.bursts) {
            double d = t - o.start;
            double v;
            if (d < 0) continue;
            if (d < o.rise)
                v = s.faint - (s.faint - o.peak) * d / o.rise;
            else if (d < o.rise + o.plateau)
                v = o.peak + 0.04 * (d - o.rise);
            else
                v = o.peak + 0.04 * o.plateau + o.decline * (d - o.rise - o.plateau);
            m = std::min(m, v);
        }
        return m;
    }
    case kind::mira: return cycle(frac((t + s.epoch) / s.period), 0.6, s.bright, s.faint);
    case kind::cepheid: return cycle(frac((t + s.epoch) / s.period), 0.7, s.bright, s.faint);
    case kind::eclipsing: {
        double ph = frac((t + s.epoch) / s.period);
        double d = std::min(ph, 1.0 - ph) * s.period;  // days from primary minimum
        double half = 0.2;
        double m = s.bright;
        if (d < half) m += (s.faint - s.bright) * (1.0 - (d / half) * (d / half));
        double d2 = std::fabs(ph - 0.5) * s.period;
        if (d2 < half) m += 0.06 * (1.0 - (d2 / half) * (d2 / half));
        return m;
    }
    case kind::rcb: {
        if (t < s.t0) return s.bright;
        double fade = s.bright + 0.35 * (t - s.t0);
        if (fade < s.faint) return fade;
        double bottom = s.t0 + (s.faint - s.bright) / 0.35;
        return std::max(s.bright, s.faint - 0.03 * std::max(0.0, t - bottom - 15.0));
    }
    case kind::semireg:
        return 0.5 * (s.bright + s.faint) +
               0.35 * (s.faint - s.bright) * std::sin(twopi * (t + s.epoch) / s.period) +
               0.15 * (s.faint - s.bright) *
                   std::sin(twopi * (t + s.epoch) / (s.period * 0.37) + 1.0);
    case kind::nova: return s.bright + 1.8 * std::log10(1.0 + (t - s.t0) / 2.0);
    }
    return s.faint;
}

void makebursts(star& s, rng& r, double days, double every, double len)
{
    for (double t = -60 + r.uniform(0, every); t < days + 10; t += every * r.uniform(0.75, 1.25)) {
        bool longone = r.chance(0.4);
        outburst o;
        o.start = t;
        o.rise = r.uniform(1.0, 2.0);
        o.plateau = longone ? len * r.uniform(1.2, 1.8) : len * r.uniform(0.2, 0.5);
        o.peak = s.bright + r.uniform(0.0, 0.5);
        o.decline = r.uniform(0.35, 0.6);
        s.bursts.push_back(o);
    }
}

std::vector<star> modelstars(rng& r, double days)
{
    std::vector<star> v;
    auto add = [&](const char* name, const char* type, kind k, double b, double f, double p,
                   double lo, double hi) -> star& {
        star s{name, type, k, b, f, p, r.uniform(0, p > 0 ? p : 1), 0, lo, hi, {}};
        v.push_back(s);
        return v.back();
    };
    makebursts(add("CYGSS", "UGSS", kind::dwarfnova, 8.3, 12.0, 0, 18.0, 23.0), r, days, 50, 8);
    makebursts(add("UMASU", "UGSU", kind::dwarfnova, 11.2, 14.8, 0, 24.0, 29.5), r, days, 16, 3);
    makebursts(add("GEMU", "UGSS+E", kind::dwarfnova, 9.2, 14.6, 0, 23.0, 29.5), r, days, 105, 10);
    add("CETomicron", "M", kind::mira, 3.2, 9.3, 332, 19.0, 26.0);
    add("CYGchi", "M", kind::mira, 5.2, 13.4, 408, 18.0, 22.5);
    add("CEPdelta", "DCEP", kind::cepheid, 3.5, 4.4, 5.366249, 18.0, 29.0);
    add("AQLeta", "DCEP", kind::cepheid, 3.5, 4.4, 7.176641, 18.0, 20.5);
    add("PERbeta", "EA/SD", kind::eclipsing, 2.1, 3.4, 2.867315, 19.0, 29.5);
    add("CRBR", "RCB", kind::rcb, 5.9, 13.0, 0, 18.0, 19.5).t0 = days * r.uniform(0.35, 0.55);
    add("ORIalpha", "SRC", kind::semireg, 0.2, 1.2, 400, 22.5, 29.5);
    add("N_SCO_2026", "", kind::nova, 7.8, 7.8, 0, 18.0, 19.0).t0 = days * 0.8;
    return v;
}

// Extra stars for benchmarks: copies of the models under new names with fresh parameters.
void extrastars(std::vector<star>& v, rng& r, int n, double days)
{
    static const char* cons[] = {"AND", "AQL", "AUR", "BOO", "CAS", "CEP", "CET",
                                 "CYG", "DRA", "GEM", "HER", "LEO", "LYR", "OPH",
                                 "ORI", "PEG", "PER", "SCT", "SGR", "UMA"};
    const int models = 10;
    for (int i = 0; i < n; ++i) {
        star s = v[static_cast<size_t>(i % models)];
        char name[40];
        std::snprintf(name, sizeof name, "%sV%d", cons[i % 20], 1000 + i);
        s.name = name;
        double shift = r.uniform(0.0, 4.0);
        s.bright += shift;
        s.faint += shift;
        s.epoch = r.uniform(0, s.period > 0 ? s.period : 1);
        if (s.k == kind::dwarfnova) {
            s.bursts.clear();
            makebursts(s, r, days, r.uniform(15, 80), r.uniform(3, 10));
        }
        if (s.k == kind::rcb) s.t0 = days * r.uniform(0.1, 0.9);
        v.push_back(s);
    }
}

std::vector<observer> makeobservers(rng& r, int extra)
{
    std::vector<observer> v = {
        {"Kis", +0.15, 0.15, 13.5, 0.85, 0.80, false, false, 18.6},
        {"Nak", -0.20, 0.20, 11.0, 0.70, 0.70, false, false, 19.0},
        {"Wat", +0.05, 0.10, 14.8, 0.60, 0.85, false, false, 20.5},
        {"Fuj", +0.00, 0.03, 16.2, 0.45, 0.90, false, true, 21.0},
        {"Ohs", -0.10, 0.25, 9.5, 0.75, 0.60, true, false, 18.3},
        {"Mor", +0.30, 0.20, 12.8, 0.55, 0.75, false, false, 22.0},
        {"Tak", +0.00, 0.15, 14.0, 0.30, 0.65, false, false, 19.5},
    };
    static const char* reserved[] = {"Con", "Prn", "Aux", "Gcp"};
    for (int i = 0, made = 0; made < extra; ++i) {
        char code[4] = {static_cast<char>('A' + (i / 676) % 26),
                        static_cast<char>('a' + (i / 26) % 26), static_cast<char>('a' + i % 26), 0};
        bool taken = false;
        for (const observer& o : v) taken = taken || o.code == code;
        for (const char* rsv : reserved) taken = taken || std::strcmp(rsv, code) == 0;
        if (taken) continue;
        v.push_back({code, r.uniform(-0.4, 0.4), r.uniform(0.08, 0.3), r.uniform(9.0, 15.0),
                     r.uniform(0.2, 0.9), r.uniform(0.3, 0.9), r.chance(0.2), false,
                     r.uniform(18.2, 22.0)});
        ++made;
    }
    return v;
}

struct civil {
    int y, m, d;
};

int monthlen(int y, int m)
{
    static const int len[] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : len[m];
}

civil nextday(civil c)
{
    if (++c.d > monthlen(c.y, c.m)) {
        c.d = 1;
        if (++c.m > 12) {
            c.m = 1;
            ++c.y;
        }
    }
    return c;
}

// One observation before it is written.
struct obsline {
    std::string obs;
    int night;
    int minute;  // minutes from 0 h of the hour convention
    std::string text;
    int month;  // YYYYMM of the report file it goes to
    bool late;  // sent with the next month's report
};

std::string magword(double m, const observer& o, rng& r)
{
    char buf[24];
    if (o.photometric) {
        std::snprintf(buf, sizeof buf, "%.2fV", m);
        if (std::strncmp(buf, "-0.00", 5) == 0) std::snprintf(buf, sizeof buf, "0.00V");
        return buf;
    }
    long tenths = std::lround(m * 10.0);
    std::snprintf(buf, sizeof buf, "%ld", tenths);
    std::string w = buf;
    if (r.chance(0.01)) w += "?";
    return w;
}

// Damages a line the way hand-typed reports go wrong. Kinds rotate so that a handful of bad
// lines shows every kind; the line check or the warnings of the checkers catch each of them.
std::string damage(const std::string& line, int kindno, bool& latereport)
{
    std::vector<std::string> w;
    size_t p = 0;
    for (;;) {
        size_t b = line.find(' ', p);
        w.push_back(line.substr(p, b == std::string::npos ? std::string::npos : b - p));
        if (b == std::string::npos) break;
        p = b + 1;
    }
    auto join = [&](const char* sep) {
        std::string s = w[0];
        for (size_t i = 1; i < w.size(); ++i) s += sep + w[i];
        return s;
    };
    latereport = false;
    std::string& date = w[1];
    std::string& mag = w[2];
    switch (kindno % 10) {
    case 0:  // magnitude with one decimal
        if (mag[0] != '<' && mag.find('.') == std::string::npos && mag.size() >= 2) {
            std::string digits = mag.substr(0, mag.find_first_not_of("-0123456789"));
            mag = digits.substr(0, digits.size() - 1) + "." + digits.substr(digits.size() - 1);
        } else {
            mag = "12.3";
        }
        return join(" ");
    case 1:  // month typed as 13
        date[4] = '1';
        date[5] = '3';
        return join(" ");
    case 2: {  // two blanks between date and magnitude
        std::string s = line;
        s.insert(s.find(' ', s.find(' ') + 1), " ");
        return s;
    }
    case 3:  // blank left at the end
        return line + " ";
    case 4:  // letter l typed for the digit 1
        for (char& c : mag)
            if (c == '1') {
                c = 'l';
                return join(" ");
            }
        mag = "l" + mag.substr(mag[0] == '<' ? 1 : 0);
        return join(" ");
    case 5:  // hour out of range
        if (date.size() >= 10) {
            date[8] = '3';
            date[9] = '5';
        } else {
            date += "35";
        }
        return join(" ");
    case 6:  // a remark typed after the observation
        return line + " poor sky, moon nearby, thin clouds";
    case 7:  // afternoon hour: a warning, not an error
        if (date.size() >= 10) {
            date[8] = '1';
            date[9] = '6';
        }
        return join(" ");
    case 8:  // an observation sent a month late
        latereport = true;
        return line;
    default:  // observer code typed in capitals (only the strict filter minds)
        for (char& c : w[3]) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return join(" ");
    }
}

void usage()
{
    std::fputs(
        "usage: obsgen [-s seed] [-f YYYYMMDD] [-n days] [-x stars] [-k observers] [-b rate]"
        " [-o prefix] [-t typefile]\n",
        stderr);
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv)
{
    uint64_t seed = 1;
    std::string first = "20261001", prefix, typefile;
    long days = 92, extra = 0, extraobs = 0;
    double badrate = 0.004;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.size() != 2 || a[0] != '-' || i + 1 >= argc) usage();
        const char* v = argv[++i];
        char* end = nullptr;
        switch (a[1]) {
        case 's': seed = std::strtoull(v, &end, 10); break;
        case 'f':
            first = v;
            end = const_cast<char*>(v) + std::strlen(v);
            break;
        case 'n': days = std::strtol(v, &end, 10); break;
        case 'x': extra = std::strtol(v, &end, 10); break;
        case 'k': extraobs = std::strtol(v, &end, 10); break;
        case 'b': badrate = std::strtod(v, &end); break;
        case 'o':
            prefix = v;
            end = const_cast<char*>(v) + std::strlen(v);
            break;
        case 't':
            typefile = v;
            end = const_cast<char*>(v) + std::strlen(v);
            break;
        default: usage();
        }
        if (end == v || *end != '\0') usage();
    }
    civil day{0, 0, 0};
    if (first.size() != 8 || first.find_first_not_of("0123456789") != std::string::npos ||
        std::sscanf(first.c_str(), "%4d%2d%2d", &day.y, &day.m, &day.d) != 3 || day.y < 1800 ||
        day.y > 2099 || day.m < 1 || day.m > 12 || day.d < 1 || day.d > monthlen(day.y, day.m))
        usage();
    if (days < 1 || days > 100000 || extra < 0 || extra > 100000 || extraobs < 0 ||
        extraobs > 10000 || badrate < 0 || badrate > 1)
        usage();

    rng r(seed);
    std::vector<star> stars = modelstars(r, static_cast<double>(days));
    extrastars(stars, r, static_cast<int>(extra), static_cast<double>(days));
    std::vector<observer> obs = makeobservers(r, static_cast<int>(extraobs));

    std::vector<obsline> lines;
    int badno = 0;
    for (long n = 0; n < days; ++n, day = nextday(day)) {
        double sky = r.uniform();  // the night's weather over the whole network
        for (const observer& o : obs) {
            double clear = sky > 0.35 ? o.activity : 0.12 * o.activity;
            if (!r.chance(clear)) continue;
            double hour = o.start + r.uniform(-0.3, 0.6);
            double limit = o.limit - r.uniform(0.0, 0.5) * (sky < 0.5 ? 1.0 : 0.3);
            for (const star& s : stars) {
                if (s.k == kind::nova && n < s.t0) continue;
                if (!r.chance(o.watch)) continue;
                hour += r.uniform(0.05, 0.25);
                double at = hour;
                if (at < s.hourlo || at > s.hourhi) at = r.uniform(s.hourlo, s.hourhi);
                double t = static_cast<double>(n) + (at - 21.0) / 24.0;
                double m = truemag(s, t) + o.offset + o.scatter * r.normal();
                if (o.photometric && m < 7.0) continue;  // too bright for the photometer
                std::string word;
                if (m > limit) {
                    if (o.photometric) continue;
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "<%ld", std::lround(limit * 10.0));
                    word = buf;
                } else {
                    word = magword(m, o, r);
                    bool nearlimit = m > limit - 0.6;
                    if (!o.photometric && word.back() != '?' && r.chance(nearlimit ? 0.25 : 0.03))
                        word += ":";
                }
                int minute = static_cast<int>(at * 60.0);
                char date[24];
                if (o.hoursonly)
                    std::snprintf(date, sizeof date, "%04d%02d%02d%02d", day.y, day.m, day.d,
                                  minute / 60);
                else
                    std::snprintf(date, sizeof date, "%04d%02d%02d%02d%02d", day.y, day.m, day.d,
                                  minute / 60, minute % 60);
                obsline l{o.code,
                          static_cast<int>(n),
                          minute,
                          s.name + " " + date + " " + word + " " + o.code,
                          day.y * 100 + day.m,
                          false};
                if (r.chance(badrate)) {
                    bool late = false;
                    l.text = damage(l.text, badno++, late);
                    l.late = late;
                    if (late) l.month = l.month % 100 == 12 ? l.month + 89 : l.month + 1;
                }
                lines.push_back(l);
            }
        }
    }

    // Each month's report: observer by observer, each observer's lines in time order.
    std::stable_sort(lines.begin(), lines.end(), [](const obsline& a, const obsline& b) {
        if (a.month != b.month) return a.month < b.month;
        if (a.obs != b.obs) return a.obs < b.obs;
        if (a.late != b.late) return b.late;
        if (a.night != b.night) return a.night < b.night;
        return a.minute < b.minute;
    });
    int lastmonth = lines.empty() ? 0 : lines.back().month;
    FILE* out = prefix.empty() ? stdout : nullptr;
    int month = 0;
    for (const obsline& l : lines) {
        int target = std::min(l.month, lastmonth);
        if (!prefix.empty() && target != month) {
            if (out) std::fclose(out);
            month = target;
            char name[16];
            std::snprintf(name, sizeof name, "%02d%02d.STD", month / 100 % 100, month % 100);
            out = std::fopen((prefix + name).c_str(), "w");
            if (!out) {
                std::fprintf(stderr, "cannot create %s%s\n", prefix.c_str(), name);
                return platform::endrun(1);
            }
        }
        std::fprintf(out, "%s\n", l.text.c_str());
    }
    if (out && out != stdout) std::fclose(out);

    if (!typefile.empty()) {
        FILE* t = std::fopen(typefile.c_str(), "w");
        if (!t) {
            std::fprintf(stderr, "cannot create %s\n", typefile.c_str());
            return platform::endrun(1);
        }
        for (const star& s : stars)
            if (!s.type.empty()) std::fprintf(t, "%s %s\n", s.name.c_str(), s.type.c_str());
        std::fclose(t);
    }
    return platform::endrun(0);
}
