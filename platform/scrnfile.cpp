/*
 * Decodes the run-length coded items one by one into the caller's buffer, refusing an item before
 * any of its bytes are written if it would overrun the image.
 */
#include "platform/scrnfile.h"

#include "platform/bytes.h"

namespace platform {

int readscrn(const uint8_t* data, size_t size, uint16_t* first, uint16_t* last, uint8_t* image)
{
    if (size < 4) return -1;
    uint16_t f = uint16_t(get16(data)), l = uint16_t(get16(data + 2));
    if (l > 399 || f > l) return -1;
    // First and last both 10 give 80 bytes, which the single item 252 80 fills; rows 0 to 399 give
    // the full 32000.
    size_t want = size_t(l - f + 1) * 80, have = 0;
    for (size_t i = 4; i < size;) {
        size_t left = size - i, len = 1, n = 1;
        uint8_t b = data[i];
        if (b == 252 && left >= 2) {
            len = 2;
            b = 0;
            n = data[i + 1];
        } else if (b == 253 && left >= 3) {
            len = 3;
            b = data[i + 1];
            n = data[i + 2];
        } else if (b == 254 && left >= 4) {
            len = 4;
            b = data[i + 1];
            n = uint16_t(get16(data + i + 2));
        } else if (b >= 252 && b <= 254) {
            return -1;  // an item cut short by the end of the file
        }
        // have never exceeds want, so the subtraction cannot wrap.
        if (n > want - have) return -1;
        for (size_t k = 0; k < n; k++) image[have++] = b;
        i += len;
    }
    if (have != want) return -1;
    *first = f;
    *last = l;
    return 0;
}

}  // namespace platform
