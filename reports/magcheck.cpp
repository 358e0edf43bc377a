// Magnitude plausibility by variable type: the type table, the row tests and the jump test.
#include "reports/magcheck.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

using records::magrec;

namespace reports {

namespace {

// A marker that rowtest looks for by exact equality to skip the bright test; it is not itself
// compared with a magnitude.
constexpr double NOLIMIT = -1000.0;  // a row without a bright limit

// One row of the type table, after its prefixes.
struct rowrule {
    double bright;              // too bright below this; NOLIMIT for none
    const char* const* exempt;  // null-terminated list of star names, or null
    bool brightfainter;         // the bright limit also holds for fainter-than observations
    double limit, window;       // jump test
};

const char* const ugexempt[] = {"CYGSS", "GEMU",  "UMASW", "SGEWZ",
                                "LEOT",  "AQRVY", "HYIVW", nullptr};
const char* const pulsexempt[] = {"LYRalpha", "CYGalpha", nullptr};
const char* const rcbexempt[] = {"CRBR", "SGRRY", nullptr};
const char* const sdorexempt[] = {"CYGP", nullptr};
const char* const zandexempt[] = {"LEPSS", nullptr};

const rowrule mirarow = {NOLIMIT, nullptr, false, 1.0, 5};
const rowrule slowrow = {NOLIMIT, nullptr, false, 1.0, 10};
const rowrule pulsrow = {2.0, pulsexempt, true, 2.0, 0};
const rowrule eclrow = {NOLIMIT, nullptr, false, 3.0, 0};
const rowrule rcbrow = {6.5, rcbexempt, false, 1.0, 5};
const rowrule nlrow = {10.0, nullptr, false, 2.0, 0};
const rowrule sdorrow = {7.0, sdorexempt, false, 1.0, 100};
const rowrule zandrow = {5.0, zandexempt, false, 1.0, 10};
const rowrule agnrow = {11.0, nullptr, false, 1.0, 100};

// A null list holds nobody, so the rows without exempt stars can be tested with an empty name.
bool exempt(const char* const* list, const char* name)
{
    for (; list && *list; ++list)
        if (std::strcmp(*list, name) == 0) return true;
    return false;
}

// A change in whole magnitudes, truncated toward zero as a 16-bit number.
int wholechange(const magrec& nw, const magrec& prev)
{
    // 14.9 after 4.0 is a change of 10.9 and counts as 10, so a test for more than 10 first holds
    // at 11 full magnitudes.
    return static_cast<int16_t>(std::trunc(nw.mag - prev.mag));
}

// magjump with the rate of two positive observations over t; signedtime takes the time
// difference with its sign (the earlier checker), else its absolute value (0.001 when 0).
int jumptest(const magrec& nw, const magrec& prev, double limit, double window, bool signedtime)
{
    bool nwfaint = nw.flag == '<';
    bool prevfaint = prev.flag == '<';
    double d = nw.mag - prev.mag;
    double dt = nw.jd - prev.jd;
    bool inwindow = window == 0 || dt < window;
    if (nwfaint && prevfaint) return 0;
    // Magnitudes grow as a star fades. A limit of <10.5 after a seen 8.0 proves a fade of at least
    // 2.5, whereas <6.0 after 8.0 proves nothing, since the star may still be at 8.0. The next
    // line is the mirror case.
    if (nwfaint) return d > limit && inwindow ? 2 : 0;
    if (prevfaint) return d < -limit && inwindow ? 2 : 0;
    if (std::fabs(d) <= limit) return 0;
    // Must come before the rate test, which divides by window.
    if (window == 0) return 2;
    double t = signedtime ? dt : std::fabs(dt);
    // Two observations at the same moment would divide by zero; 0.001 day turns their change into
    // a very steep rate instead.
    if (!signedtime && t == 0) t = 0.001;
    // With limit 1.0 and window 5 the allowed rate is 0.2 magnitudes a day: a change of 1.5 in 3
    // days is 0.5 a day and gives 2, the same change in 10 days is 0.15 and gives 0. The window is
    // no cut-off here: 2.0 in 8 days is 0.25 a day and still a jump.
    return std::fabs(d) / t > limit / window ? 2 : 0;
}

int rowtest(const rowrule& r, const char* name, const magrec& nw, const magrec& prev, int jump,
            bool signedtime)
{
    // The bright test needs no previous observation, so it works with jump off, and its result 1
    // hides a jump of the same line. An exempt star still goes on to the jump test.
    if (r.bright != NOLIMIT && (nw.flag != '<' || r.brightfainter) && nw.mag < r.bright &&
        !exempt(r.exempt, name))
        return 1;
    if (!jump) return 0;
    return jumptest(nw, prev, r.limit, r.window, signedtime);
}

bool anyprefix(const char* type, const char* const* prefixes)
{
    for (; *prefixes; ++prefixes)
        if (prefeq(type, *prefixes) == 0) return true;
    return false;
}

// The rows that both checkers share, in table order, as a row number: 1 to 11.
int findrow(const char* type, bool withbe)
{
    static const char* const row1[] = {"M", nullptr};
    static const char* const row2[] = {"UG", nullptr};
    static const char* const row3[] = {"L", "SR", "RV", nullptr};
    static const char* const row4[] = {"RR", "D", "SX", "RS", "PV", "UV", "A", "GCAS", nullptr};
    static const char* const row5[] = {"E", "I", nullptr};
    static const char* const row6[] = {"RCB", nullptr};
    static const char* const row7[] = {"NL", "CV", nullptr};
    static const char* const row8[] = {"SDOR", nullptr};
    static const char* const row9[] = {"ZAND", nullptr};
    // clang-format off
    static const char* const row10[] = {"QSO", "Seyfert", "GAL", "BLLAC", nullptr};
    // The type need only begin with a prefix: "SRB" falls in row 3 and "UGSS" in row 2. An empty
    // type matches nothing and gets row 11.
    if (anyprefix(type, row1))
        return 1;
    if (anyprefix(type, row2))
        return 2;
    if (anyprefix(type, row3))
        return 3;
    // C stands apart from row4 because CV begins with it too: without the second test a CV type
    // would stop here and not reach row 7. BE counts only for magcheck; under magcheck2 such a
    // type ends in row 11.
    if (anyprefix(type, row4) || (prefeq(type, "C") == 0 && prefeq(type, "CV") != 0) ||
        (withbe && prefeq(type, "BE") == 0))
        return 4;
    if (anyprefix(type, row5))
        return 5;
    if (anyprefix(type, row6))
        return 6;
    if (anyprefix(type, row7))
        return 7;
    if (anyprefix(type, row8))
        return 8;
    if (anyprefix(type, row9))
        return 9;
    if (anyprefix(type, row10))
        return 10;
    return 11;
}

// Row 2 has no rowrule, and both checkers deal with it before calling here. Row 11 takes the
// default, so magcheck judges an unlisted type like row 3.
const rowrule* rulefor(int row)
{
    switch (row) {
    case 1: return &mirarow;
    case 3: return &slowrow;
    case 4: return &pulsrow;
    case 5: return &eclrow;
    case 6: return &rcbrow;
    case 7: return &nlrow;
    case 8: return &sdorrow;
    case 9: return &zandrow;
    case 10: return &agnrow;
    default: return &slowrow;
    }
    // clang-format on
}

}  // namespace

int prefeq(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0 ? 0 : -1;
}

int magjump(const magrec& nw, const magrec& prev, double limit, double window)
{
    return jumptest(nw, prev, limit, window, false);
}

int chkmira(const magrec& nw, const magrec& prev, int jump)
{
    return rowtest(mirarow, "", nw, prev, jump, false);
}
int chkslow(const magrec& nw, const magrec& prev, int jump)
{
    return rowtest(slowrow, "", nw, prev, jump, false);
}
int chkpuls(const char* name, const magrec& nw, const magrec& prev, int jump)
{
    return rowtest(pulsrow, name, nw, prev, jump, false);
}
int chkecl(const magrec& nw, const magrec& prev, int jump)
{
    return rowtest(eclrow, "", nw, prev, jump, false);
}
int chkrcb(const char* name, const magrec& nw, const magrec& prev, int jump)
{
    return rowtest(rcbrow, name, nw, prev, jump, false);
}
int chknl(const magrec& nw, const magrec& prev, int jump)
{
    return rowtest(nlrow, "", nw, prev, jump, false);
}
int chksdor(const char* name, const magrec& nw, const magrec& prev, int jump)
{
    return rowtest(sdorrow, name, nw, prev, jump, false);
}
int chkzand(const char* name, const magrec& nw, const magrec& prev, int jump)
{
    return rowtest(zandrow, name, nw, prev, jump, false);
}
int chkagn(const magrec& nw, const magrec& prev, int jump)
{
    return rowtest(agnrow, "", nw, prev, jump, false);
}

// Unlike the row tests it does not return 2: jumps and outbursts are only printed, and the result
// tells just the bright limit.
int chkug(const char* name, const magrec& nw, const magrec& prev, long lineno, const char* text)
{
    bool nwfaint = nw.flag == '<';
    // An exempt star brighter than 10.0 leaves here too, so neither message is printed for it.
    if (!nwfaint && nw.mag < 10.0) return exempt(ugexempt, name) ? 0 : 1;
    bool prevfaint = prev.flag == '<';
    if (nwfaint) {
        if (!prevfaint && std::abs(wholechange(nw, prev)) > 10)
            std::printf("line %ld mag jump: %s\n", lineno, text);
        return 0;
    }
    if (prevfaint) {
        // A smaller magnitude is brighter, so 13.5 after <14.0 is reported, and so is exactly
        // 14.0, but 14.5 is not.
        if (nw.mag <= prev.mag) std::printf("line %ld possible new outburst: %s\n", lineno, text);
    } else if (std::abs(wholechange(nw, prev)) > 10) {
        std::printf("line %ld mag jump: %s\n", lineno, text);
    }
    return 0;
}

int magcheck(const char* type, const char* name, const char* line, const char* prev, int jump,
             long lineno, const char* text)
{
    records::obsrec n{}, p{};
    if (records::parseline(n, line) != 0 || records::parseline(p, prev) != 0) return 20;
    int row = findrow(type, true);
    if (row == 2) return chkug(name, n.m, p.m, lineno, text);
    return rowtest(*rulefor(row), name, n.m, p.m, jump, false);
}

int magcheck2(const char* type, const char* name, const char* line, const char* prev, int jump)
{
    records::obsrec n{}, p{};
    if (records::parseline(n, line) != 0 || records::parseline(p, prev) != 0) return 20;
    // This also keeps the divisor positive: the row test below runs with signedtime, and jumptest
    // then divides by this difference as it stands.
    if (jump && n.m.jd - p.m.jd < 0.00001) return -1;
    int row = findrow(type, false);
    if (row == 11) return 0;
    // Holds with jump on or off, and repeats the limit of chkug because that function would also
    // print its messages.
    if (row == 2) return n.m.flag != '<' && n.m.mag < 10.0 && !exempt(ugexempt, name) ? 1 : 0;
    return rowtest(*rulefor(row), name, n.m, p.m, jump, true);
}

}  // namespace reports
