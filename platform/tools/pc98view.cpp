// pc98view [PATH]: a window on the emulated graphics screen (PATH, else PC98_VRAM), twice its
// size, with the mouse pointer drawn on top; the window's mouse and keys go back to the
// program through the shared state block. Ends when the window is closed or on SIGTERM.
#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/env.h"
#include "platform/vram.h"

namespace {

constexpr int SCALE = 2;

// The arrow the driver shows while no program shape was given (sixteen rows, bit 15 left).
const uint16_t defaultarrow[16] = {0x8000, 0xC000, 0xA000, 0x9000, 0x8800, 0x8400, 0x8200, 0x8100,
                                   0x8780, 0xB000, 0xD000, 0x8800, 0x0800, 0x0400, 0x0400, 0x0000};

void putkey(uint8_t* st, uint8_t key)
{
    uint32_t* w = reinterpret_cast<uint32_t*>(st + platform::ST_KEYWRITE);
    uint32_t n = __atomic_load_n(w, __ATOMIC_RELAXED);
    st[platform::ST_KEYRING + n % platform::KEYRINGSIZE] = key;
    __atomic_store_n(w, n + 1, __ATOMIC_RELEASE);
}

void putbuttons(uint8_t* st, uint32_t sdlbuttons)
{
    uint8_t b = 0;
    if (sdlbuttons & SDL_BUTTON_LMASK) b |= 1;
    if (sdlbuttons & SDL_BUTTON_RMASK) b |= 2;
    __atomic_store_n(&st[platform::ST_BUTTONS], b, __ATOMIC_RELEASE);
}

void putposition(uint8_t* st, int wx, int wy)
{
    int x = wx / SCALE, y = wy / SCALE;
    x = x < 0 ? 0 : x > 639 ? 639 : x;
    y = y < 0 ? 0 : y > 399 ? 399 : y;
    platform::setst16(st, platform::ST_MOUSEX, x);
    platform::setst16(st, platform::ST_MOUSEY, y);
}

// The PC-98 code of a special key, or -1.
int keycode(SDL_Keycode k)
{
    switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 0x0D;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_UP: return 0x0B;
    case SDLK_DOWN: return 0x0A;
    case SDLK_LEFT: return 0x08;
    case SDLK_RIGHT: return 0x0C;
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    default: return -1;
    }
}

// The screen, then the pointer over it while the driver shows it: the pointer's pixels take
// the complementary colour of what lies under them, so it shows on any background.
void render(const uint8_t* mem, uint32_t* px, const SDL_PixelFormat* fmt)
{
    const uint8_t* st = mem + platform::PLANEBYTES;
    uint32_t colour[8];
    for (int c = 0; c < 8; c++) {
        uint8_t rgb[3];
        platform::showncolour(st, c, rgb);
        colour[c] = SDL_MapRGB(fmt, rgb[0], rgb[1], rgb[2]);
    }
    for (int y = 0; y < 400; y++)
        for (int x = 0; x < 640; x++) {
            int off = y * 80 + x / 8, bit = 7 - x % 8;
            int c = ((mem[off] >> bit) & 1) | (((mem[32768 + off] >> bit) & 1) << 1) |
                    (((mem[65536 + off] >> bit) & 1) << 2);
            px[y * 640 + x] = colour[c];
        }
    if (platform::st16(st, platform::ST_CURSORFLAG) != 0) return;
    uint16_t rows[16];
    int hx = 0, hy = 0;
    if (st[platform::ST_SHAPEGIVEN]) {
        for (int r = 0; r < 16; r++)
            rows[r] = uint16_t(st[platform::ST_SHAPE + 2 * r] | (st[platform::ST_SHAPE + 2 * r + 1] << 8));
        hx = platform::st16(st, platform::ST_HOTX);
        hy = platform::st16(st, platform::ST_HOTY);
    } else {
        std::memcpy(rows, defaultarrow, sizeof rows);
    }
    int px0 = platform::st16(st, platform::ST_MOUSEX) - hx, py0 = platform::st16(st, platform::ST_MOUSEY) - hy;
    for (int r = 0; r < 16; r++)
        for (int c = 0; c < 16; c++) {
            int x = px0 + c, y = py0 + r;
            if (!(rows[r] & (0x8000 >> c)) || x < 0 || x >= 640 || y < 0 || y >= 400) continue;
            int off = y * 80 + x / 8, bit = 7 - x % 8;
            int under = ((mem[off] >> bit) & 1) | (((mem[32768 + off] >> bit) & 1) << 1) |
                        (((mem[65536 + off] >> bit) & 1) << 2);
            px[y * 640 + x] = colour[7 - under];
        }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fputs("usage: pc98view [screen-file]\n", stderr);
        return 2;
    }
    const char* path = argc == 2 ? argv[1] : platform::getenv("PC98_VRAM");
    if (!path) {
        std::fputs("pc98view: no graphics screen (PC98_VRAM is not set)\n", stderr);
        return 1;
    }
    // An existing file is shown as it is (a dump of the planes alone keeps its size).
    uint8_t* mem = platform::mapvram(path, access(path, F_OK) != 0);
    if (!mem) {
        std::fprintf(stderr, "pc98view: cannot map %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    uint8_t* st = mem + platform::PLANEBYTES;

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "pc98view: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* win = SDL_CreateWindow("pc98view", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                       640 * SCALE, 400 * SCALE, 0);
    SDL_Surface* screen = win ? SDL_CreateRGBSurfaceWithFormat(0, 640, 400, 32, SDL_PIXELFORMAT_XRGB8888) : nullptr;
    if (!screen) {
        std::fprintf(stderr, "pc98view: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    st[platform::ST_VIEWER] = 1;

    bool running = true;
    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT: running = false; break;
            case SDL_MOUSEMOTION:
                putposition(st, e.motion.x, e.motion.y);
                putbuttons(st, e.motion.state);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                putposition(st, e.button.x, e.button.y);
                putbuttons(st, SDL_GetMouseState(nullptr, nullptr));
                break;
            case SDL_TEXTINPUT:
                for (const char* t = e.text.text; *t; t++)
                    if (*t >= 0x20 && *t < 0x7F) putkey(st, uint8_t(*t));
                break;
            case SDL_KEYDOWN: {
                int k = keycode(e.key.keysym.sym);
                if (k >= 0) putkey(st, uint8_t(k));
                break;
            }
            default: break;
            }
        }
        SDL_Surface* ws = SDL_GetWindowSurface(win);
        if (ws) {
            SDL_LockSurface(screen);
            render(mem, static_cast<uint32_t*>(screen->pixels), screen->format);
            SDL_UnlockSurface(screen);
            SDL_BlitScaled(screen, nullptr, ws, nullptr);
            SDL_UpdateWindowSurface(win);
        }
        SDL_Delay(16);
    }
    st[platform::ST_VIEWER] = 0;
    SDL_FreeSurface(screen);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
