// The display form of stored star names.
#include "records/starname.h"

#include <algorithm>
#include <cstring>

namespace records {

namespace {

// The 88 constellation abbreviations, in the byte order of their upper-case forms, which the
// search by halving needs; each with its mixed-case form.
struct constellation {
    const char* upper;
    const char* mixed;
};
const constellation constellations[] = {
    {"AND", "And"}, {"ANT", "Ant"}, {"APS", "Aps"}, {"AQL", "Aql"}, {"AQR", "Aqr"}, {"ARA", "Ara"},
    {"ARI", "Ari"}, {"AUR", "Aur"}, {"BOO", "Boo"}, {"CAE", "Cae"}, {"CAM", "Cam"}, {"CAP", "Cap"},
    {"CAR", "Car"}, {"CAS", "Cas"}, {"CEN", "Cen"}, {"CEP", "Cep"}, {"CET", "Cet"}, {"CHA", "Cha"},
    {"CIR", "Cir"}, {"CMA", "CMa"}, {"CMI", "CMi"}, {"CNC", "Cnc"}, {"COL", "Col"}, {"COM", "Com"},
    {"CRA", "CrA"}, {"CRB", "CrB"}, {"CRT", "Crt"}, {"CRU", "Cru"}, {"CRV", "Crv"}, {"CVN", "CVn"},
    {"CYG", "Cyg"}, {"DEL", "Del"}, {"DOR", "Dor"}, {"DRA", "Dra"}, {"EQU", "Equ"}, {"ERI", "Eri"},
    {"FOR", "For"}, {"GEM", "Gem"}, {"GRU", "Gru"}, {"HER", "Her"}, {"HOR", "Hor"}, {"HYA", "Hya"},
    {"HYI", "Hyi"}, {"IND", "Ind"}, {"LAC", "Lac"}, {"LEO", "Leo"}, {"LEP", "Lep"}, {"LIB", "Lib"},
    {"LMI", "LMi"}, {"LUP", "Lup"}, {"LYN", "Lyn"}, {"LYR", "Lyr"}, {"MEN", "Men"}, {"MIC", "Mic"},
    {"MON", "Mon"}, {"MUS", "Mus"}, {"NOR", "Nor"}, {"OCT", "Oct"}, {"OPH", "Oph"}, {"ORI", "Ori"},
    {"PAV", "Pav"}, {"PEG", "Peg"}, {"PER", "Per"}, {"PHE", "Phe"}, {"PIC", "Pic"}, {"PSA", "PsA"},
    {"PSC", "Psc"}, {"PUP", "Pup"}, {"PYX", "Pyx"}, {"RET", "Ret"}, {"SCL", "Scl"}, {"SCO", "Sco"},
    {"SCT", "Sct"}, {"SER", "Ser"}, {"SEX", "Sex"}, {"SGE", "Sge"}, {"SGR", "Sgr"}, {"TAU", "Tau"},
    {"TEL", "Tel"}, {"TRA", "TrA"}, {"TRI", "Tri"}, {"TUC", "Tuc"}, {"UMA", "UMa"}, {"UMI", "UMi"},
    {"VEL", "Vel"}, {"VIR", "Vir"}, {"VOL", "Vol"}, {"VUL", "Vul"},
};
constexpr int NCONS = sizeof constellations / sizeof constellations[0];
static_assert(NCONS == 88, "the IAU has 88 constellations");

// The Greek letters spelled out, in the order of the Greek alphabet; code = index + 1.
const char* const greek[24] = {
    "alpha", "beta",  "gamma",  "delta",   "epsilon", "zeta", "eta",     "theta",
    "iota",  "kappa", "lambda", "mu",      "nu",      "xi",   "omicron", "pi",
    "rho",   "sigma", "tau",    "upsilon", "phi",     "chi",  "psi",     "omega",
};

// Designations longer than this are not copied further.
constexpr size_t DESIGMAX = 99;

// The constellation whose abbreviation begins name, by halving; -1 when none. Only the
// first three characters take part, so a shorter name never matches.
int findcons(const char* name)
{
    int lo = 0, hi = NCONS - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        const char* a = constellations[mid].upper;
        int diff = 0;
        for (int i = 0; a[i] != '\0'; ++i) {
            diff = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(name[i]);
            if (diff != 0) break;
        }
        if (diff == 0) return mid;
        if (diff < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

// The code 1 to 24 of the Greek letter spelled out at the start of desig, 0 when none; len
// receives the length of its name.
int findgreek(const char* desig, size_t& len)
{
    for (int g = 0; g < 24; ++g) {
        size_t n = std::strlen(greek[g]);
        if (std::strncmp(desig, greek[g], n) == 0) {
            len = n;
            return g + 1;
        }
    }
    len = 0;
    return 0;
}

// Appends to out (size bytes, DISPLEN unless told) at pos, never beyond the last byte before
// the NUL.
struct outbuf {
    char* out;
    size_t pos = 0;
    size_t size = DISPLEN;
    bool put(char c)
    {
        if (pos + 1 >= size) return false;
        out[pos++] = c;
        return true;
    }
    void end() { out[pos] = '\0'; }
};

void display(char* out, const char* name, bool glyph)
{
    outbuf o{out};
    int c = findcons(name);
    if (c < 0) {
        for (const char* p = name; *p && o.put(*p == '_' ? ' ' : *p); ++p) {
        }
        o.end();
        return;
    }
    const char* desig = name + 3;
    const char* mixed = constellations[c].mixed;
    // Room for the designation: the blanks (at most two) and the abbreviation stay whole.
    size_t room = DISPLEN - 1 - 2 - std::strlen(mixed);
    if (glyph) {
        size_t len;
        int g = findgreek(desig, len);
        if (g != 0) {
            o.put(static_cast<char>(0x83));
            o.put(static_cast<char>(0xBE + g));
            desig += len;
            room -= 2;
        }
    }
    size_t k = 0;
    while (desig[k] != '\0' && k < DESIGMAX && k < room) {
        o.put(desig[k]);
        ++k;
    }
    o.put(' ');
    if (k == 1) o.put(' ');
    for (const char* p = mixed; *p; ++p) o.put(*p);
    o.end();
}

}  // namespace

void dispname(char* out, const char* name) { display(out, name, true); }

void dispplain(char* out, const char* name) { display(out, name, false); }

int magwidth(const char* text)
{
    int n = 0;
    while ((text[n] >= '0' && text[n] <= '9') || text[n] == '<' || text[n] == '-') ++n;
    return n;
}

void fmtline(char* out, const char* line)
{
    outbuf o{out, 0, FMTLEN};
    if (line[0] == '#') {
        char disp[DISPLEN];
        dispname(disp, line + 1);
        o.put(' ');
        for (const char* p = disp; *p; ++p) o.put(*p);
        o.end();
        return;
    }
    // A line shorter than four characters loses all of them.
    const char* p = line + std::min<size_t>(4, std::strlen(line));
    for (; *p != '\0' && *p != ' '; ++p) o.put(*p);
    const char* word = *p == ' ' ? p + 1 : p;
    o.put(' ');
    for (int pad = 4 - magwidth(word); pad > 0; --pad) o.put(' ');
    for (; *word != '\0' && *word != ' '; ++word) o.put(*word);
    o.end();
}

}  // namespace records
