/*
 * Controls the text screen with escape sequences and asks questions on it; askat joins clearing,
 * cursor placement and line input into one step.
 */
#include "pc98/console.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/answer.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace pc98 {

void kbflush()
{
    platform::Keyboard& kb = platform::keyboard();
    while (kb.kbhit()) kb.getch();
}

void scrclear() { std::fprintf(stderr, "%c[2J", 27); }

void scrlocate(int16_t x, int16_t y)
{
    // The sequence counts from 1 and takes the row first: x 10, y 5 is sent as 6;11.
    if (x >= 0 && x <= 79 && y >= 0 && y <= 23) std::fprintf(stderr, "%c[%d;%dH", 27, y + 1, x + 1);
}

void fkeyoff()
{
    static const uint8_t seq[5] = {27, '[', '>', '1', 'h'};
    for (uint8_t b : seq) platform::conout(b);
}

void askat(int16_t x, int16_t y, const char* prompt, char* answer, size_t size)
{
    scrclear();
    scrlocate(x, y);
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    std::string line;
    platform::readanswer(line);
    if (size > 0) {
        // One byte is kept for the NUL: size 8 stores at most 7 characters. With size 0 the line
        // is still read, but nothing is stored.
        size_t n = line.size() < size - 1 ? line.size() : size - 1;
        std::memcpy(answer, line.data(), n);
        answer[n] = 0;
    }
    scrclear();
}

}  // namespace pc98
