// Magnitudes and observation records: parsing a std line (a report line or an observation
// key) into an obsrec and a magnitude word into a magrec.
//
// Magnitude word: optional '<' (fainter than), optional '-', a number of digits with at most
// one '.' that begins with a digit, optional ':' (uncertain) or '?' (doubtful), up to three
// letters (mode); it ends at a blank or the end of the text. Without a point the number is in
// tenths of a magnitude (123 is 12.3); with one it is in magnitudes and must not have exactly
// one digit after the point (12. is 12.0). The parsers never change the text they are given.
#pragma once
#include <cstddef>
#include <string>

namespace records {

// One magnitude with its time.
struct magrec {
    double jd;     // Julian Date; set by parseline, not by parsemag
    char flag;     // ' ' positive, '<' fainter than, '*' the magnitude word was refused
    char unc;      // ' ', ':' uncertain or '?' doubtful
    char mode[4];  // up to 3 letters after the number, NUL-terminated
    double mag;    // magnitude; for '<' the limit the star was fainter than
};

// The longest star name an obsrec holds; a longer first word is cut to it.
constexpr int NAMEMAX = 39;

// One parsed std line.
struct obsrec {
    char name[NAMEMAX + 1];  // first word, the star name in stored form
    magrec m;
    char obs[4];  // fourth word, the observer code, at most 3 characters; empty when absent
    char mark;    // first character of the fifth word; 0 when none
};

// Parses the magnitude word at the start of text into rec (flag, unc, mode, mag; not jd).
// 0 parsed; 11 no number or more than one point, 13 exactly one digit after the point, 14 a
// negative zero, 15 a bad character or more than three letters after the number; a refusal
// sets flag '*'. The number is read wide, so a large one is never wrapped (65659 is 6565.9).
int parsemag(magrec& rec, const char* text);
// Parses a std line: name, Julian Date (str2jd; 0.0 for an invalid date, not a failure),
// magnitude, observer code (at most 3 characters) and mark. -1 when the line ends before the
// blank after its third word, or the magnitude word is refused (flag '*'); else 0. The fields
// read before a failure stay filled.
int parseline(obsrec& rec, const char* line);
// As parseline, but the date word is passed over unconverted (m.jd keeps the caller's value,
// m.mag too until the magnitude is parsed), and the line may end after its magnitude word
// (obs then empty, mark 0). Only name, mode, obs and mark are cleared first.
int parseobs(obsrec& rec, const char* line);

}  // namespace records
