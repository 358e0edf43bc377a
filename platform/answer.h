// Answers to the console's questions: a line, or a number, read from standard input through
// the keyboard's reader (keys.h), so that a test's keyboard double gives them as it gives
// keys.
//
// The text rules are those of a text stream: a line ends at LF, a CR before it is no part of
// it, and the byte 0x1A ends the input. 0x1A is left unread, so every later answer finds the
// end of the input at once.
#pragma once
#include <string>

namespace platform {

// Reads one answer line into line, without its line end (LF, or CR LF; a CR at the end of the
// input is dropped too). False when the input had already ended: line is then empty. A line
// cut by the end of the input or by 0x1A is a line.
bool readanswer(std::string& line);

// Writes a question's prompt on standard output and flushes it, so that it shows before the
// answer is typed.
void putprompt(const char* prompt);

// Writes the prompt (putprompt) and reads one answer line (readanswer). The line is empty when
// the input had already ended, as for an empty answer.
std::string askline(const char* prompt);

// Reads one number as the C library's "%lf" conversion does: white space, line ends too, is
// skipped, then the longest text that begins a decimal or hexadecimal floating-point number,
// "inf", "infinity" or "nan" (in either case, after an optional sign) is taken and converted
// by strtod. The byte after the text is left for the next read. 1 with *v set; 0 when the text
// is no number, *v unchanged (what was taken of it is gone; a byte after it that cannot
// continue it is left); -1 when the input ends (or 0x1A comes) before anything but white space.
int readnumber(double* v);

// Reads the number that answers a question offering a default, as readnumber does, except that
// an empty answer line (nothing but blanks before its line end) takes the default: 2, with the
// line end taken and *v unchanged. Several answers may stand on one line: when the question
// comes right after a number read from standard input, the rest of that number's line is
// looked at first, and only when it is empty does the answer come from the next line.
int readnumberor(double* v);

}  // namespace platform
