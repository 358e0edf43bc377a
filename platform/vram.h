// The emulated graphics memory of the PC-9801: one file mapped shared by the program, the
// viewer (pc98view) and the GIF encoder (capenc).
//
//   offset  size   content
//   0       32768  blue plane  (segment A800h)  rows 0..399 in bytes 0..31999, 768 unshown
//   32768   32768  red plane   (segment B000h)
//   65536   32768  green plane (segment B800h)
//   98304   4096   state block, below
//
// A plane holds pixel (x, y) in byte 80 * y + x / 8, bit 7 - x % 8.
//
// A graphics memory file is one the platform made: exactly 102400 bytes with the magic at the
// start of its state block, which the platform writes when it creates the file (also into an
// empty one). No other file is ever written as a graphics memory. A file of the three planes
// alone (98304 bytes, as the input script's dump writes one) can be read as a screen whose
// every colour number shows as its own colour.
//
// The state block (offsets from 98304; 16-bit fields little-endian):
//   0    4   magic "P98S": the platform made this file
//   4    1   graphics mode byte CH of the last CRT BIOS function 42h (0 before)
//   5    1   1 once function 40h switched the graphics display on
//   8    8   palette table of the last function 43h
//   16   8   palette ports A8h, AAh, ACh, AEh, 16 bits each, as last written
//   24   8   the colour each colour number 0..7 shows (bit 0 blue, 1 red, 2 green)
//   32   2   mouse driver's cursor flag (signed; the pointer is visible when it is 0)
//   34   2   pointer x, signed, screen pixels     (the viewer writes position and buttons)
//   36   2   pointer y
//   38   1   buttons: bit 0 left, bit 1 right
//   39   1   1 while a viewer is attached
//   40   2   hot spot x, 42 2 hot spot y, of the last function 9
//   44   64  pointer pattern of the last function 9 (sixteen picture words, sixteen zeros)
//   108  1   1 once function 9 gave a shape (0: the driver's own arrow)
//   109  1   1 once the window of pc98run was closed: no key or click will come any more, and
//            the program ends as at its own quit (each program clears it when it maps the file;
//            the viewer sets it before it lets go of byte 39, pc98run when its viewer ended)
//   110  1   presses of the left button so far, 111 1 of the right one: the viewer adds 1
//            (wrapping at 256) before it sets the button's bit in byte 38, so that the driver
//            sees a click that came and went between two of its polls
//   112  1   1 while pc98run runs a program on this screen: closing the viewer's window ends
//            the run (byte 109)
//   128  4   key ring write count (the viewer adds keys)
//   132  4   key ring read count (the program takes them)
//   136  64  key ring bytes, index = count % 64
#pragma once
#include <cstdint>
#include <string>

#include "platform/bytes.h"

namespace platform {

constexpr int PLANESIZE = 32768;
constexpr int PLANEBYTES = 3 * PLANESIZE;  // the planes alone
constexpr int STATESIZE = 4096;
constexpr int VRAMSIZE = PLANEBYTES + STATESIZE;
constexpr int BLUE = 0, RED = 1, GREEN = 2;  // plane numbers; plane p at p * PLANESIZE

// Offsets in the state block.
enum stateoff {
    ST_MAGIC = 0,
    ST_MODE = 4,
    ST_DISPLAY = 5,
    ST_PALTABLE = 8,
    ST_PORTS = 16,
    ST_COLOURS = 24,
    ST_CURSORFLAG = 32,
    ST_MOUSEX = 34,
    ST_MOUSEY = 36,
    ST_BUTTONS = 38,
    ST_VIEWER = 39,
    ST_HOTX = 40,
    ST_HOTY = 42,
    ST_SHAPE = 44,
    ST_SHAPEGIVEN = 108,
    ST_CLOSED = 109,
    ST_PRESSES = 110,  // left, then right
    ST_RUNWINDOW = 112,
    ST_KEYWRITE = 128,
    ST_KEYREAD = 132,
    ST_KEYRING = 136,
};
constexpr int KEYRINGSIZE = 64;

// The graphics memory of this program: the memory installed by setvram, else the file named
// by PC98_VRAM (created when missing or empty), else a temporary file made on first use,
// exported in PC98_VRAM for child processes and removed at exit. Never null: a file that
// cannot be mapped, or that is no graphics memory the platform made, ends the program with
// status 1 after a message, unchanged.
uint8_t* vram();
// Installs VRAMSIZE bytes of the caller's memory (tests); nullptr goes back to the file.
void setvram(uint8_t* mem);
// One plane (BLUE, RED, GREEN) of vram().
inline uint8_t* plane(int p) { return vram() + p * PLANESIZE; }
// The state block of vram().
inline uint8_t* state() { return vram() + PLANEBYTES; }
// Writes the magic and the defaults into a state block that has none: identity colours,
// cursor flag -1, pointer at the screen's centre.
void initstate(uint8_t* st);

// Little-endian fields of the state block.
inline int16_t st16(const uint8_t* st, int off) { return get16(st + off); }
inline void setst16(uint8_t* st, int off, int v) { put16(st + off, int16_t(v)); }

// The key ring between two programs: the viewer puts keys, the program takes them. Each side
// owns one count and reads the other's in one piece, as a 32-bit little-endian word.
inline uint32_t* ringcount(uint8_t* st, int off) { return reinterpret_cast<uint32_t*>(st + off); }
inline void ringput(uint8_t* st, uint8_t key)
{
    uint32_t n = le32(__atomic_load_n(ringcount(st, ST_KEYWRITE), __ATOMIC_RELAXED));
    st[ST_KEYRING + n % KEYRINGSIZE] = key;
    __atomic_store_n(ringcount(st, ST_KEYWRITE), le32(n + 1), __ATOMIC_RELEASE);
}
// Hands every key put since the last take to take, oldest first; after an overrun, the newest
// KEYRINGSIZE.
template <typename F>
void ringtake(uint8_t* st, F&& take)
{
    uint32_t w = le32(__atomic_load_n(ringcount(st, ST_KEYWRITE), __ATOMIC_ACQUIRE));
    uint32_t r = le32(__atomic_load_n(ringcount(st, ST_KEYREAD), __ATOMIC_RELAXED));
    if (w - r > KEYRINGSIZE) r = w - KEYRINGSIZE;
    while (r != w) take(st[ST_KEYRING + r++ % KEYRINGSIZE]);
    __atomic_store_n(ringcount(st, ST_KEYREAD), le32(r), __ATOMIC_RELEASE);
}

// How mapvram takes a file.
enum class vrammap {
    create,    // a graphics memory made here when the file is missing or empty, else as shared
    shared,    // a graphics memory the platform made, shared for reading and writing
    readonly,  // the same, or a file of the planes alone (with a default state of its own),
               // mapped so that nothing is ever written to the file
};
// Maps a graphics memory file (the programs through vram; capenc, pc98view, pc98run): the
// planes and the state block. nullptr with errno set on failure: ENOENT for a missing file
// (but with create), EINVAL for a file that is no graphics memory the platform made (nor,
// read only, a file of the planes alone); such a file is left as it is. The mapping lives
// until the process ends.
uint8_t* mapvram(const std::string& path, vrammap how);
// True when the person closed the window of pc98run on this program's screen (ST_CLOSED):
// no key or click will come any more. Looks only at a screen already in use (installed or
// mapped), never makes one.
bool windowclosed();

// The colour (RGB, 8 bits each) that colour number c shows with the state block st.
void showncolour(const uint8_t* st, int c, uint8_t rgb[3]);

}  // namespace platform
