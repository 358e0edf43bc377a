// Text on a terminal that takes UTF-8.
//
// The kit's text is Shift-JIS: the prompts of the periodogram programs, and the Greek letters
// of star names in the bulletins, the lapse lists and the extracts (0x83 followed by 0xBF for
// alpha up to 0xD6 for omega). When standard output or standard error is a terminal and the
// locale's character set is UTF-8, what is written to it goes out in UTF-8, column for column
// as the PC-98 screen placed it: a character takes as many columns as it has bytes, so one the
// terminal shows narrower (a Greek letter, a line of a box) is followed by a blank. Bytes 00h
// to 7Fh pass unchanged: 5Ch, the yen sign of the PC-98's font, stays the backslash of paths,
// and 7Eh a tilde. A byte or pair without a character the terminal can show in its columns (a
// lead byte without its second byte, an unassigned code, a user-defined character) becomes one
// '?' a byte. Streams that are files or pipes, and every stream when PC98_CONSOLE is sjis,
// take the bytes exactly as written, at no cost.
//
// The table is the C library's CP932 (Shift-JIS with the NEC special characters of row 13 and
// the NEC and IBM extensions), or its SHIFT_JIS when CP932 is missing.
#pragma once
#include <iconv.h>
#include <locale.h>

#include <cstddef>
#include <string>

namespace platform {

// The conversion between Shift-JIS and the UTF-8 of a terminal, with the width the terminal's
// locale gives each character. One per stream: it keeps a lead byte that waits for its
// second byte.
class TermCodec {
public:
    // For a terminal of the named locale ("" for the one of the environment: LC_ALL, LC_CTYPE,
    // LANG). A locale that is named but not installed counts by its name.
    explicit TermCodec(const char* localename);
    ~TermCodec();
    TermCodec(const TermCodec&) = delete;
    TermCodec& operator=(const TermCodec&) = delete;

    // False when the locale's character set is not UTF-8 or the C library has no Shift-JIS
    // table; nothing else may be called then.
    bool ok() const { return ok_; }
    // Appends to out the UTF-8 form of the n bytes of Shift-JIS text at p. A lead byte at the
    // end waits for the next call.
    void toterm(const char* p, size_t n, std::string& out);
    // The end of the text: a lead byte still waiting is appended as '?'.
    void endterm(std::string& out);
    // The Shift-JIS form of UTF-8 text; a character without one, and a byte that is not
    // UTF-8, become '?'.
    std::string fromterm(const std::string& text);

private:
    void character(const char* sjis, size_t n, std::string& out);

    bool ok_ = false;
    locale_t loc_ = nullptr;
    iconv_t out_ = iconv_t(-1), in_ = iconv_t(-1);
    int lead_ = -1;
};

// Whether the text of file descriptor fd takes the conversion: fd is a terminal, the
// environment's locale takes UTF-8, and PC98_CONSOLE is not sjis.
bool utf8terminal(int fd);

// Puts the conversion in front of standard output (line-buffered) and standard error
// (unbuffered), each only when utf8terminal says so for it. Every program of the kit does this
// before main starts (termstart.cpp); a second call changes nothing.
void termtext();

// A line typed on standard input at a question that takes a star name: converted from UTF-8
// to Shift-JIS when utf8terminal says so for standard input; otherwise left as it is.
void termanswer(std::string& line);

}  // namespace platform
