/*
 * Saves a band of screen rows as a run-length coded file: two words for the first and last row,
 * then the coded bytes. Equal bytes gather in one run record, which is written out when the value
 * changes and once more at the end.
 */
#include "pc98/scrnfile.h"

#include <string>

#include "platform/bytes.h"
#include "platform/dosfile.h"
#include "platform/textio.h"
#include "platform/vram.h"

namespace pc98 {

void putword(uint16_t value, FILE* stream)
{
    uint8_t bytes[2];
    platform::put16(bytes, static_cast<int16_t>(value));
    std::fwrite(bytes, 1, 2, stream);
}

void flushrun(scrnrun& run)
{
    FILE* stream = run.stream;
    uint16_t n = run.n;
    uint8_t b = run.b;
    run.n = 0;
    if (n == 0) return;
    if (n == 1) {
        // 252 to 254 introduce runs, so a single byte of such a value is written as a run of one:
        // 253 becomes 253, 253, 1.
        if (b >= 252 && b <= 254) {
            std::fputc(253, stream);
            std::fputc(b, stream);
            std::fputc(1, stream);
        } else {
            std::fputc(b, stream);
        }
    } else if (n <= 255) {
        // Eighty zeros take two bytes, 252 and 80.
        if (b == 0) {
            std::fputc(252, stream);
        } else {
            std::fputc(253, stream);
            std::fputc(b, stream);
        }
        std::fputc(n, stream);
    } else {
        // Longer runs, zeros included, carry the count as a word.
        std::fputc(254, stream);
        std::fputc(b, stream);
        putword(n, stream);
    }
}

void putrun(scrnrun& run, uint8_t b)
{
    if (run.n == 0) {
        run.b = b;
        run.n = 1;
    } else if (b == run.b) {
        // A full screen is 32000 bytes, so the 16-bit count cannot overflow.
        run.n++;
    } else {
        flushrun(run);
        run.b = b;
        run.n = 1;
    }
}

int16_t savescrn(const char* name, uint16_t first, uint16_t last)
{
    if (last > 399 || first > last) return -1;
    FILE* f = platform::dosfopen(name, "wb");
    if (!f) {
        std::fprintf(stderr, "file open failure - %s\r\n", name);
        return -1;
    }
    scrnrun run{f};
    putword(first, f);
    putword(last, f);
    const uint8_t* b = platform::plane(platform::BLUE);
    const uint8_t* r = platform::plane(platform::RED);
    const uint8_t* g = platform::plane(platform::GREEN);
    // The planes are ORed, so a pixel is saved as lit or unlit and its colour is lost. Runs may
    // cross row ends.
    for (int off = first * 80; off < (last + 1) * 80; off++)
        putrun(run, uint8_t(b[off] | r[off] | g[off]));
    flushrun(run);
    // A file that could not be written whole is no screen file: it is removed (a device such
    // as /dev/full is left alone).
    bool ok = !std::ferror(f);
    if (std::fclose(f) != 0) ok = false;
    if (!ok) {
        platform::dosremove(name);
        return -1;
    }
    return 0;
}

}  // namespace pc98
