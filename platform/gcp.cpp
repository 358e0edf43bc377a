/*
 * Carries out one hard-copy command: logs it and, when it parses as a rectangle on the 640 x 400
 * screen, renders that part of the planes as a greyscale PNG. gcptake checks the text and chooses
 * the file name; render does no bounds checks and relies on those made by gcptake.
 */
#include "platform/gcp.h"

#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/vram.h"

namespace platform {
namespace {

bool exists(const std::string& path)
{
    struct stat sb {};
    return stat(path.c_str(), &sb) == 0;
}

// Reads four characters without checking the length, so the caller must first know that at + 4
// lies within s.
bool fourdigits(const std::string& s, size_t at, int* out)
{
    int v = 0;
    for (size_t i = at; i < at + 4; i++) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    *out = v;
    return true;
}

int render(const std::string& path, int x0, int x1, int y0, int y1, int scale)
{
    int w = (x1 - x0 + 1) * scale, h = (y1 - y0 + 1) * scale;
    std::vector<uint8_t> img(size_t(w) * h);
    const uint8_t* b = plane(BLUE);
    const uint8_t* r = plane(RED);
    const uint8_t* g = plane(GREEN);
    for (int y = 0; y < h; y++) {
        int sy = y0 + y / scale;
        for (int x = 0; x < w; x++) {
            int sx = x0 + x / scale;
            // A row has 80 bytes of eight dots, the leftmost in bit 7: the dot at x 10, y 2 is
            // mask 20h of byte 161.
            int off = sy * 80 + sx / 8;
            uint8_t m = uint8_t(0x80 >> (sx % 8));
            bool set = ((b[off] | r[off] | g[off]) & m) != 0;
            img[size_t(y) * w + x] = set ? 0 : 255;
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_GRAY;
    int ok = png_image_write_to_file(&image, path.c_str(), 0, img.data(), w, nullptr);
    png_image_free(&image);
    return ok ? 0 : -1;
}

}  // namespace

int gcptake(const std::string& dir, const std::string& command)
{
    int result = 0;
    std::string log = dir + "/GCP.LOG";
    FILE* f = std::fopen(log.c_str(), "ab");
    if (!f) return -1;
    // A failed log write is remembered, not returned at once, so the picture is still attempted.
    if (std::fwrite(command.data(), 1, command.size(), f) != command.size() ||
        std::fputc('\n', f) == EOF)
        result = -1;
    if (std::fclose(f) != 0) result = -1;

    int x0, x1, y0, y1;
    if (command.size() != 18 || command[0] != 'C' || !fourdigits(command, 1, &x0) ||
        !fourdigits(command, 5, &x1) || !fourdigits(command, 9, &y0) ||
        !fourdigits(command, 13, &y1) || (command[17] != 'L' && command[17] != 'S'))
        return result;  // not a picture command: logged only
    // Both corners are inclusive. The lower bounds need no test, since fourdigits yields 0 to
    // 9999.
    if (x0 > x1 || y0 > y1 || x1 > 639 || y1 > 399) return result;
    std::string png;
    for (int n = 1; n <= 9999; n++) {
        char name[32];
        std::snprintf(name, sizeof name, "/GCP%04d.PNG", n);
        png = dir + name;
        if (!exists(png)) break;
    }
    if (render(png, x0, x1, y0, y1, command[17] == 'L' ? 2 : 1) != 0) result = -1;
    return result;
}

}  // namespace platform
