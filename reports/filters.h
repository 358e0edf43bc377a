// Helpers of the small report-file filters.
#pragma once
#include <cstdint>
#include <string>

namespace reports {

// The decimal number that text begins with (leading white space, an optional sign, digits with
// an optional point and fraction), 0.0 when it begins with none. Exponents and hexadecimal
// forms are not numbers here.
double leadnum(const char* text);

// 1 when text is not empty and made only of digits and '.', else 0.
int isnumstr(const std::string& text);
// 1 when text is not empty and made only of digits, else 0.
int isdigstr(const std::string& text);

// The day number of the date in the first 8 characters of text (ymd2jd of its year, month
// and day, day 0 the last day of the month before); the caller has checked the date with
// chkdateword.
int32_t datenum(const char* text);

// The line with a leading Julian Date turned into a 14-digit date string, as jd2date writes
// it (with its newline): lines that do not begin with such a number come back unchanged.
std::string prjdate(const std::string& line);
// The line with a leading date string turned into "%10.4f" of its Julian Date, as date2jd
// writes it (with its newline).
std::string prjd(const std::string& line);

}  // namespace reports
