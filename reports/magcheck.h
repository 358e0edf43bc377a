// Magnitude plausibility by variable type: is a new observation brighter than stars of its
// type ever are, and did it move further or faster than they move since the previous one?
//
// The row of the type table is chosen by the start of the VARTYPE type, byte for byte, from
// the top; the first row one of whose prefixes begins the type decides:
//
// clang-format off
//   row  prefixes                                   test      too bright below  exempt       limit  window
//   1    M                                          chkmira   -                              1.0    5
//   2    UG                                         chkug     10.0              seven stars  own rules
//   3    L SR RV                                    chkslow   -                              1.0    10
//   4    RR D C(not CV) SX RS PV UV A GCAS BE       chkpuls   2.0 (also '<')    LYRalpha     2.0    0
//                                                                               CYGalpha
//   5    E I                                        chkecl    -                              3.0    0
//   6    RCB                                        chkrcb    6.5               CRBR SGRRY   1.0    5
//   7    NL CV                                      chknl     10.0                           2.0    0
//   8    SDOR                                       chksdor   7.0               CYGP         1.0    100
//   9    ZAND                                       chkzand   5.0               LEPSS        1.0    10
//   10   QSO Seyfert GAL BLLAC                      chkagn    11.0                           1.0    100
//   11   any other type                             chkslow   -                              1.0    10
// clang-format on
//
// The bright limits are strict (a magnitude equal to the limit is not too bright) and apply to
// positive observations only, except in row 4. A window of 0 means that the time between the
// observations does not matter. Results: 0 nothing to report, 1 too bright, 2 jump; magcheck
// adds 20 for a line that cannot be parsed.
#pragma once

#include "records/obsrec.h"

namespace reports {

// 0 when text begins with prefix, else -1.
int prefeq(const char* text, const char* prefix);

// The jump test between a new and a previous observation: 2 when the change exceeds limit
// magnitudes and, with a window (days, 0 for none), the time or rate rule holds; else 0.
// A fainter-than observation against a positive one counts only in the direction that its
// limit proves (fainter, or brighter than the earlier limit).
int magjump(const records::magrec& nw, const records::magrec& prev, double limit, double window);

// The row tests: 0, 1 (too bright) or 2 (jump). name is the star's stored name, for the rows
// with exempt stars; jump switches the jump test on.
int chkmira(const records::magrec& nw, const records::magrec& prev, int jump);
int chkslow(const records::magrec& nw, const records::magrec& prev, int jump);
int chkpuls(const char* name, const records::magrec& nw, const records::magrec& prev, int jump);
int chkecl(const records::magrec& nw, const records::magrec& prev, int jump);
int chkrcb(const char* name, const records::magrec& nw, const records::magrec& prev, int jump);
int chknl(const records::magrec& nw, const records::magrec& prev, int jump);
int chksdor(const char* name, const records::magrec& nw, const records::magrec& prev, int jump);
int chkzand(const char* name, const records::magrec& nw, const records::magrec& prev, int jump);
int chkagn(const records::magrec& nw, const records::magrec& prev, int jump);
// The dwarf-nova rules: 1 for a non-exempt star seen brighter than 10.0, else 0. It prints
// "line %ld mag jump: %s" for a change of 11 magnitudes or more and "line %ld possible new
// outburst: %s" for a star seen at or above its last fainter-than limit, with lineno and text.
int chkug(const char* name, const records::magrec& nw, const records::magrec& prev, long lineno,
          const char* text);

// Judges line against prev, the star's previous observation, by type: 0, 1, 2, or 20 when
// either line cannot be parsed. lineno and text are for the messages of the dwarf-nova rules.
int magcheck(const char* type, const char* name, const char* line, const char* prev, int jump,
             long lineno, const char* text);

// The earlier checker's variant: with jump on, -1 when line is not at least 0.00001 day later
// than prev (no row test); row 4 without BE; a type of no row gives 0; dwarf novae get the
// bright limit alone and no message; the rate of a jump takes the time difference with its
// sign.
int magcheck2(const char* type, const char* name, const char* line, const char* prev, int jump);

}  // namespace reports
