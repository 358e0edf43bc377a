/*
 * Merges the three bit planes of the screen into one colour number per pixel and feeds them to
 * giflib row by row; a failure after the file is created unlinks it again.
 */
#include "platform/gifout.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/vram.h"

namespace platform {

int writegif(const uint8_t* mem, const std::string& path)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return -1;
    int err = 0;
    GifFileType* gif = EGifOpenFileHandle(fd, &err);
    if (!gif) {
        close(fd);
        unlink(path.c_str());
        errno = EIO;
        return -1;
    }
    GifColorType colours[8];
    const uint8_t* st = mem + PLANEBYTES;
    for (int c = 0; c < 8; c++) {
        uint8_t rgb[3];
        showncolour(st, c, rgb);
        colours[c].Red = rgb[0];
        colours[c].Green = rgb[1];
        colours[c].Blue = rgb[2];
    }
    ColorMapObject* map = GifMakeMapObject(8, colours);
    bool ok = map && EGifPutScreenDesc(gif, 640, 400, 3, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, 640, 400, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(640);
    for (int y = 0; ok && y < 400; y++) {
        for (int x = 0; x < 640; x++) {
            // Eight pixels share a byte, the leftmost in bit 7: x = 10, y = 1 gives off 81, bit 5.
            // Set in the first and third planes only, that pixel is colour 1 + 4 = 5.
            int off = y * 80 + x / 8;
            int bit = 7 - x % 8;
            line[x] =
                GifPixelType(((mem[off] >> bit) & 1) | (((mem[PLANESIZE + off] >> bit) & 1) << 1) |
                             (((mem[2 * PLANESIZE + off] >> bit) & 1) << 2));
        }
        ok = EGifPutLine(gif, line.data(), 640) == GIF_OK;
    }
    if (map) GifFreeMapObject(map);
    // This also writes the GIF trailer and closes fd, so its result counts and fd must not be
    // closed again.
    if (EGifCloseFile(gif, &err) != GIF_OK) ok = false;
    if (!ok) {
        unlink(path.c_str());
        errno = EIO;
        return -1;
    }
    return 0;
}

}  // namespace platform
