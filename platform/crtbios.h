// The CRT BIOS (INT 18h) and the digital palette ports of the PC-9801.
//
// The host implementation records every call in the state block of the graphics memory
// (platform/vram.h), so the viewer and the GIF encoder know the colour of every colour number,
// and reads font-ROM patterns from the built-in kanji table (platform/fonts.h).
#pragma once
#include <cstdint>

namespace platform {

class CrtBios {
public:
    virtual ~CrtBios() = default;
    // Function 42h: graphics screen mode, the byte CH.
    virtual void setmode(uint8_t ch) = 0;
    // Function 40h: graphics display on.
    virtual void displayon() = 0;
    // Function 43h: the palette from an eight-byte table (bytes 4..7 hold two colours each).
    virtual void setpalette(const uint8_t table[8]) = 0;
    // A 16-bit value to a palette port (A8h, AAh, ACh, AEh).
    virtual void outport(uint16_t port, uint16_t value) = 0;
    // Function 14h: the font pattern of a JIS code: two size bytes, then 32 bytes of pattern.
    virtual void readfont(uint16_t jis, uint8_t buffer[34]) = 0;
};

// The CRT BIOS every library uses: the host's unless a test installed its own.
CrtBios& crtbios();
// Installs a test double; nullptr puts the host's back. The caller keeps ownership.
void setcrtbios(CrtBios* bios);

}  // namespace platform
