#include "platform/crtbios.h"

#include <cstring>

#include "platform/fonts.h"
#include "platform/vram.h"

namespace platform {
namespace {

// The host BIOS records the calls in the state block. The colour shown for each colour number
// (bit 0 blue, bit 1 red, bit 2 green) follows the last palette call or port write:
// table byte 4 + k holds colour numbers 6 - 2k (high nibble) and 7 - 2k (low nibble);
// port A8h holds 3 and 7, AAh 1 and 5, ACh 2 and 6, AEh 0 and 4 (high and low nibble of the
// low byte).
class HostBios final : public CrtBios {
public:
    void setmode(uint8_t ch) override { state()[ST_MODE] = ch; }
    void displayon() override { state()[ST_DISPLAY] = 1; }
    void setpalette(const uint8_t table[8]) override
    {
        uint8_t* st = state();
        std::memcpy(st + ST_PALTABLE, table, 8);
        for (int k = 0; k < 4; k++) {
            st[ST_COLOURS + 6 - 2 * k] = (table[4 + k] >> 4) & 7;
            st[ST_COLOURS + 7 - 2 * k] = table[4 + k] & 7;
        }
    }
    void outport(uint16_t port, uint16_t value) override
    {
        static const struct {
            uint16_t port;
            int high, low;
        } ports[] = {{0xA8, 3, 7}, {0xAA, 1, 5}, {0xAC, 2, 6}, {0xAE, 0, 4}};
        uint8_t* st = state();
        for (int i = 0; i < 4; i++) {
            if (ports[i].port != port) continue;
            setst16(st, ST_PORTS + 2 * i, value);
            st[ST_COLOURS + ports[i].high] = (value >> 4) & 7;
            st[ST_COLOURS + ports[i].low] = value & 7;
        }
    }
    void readfont(uint16_t jis, uint8_t buffer[34]) override
    {
        buffer[0] = 2;   // bytes a row
        buffer[1] = 16;  // rows
        kanjiglyph(jis, buffer + 2);
    }
};

HostBios hostbios;
CrtBios* current = &hostbios;

}  // namespace

CrtBios& crtbios() { return *current; }
void setcrtbios(CrtBios* bios) { current = bios ? bios : &hostbios; }

}  // namespace platform
