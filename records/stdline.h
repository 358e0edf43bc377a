// The syntax check of a std line: NAME DATE MAG OBS and an optional one-letter mark,
// separated by single blanks, at most 58 characters, bytes 0x20 to 0x7E.
#pragma once
#include <cstddef>

namespace records {

// The longest std line of a report.
constexpr int STDLINEMAX = 58;

// Checks one line (NUL-terminated, line end already cut) and answers 0 for a good line or the
// code of the first failing test, in this order: 1 longer than 58; 2 neither 3 nor 4 blanks;
// 3 a byte outside 0x20 to 0x7E; 4 a leading blank; 5 date word not 8 to 14 digits; 21 year
// outside 1800 to 2099; 6 month above 12; 7 day beyond the month (not February); 8 and 9 day
// beyond February (year divisible by 4 or not); 10 a bad time part; 11, 13, 14, 15 the
// magnitude word (parsemag); 16 magnitude outside -30 to 30; 17 a fifth word that is not one
// letter; 12 observer code empty or longer than 3. The line is left unchanged.
int chkline(const char* line);
// The date tests of chkline on a date word of len characters: 0 for a date the line check
// accepts, else its code: 5 not 8 to 14 digits, 21 year outside 1800 to 2099, 6 month above
// 12, 7, 8 and 9 a day beyond its month, 10 a bad time part. There is no lower bound: day 0
// passes in every month (the last day of the month before), month 0 only with day 0.
int chkdateword(const char* date, size_t len);

}  // namespace records
