// pc98view [--title TEXT] [FILE]: a window on the emulated graphics screen (FILE, else
// PC98_VRAM) with the mouse pointer drawn on top; the window's mouse and keys go back to the
// program through the shared state block. A FILE that is no graphics memory of the platform's
// but a screen file (NAME.PGM) or a dump of the planes alone is shown read only (a screen file
// white where a pixel is set), takes no input and closes on Esc or q; a FILE that is not there
// is an error, never made. Without a display to show the window on it ends at once.
//
// The picture is twice the screen's size when the display has room for that, else its own
// size; F2 switches between the two, and a window resized by hand shows the larger of them that
// fits, centred. The window is drawn again only when the screen or the pointer changed (the
// planes and the state block are compared with what was last drawn), and between those looks
// the viewer waits for window events, so an idle window costs next to nothing. Ends when the
// window is closed or on SIGTERM.
#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/keys.h"
#include "platform/runstatus.h"
#include "platform/scrnfile.h"
#include "platform/vram.h"

namespace {

constexpr int WIDTH = 640, HEIGHT = 400;
constexpr int LOOK = 20;  // ms between looks at the screen while no window event comes
// What the picture depends on: the planes and the state block up to the key ring.
constexpr int SHOWN = platform::PLANEBYTES + platform::ST_KEYWRITE;

const char* usagetext = "usage: pc98view [--title text] [screen-file]\n";

// The arrow the driver shows while no program shape was given (sixteen rows, bit 15 left).
const uint16_t defaultarrow[16] = {0x8000, 0xC000, 0xA000, 0x9000, 0x8800, 0x8400, 0x8200, 0x8100,
                                   0x8780, 0xB000, 0xD000, 0x8800, 0x0800, 0x0400, 0x0400, 0x0000};

// Where the picture lies in the window: its scale (1 or 2) and its top left corner.
struct placement {
    int scale, x, y;
};

// The larger whole scale that fits a window of w x h, centred in it.
placement place(int w, int h)
{
    int s = w >= 2 * WIDTH && h >= 2 * HEIGHT ? 2 : 1;
    int x = (w - s * WIDTH) / 2, y = (h - s * HEIGHT) / 2;
    return {s, x > 0 ? x : 0, y > 0 ? y : 0};
}

// Bit 0 for the left button, bit 1 for the right one, 0 for any other.
int buttonbit(uint8_t sdlbutton)
{
    return sdlbutton == SDL_BUTTON_LEFT ? 1 : sdlbutton == SDL_BUTTON_RIGHT ? 2 : 0;
}

// The buttons as the window's events left them. A press is counted before its bit is set, so
// the driver sees every click, also one that is over before its next poll.
void putbuttons(uint8_t* st, uint8_t* down, int bit, bool pressed)
{
    if (pressed) {
        uint8_t* count = &st[platform::ST_PRESSES + (bit == 2 ? 1 : 0)];
        __atomic_store_n(count, uint8_t(*count + 1), __ATOMIC_RELEASE);
        *down = uint8_t(*down | bit);
    } else {
        *down = uint8_t(*down & ~bit);
    }
    __atomic_store_n(&st[platform::ST_BUTTONS], *down, __ATOMIC_RELEASE);
}

void putposition(uint8_t* st, const placement& p, int wx, int wy)
{
    int x = (wx - p.x) / p.scale, y = (wy - p.y) / p.scale;
    x = x < 0 ? 0 : x > WIDTH - 1 ? WIDTH - 1 : x;
    y = y < 0 ? 0 : y > HEIGHT - 1 ? HEIGHT - 1 : y;
    platform::setst16(st, platform::ST_MOUSEX, x);
    platform::setst16(st, platform::ST_MOUSEY, y);
}

// After the picture moved or changed its scale: the screen position under the mouse, while
// the mouse is in the window.
void repoint(uint8_t* st, const placement& p, SDL_Window* win)
{
    int wx, wy;
    if (SDL_GetMouseFocus() != win) return;
    SDL_GetMouseState(&wx, &wy);
    putposition(st, p, wx, wy);
}

// The PC-98 code of a special key, or -1.
int keycode(SDL_Keycode k)
{
    switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return platform::KEYENTER;
    case SDLK_ESCAPE: return platform::KEYESC;
    case SDLK_UP: return platform::KEYUP;
    case SDLK_DOWN: return platform::KEYDOWN;
    case SDLK_LEFT: return platform::KEYLEFT;
    case SDLK_RIGHT: return platform::KEYRIGHT;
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
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++) {
            int off = y * 80 + x / 8, bit = 7 - x % 8;
            int c = ((mem[off] >> bit) & 1) | (((mem[32768 + off] >> bit) & 1) << 1) |
                    (((mem[65536 + off] >> bit) & 1) << 2);
            px[y * WIDTH + x] = colour[c];
        }
    if (platform::st16(st, platform::ST_CURSORFLAG) != 0) return;
    uint16_t rows[16];
    int hx = 0, hy = 0;
    if (st[platform::ST_SHAPEGIVEN]) {
        for (int r = 0; r < 16; r++)
            rows[r] = uint16_t(platform::get16(st + platform::ST_SHAPE + 2 * r));
        hx = platform::st16(st, platform::ST_HOTX);
        hy = platform::st16(st, platform::ST_HOTY);
    } else {
        std::memcpy(rows, defaultarrow, sizeof rows);
    }
    int px0 = platform::st16(st, platform::ST_MOUSEX) - hx,
        py0 = platform::st16(st, platform::ST_MOUSEY) - hy;
    for (int r = 0; r < 16; r++)
        for (int c = 0; c < 16; c++) {
            int x = px0 + c, y = py0 + r;
            if (!(rows[r] & (0x8000 >> c)) || x < 0 || x >= WIDTH || y < 0 || y >= HEIGHT) continue;
            int off = y * 80 + x / 8, bit = 7 - x % 8;
            int under = ((mem[off] >> bit) & 1) | (((mem[32768 + off] >> bit) & 1) << 1) |
                        (((mem[65536 + off] >> bit) & 1) << 2);
            px[y * WIDTH + x] = colour[7 - under];
        }
}

// A screen file as a graphics memory of its own: its rows set in all three planes (colour 7),
// the rest 0, the pointer hidden. False when the file is none (a screen file is always
// shorter than the planes).
bool loadscreenfile(const char* path, std::vector<uint8_t>* mem)
{
    std::vector<uint8_t> data(platform::PLANEBYTES);
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    size_t n = std::fread(data.data(), 1, data.size(), f);
    std::fclose(f);
    std::vector<uint8_t> image(32000);
    uint16_t first, last;
    if (n >= data.size() || platform::readscrn(data.data(), n, &first, &last, image.data()) != 0)
        return false;
    mem->assign(platform::VRAMSIZE, 0);
    for (int p = 0; p < 3; p++)
        std::memcpy(mem->data() + p * platform::PLANESIZE + first * 80, image.data(),
                    size_t(last - first + 1) * 80);
    platform::initstate(mem->data() + platform::PLANEBYTES);
    return true;
}

// The screen to show: a graphics memory the platform made, shared with its program (made
// here when PC98_VRAM names a file that is not there yet); else, read only, a screen file or
// a dump of the planes alone. A file named on the command line is never made, and no file
// but a graphics memory of the platform's is ever written. nullptr after a message.
uint8_t* openscreen(const char* path, bool named, std::vector<uint8_t>* own, bool* readonly)
{
    *readonly = false;
    uint8_t* mem =
        platform::mapvram(path, named ? platform::vrammap::shared : platform::vrammap::create);
    if (mem) return mem;
    if (errno != EINVAL) {
        std::fprintf(stderr, "pc98view: %s: %s\n", path, std::strerror(errno));
        return nullptr;
    }
    *readonly = true;
    if (loadscreenfile(path, own)) return own->data();
    mem = platform::mapvram(path, platform::vrammap::readonly);
    if (mem) return mem;
    std::fprintf(stderr, "pc98view: %s is neither a graphics screen nor a screen file\n", path);
    return nullptr;
}

// A driver that shows nothing (SDL falls back to one when no display can be opened) is used
// only when it was chosen on purpose, as tests may.
bool nodisplay()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) return false;
    return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* path = nullptr;
    std::string title;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--help") {
            std::fputs(usagetext, stdout);
            return 0;
        }
        if (a == "--title" && i + 1 < argc)
            title = argv[++i];
        else if (a[0] == '-' || path)
            return platform::usage(usagetext, 2);
        else
            path = argv[i];
    }
    bool named = path != nullptr;
    if (!path) path = platform::getenv("PC98_VRAM");
    if (!path) {
        std::fputs("pc98view: no graphics screen (PC98_VRAM is not set)\n", stderr);
        return 1;
    }
    if (title.empty()) title = path;

    std::vector<uint8_t> own;
    bool readonly;
    uint8_t* mem = openscreen(path, named, &own, &readonly);
    if (!mem) return 1;
    uint8_t* st = mem + platform::PLANEBYTES;

    if (SDL_Init(SDL_INIT_VIDEO) != 0 || nodisplay()) {
        std::fputs(
            "pc98view: no display for the window (DISPLAY is not set or names no display "
            "that can be opened)\n",
            stderr);
        SDL_Quit();
        return 1;
    }
    SDL_Rect display;
    int scale = SDL_GetDisplayUsableBounds(0, &display) == 0 && display.w >= 2 * WIDTH &&
                        display.h >= 2 * HEIGHT
                    ? 2
                    : 1;
    SDL_Window* win = SDL_CreateWindow(("pc98view: " + title).c_str(), SDL_WINDOWPOS_UNDEFINED,
                                       SDL_WINDOWPOS_UNDEFINED, scale * WIDTH, scale * HEIGHT,
                                       SDL_WINDOW_RESIZABLE);
    SDL_Surface* screen =
        win ? SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_XRGB8888)
            : nullptr;
    if (!screen) {
        std::fprintf(stderr, "pc98view: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_SetWindowMinimumSize(win, WIDTH, HEIGHT);
    placement at = place(scale * WIDTH, scale * HEIGHT);
    if (!readonly) {
        SDL_ShowCursor(SDL_DISABLE);
        SDL_StartTextInput();
        st[platform::ST_VIEWER] = 1;
    }

    std::vector<uint8_t> drawn(SHOWN);
    bool redraw = true;
    uint8_t down = 0;
    bool running = true;
    bool closed = false;  // by the person (not by a signal)
    while (running) {
        SDL_Event e;
        for (bool got = SDL_WaitEventTimeout(&e, LOOK) != 0; got; got = SDL_PollEvent(&e) != 0) {
            switch (e.type) {
            case SDL_QUIT: running = false; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed = true;
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    at = place(e.window.data1, e.window.data2);
                    if (!readonly) repoint(st, at, win);
                }
                redraw = true;
                break;
            case SDL_KEYDOWN:
                if (readonly && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_q)) {
                    running = false;  // a picture alone: Esc or q closes it
                } else if (e.key.keysym.sym == SDLK_F2) {
                    at.scale = 3 - at.scale;
                    SDL_SetWindowSize(win, at.scale * WIDTH, at.scale * HEIGHT);
                    int w, h;
                    SDL_GetWindowSize(win, &w, &h);
                    at = place(w, h);
                    if (!readonly) repoint(st, at, win);
                    redraw = true;
                } else if (!readonly && keycode(e.key.keysym.sym) >= 0) {
                    platform::ringput(st, uint8_t(keycode(e.key.keysym.sym)));
                }
                break;
            case SDL_TEXTINPUT:
                if (readonly) break;
                for (const char* t = e.text.text; *t; t++)
                    if (*t >= 0x20 && *t < 0x7F) platform::ringput(st, uint8_t(*t));
                break;
            case SDL_MOUSEMOTION:
                if (readonly) break;
                putposition(st, at, e.motion.x, e.motion.y);
                // A release the window missed (outside it) shows in the motion's state.
                if (!(e.motion.state & SDL_BUTTON_LMASK) && (down & 1))
                    putbuttons(st, &down, 1, false);
                if (!(e.motion.state & SDL_BUTTON_RMASK) && (down & 2))
                    putbuttons(st, &down, 2, false);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (readonly || !buttonbit(e.button.button)) break;
                putposition(st, at, e.button.x, e.button.y);
                putbuttons(st, &down, buttonbit(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
                break;
            default: break;
            }
        }
        if (!redraw && std::memcmp(drawn.data(), mem, SHOWN) == 0) continue;
        // Drawn from a copy, so that a change made while drawing shows at the next look.
        std::memcpy(drawn.data(), mem, SHOWN);
        SDL_Surface* ws = SDL_GetWindowSurface(win);
        if (!ws) continue;
        SDL_LockSurface(screen);
        render(drawn.data(), static_cast<uint32_t*>(screen->pixels), screen->format);
        SDL_UnlockSurface(screen);
        SDL_FillRect(ws, nullptr, SDL_MapRGB(ws->format, 0, 0, 0));
        SDL_Rect to = {at.x, at.y, at.scale * WIDTH, at.scale * HEIGHT};
        SDL_BlitScaled(screen, nullptr, ws, &to);
        SDL_UpdateWindowSurface(win);
        redraw = false;
    }
    if (!readonly) {
        // The window of a run of pc98run closed by the person ends the run: the program sees
        // it before it sees the viewer gone.
        if (closed && st[platform::ST_RUNWINDOW])
            __atomic_store_n(&st[platform::ST_CLOSED], uint8_t(1), __ATOMIC_RELEASE);
        __atomic_store_n(&st[platform::ST_VIEWER], uint8_t(0), __ATOMIC_RELEASE);
    }
    SDL_FreeSurface(screen);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
