/*
 * Runs child processes and a private X display for tests, then acts on its windows either through
 * xdotool or through short-lived Xlib connections. Every child is forked by startproc; the
 * constructor keeps the server's pid for stopproc in the destructor, while xdotool waits for its
 * own child. closewindow and grab each open a fresh connection to display and locate their target
 * with findwindow. The X error count is shared by the whole process, so grabs must not overlap in
 * several threads.
 */
#include "tests/support/xserver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "tests/support/runprog.h"

namespace kittest {

bool installed(const char* program)
{
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
        if (access((std::string(dir) + program).c_str(), X_OK) == 0) return true;
    return false;
}

pid_t startproc(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                const std::string& in, const std::string& out, int fd3)
{
    // Everything the child needs is built before the fork.
    std::map<std::string, std::string> added;
    // Splits at the first '=', so "A=b=c" gives A the value "b=c", and a text with no '=' gives an
    // empty value. A name listed twice keeps its last value.
    for (const auto& e : env) {
        size_t eq = e.find('=');
        added[e.substr(0, eq)] = eq == std::string::npos ? "" : e.substr(eq + 1);
    }
    std::vector<std::string> envs = ownenv(added);
    std::vector<char*> ev;
    // The pointers refer into envs, which must stay unchanged until the exec.
    for (auto& e : envs) ev.push_back(const_cast<char*>(e.c_str()));
    ev.push_back(nullptr);
    std::vector<char*> a;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (fd3 >= 0 && fd3 != 3) {
            dup2(fd3, 3);
            close(fd3);
        }
        int i = open(in.empty() ? "/dev/null" : in.c_str(), O_RDONLY);
        int o = open(out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int n = open("/dev/null", O_WRONLY);
        dup2(i, 0);
        dup2(o, 1);
        dup2(n, 2);
        execvpe(a[0], a.data(), ev.data());
        // _exit skips the exit handlers and stdio buffers copied from the parent; 127 is also the
        // shell's status for a command not found.
        _exit(127);
    }
    return pid;
}

void stopproc(pid_t pid)
{
    // kill with 0 or -1 would signal a whole process group or every process it may reach; pid_ is
    // still -1 when the pipe could not be made.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; i++) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

xserver::xserver(int width, int height)
{
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -noreset: by default the server starts afresh whenever its last client leaves, and
    // drops a connection that comes in meanwhile. A grab or an xdotool run that ends before
    // the program under test has connected would then make the program's connection fail.
    pid_ = startproc(
        {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, {}, "",
        "", fds[1]);
    // With the parent's write end open, the read below would never see end of file if the server
    // died without reporting a number.
    close(fds[1]);
    char c;
    // The server writes its chosen display number and a newline once it is ready, so "57\n" gives
    // ":57" and this read doubles as the wait for startup.
    std::string number;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display = ":" + number;
}

xserver::~xserver() { stopproc(pid_); }

int xserver::xdotool(const std::string& args) const
{
    pid_t pid = startproc({"sh", "-c", "timeout 30 xdotool " + args}, {"DISPLAY=" + display});
    int status = 0;
    waitpid(pid, &status, 0);
    // -1 means the shell was killed by a signal; a run cut off by timeout gives 124.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

int xerrors = 0;
int counterror(Display*, XErrorEvent*)
{
    xerrors++;
    return 0;
}

// The first viewable window under w whose name contains name, or 0.
Window findwindow(Display* d, Window w, const std::string& name)
{
    char* n = nullptr;
    XWindowAttributes a;
    if (XFetchName(d, w, &n) && n) {
        bool hit = std::string(n).find(name) != std::string::npos;
        XFree(n);
        if (hit && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count)) {
        // Depth first: a match inside one child's subtree ends the search before later siblings
        // are looked at.
        for (unsigned i = 0; i < count && !found; i++) found = findwindow(d, children[i], name);
        if (children) XFree(children);
    }
    return found;
}

}  // namespace

// True means the request was sent, not that the window has gone; the program may take its time or
// ignore it.
bool xserver::closewindow(const std::string& name) const
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    Window w = findwindow(d, DefaultRootWindow(d), name);
    if (w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &e);
        XSync(d, False);
    }
    XCloseDisplay(d);
    return w != 0;
}

bool xserver::grab(const std::string& name, windowimage* image) const
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    // Xlib's default handler ends the process on an error, and the window may vanish between any
    // two of these calls.
    XErrorHandler old = XSetErrorHandler(counterror);
    xerrors = 0;
    bool ok = false;
    Window root = DefaultRootWindow(d), child;
    Window w = findwindow(d, root, name);
    XWindowAttributes a, r;
    int rx = 0, ry = 0;
    if (w && XGetWindowAttributes(d, w, &a) && XGetWindowAttributes(d, root, &r) &&
        XTranslateCoordinates(d, w, root, 0, 0, &rx, &ry, &child)) {
        // Only the part on the screen can be read.
        int x0 = rx < 0 ? -rx : 0, y0 = ry < 0 ? -ry : 0;
        // A window 100 wide at rx = 1350 on a 1400 wide screen gives x1 = 50; at rx = -10, x0 is
        // 10 and x1 stays 100.
        int x1 = rx + a.width > r.width ? r.width - rx : a.width;
        int y1 = ry + a.height > r.height ? r.height - ry : a.height;
        image->width = a.width;
        image->height = a.height;
        image->px.assign(size_t(a.width) * size_t(a.height), OFFSCREEN);
        XImage* img = x1 > x0 && y1 > y0 ? XGetImage(d, w, x0, y0, unsigned(x1 - x0),
                                                     unsigned(y1 - y0), AllPlanes, ZPixmap)
                                         : nullptr;
        if (img) {
            for (int y = y0; y < y1; y++)
                for (int x = x0; x < x1; x++)
                    image->px[size_t(y) * size_t(a.width) + size_t(x)] =
                        uint32_t(XGetPixel(img, x - x0, y - y0) & 0xFFFFFF);
            XDestroyImage(img);
            ok = true;
        }
    }
    // Brings in errors still on their way while counterror is installed, so they count against
    // this grab.
    XSync(d, False);
    XSetErrorHandler(old);
    XCloseDisplay(d);
    return ok && xerrors == 0;
}

}  // namespace kittest
