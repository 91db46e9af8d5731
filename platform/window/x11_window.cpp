#include "platform/window/x11_window.h"

#include <SDL_syswm.h>

#include <thread>

// Kept apart from the other window code: Xlib's macros (None, Bool, Status) would clash with
// its names.
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace vantrel::window {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// A window manager maps a new window within a few milliseconds; every one waited past that
// delays the first frame. A look at the window's state is one short round trip to the server.
constexpr auto kMapPoll = std::chrono::milliseconds(1);
constexpr auto kMapRequestAgain = std::chrono::seconds(1);

bool X11Handles(SDL_Window* window, Display*& display, Window& xwindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return true;
}

}  // namespace

bool X11WindowSize(SDL_Window* window, int& width, int& height) {
    Display* display = nullptr;
    Window xwindow = 0;
    if (!X11Handles(window, display, xwindow)) return false;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, xwindow, &attributes) == 0) return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

MapResult X11MapWindow(SDL_Window* window, std::chrono::milliseconds limit) {
    Display* display = nullptr;
    Window xwindow = 0;
    if (!X11Handles(window, display, xwindow)) return MapResult::NotX11;
    // Only the window's attributes are read here, never events: the events of SDL's connection
    // stay queued for SDL, which sees the map as if it had made it.
    const auto start = std::chrono::steady_clock::now();
    auto next_request = start;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= next_request) {
            XMapRaised(display, xwindow);
            next_request = now + kMapRequestAgain;
        }
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, xwindow, &attributes) != 0 &&
            attributes.map_state != IsUnmapped) {
            return MapResult::Mapped;
        }
        if (now - start >= limit) return MapResult::NotMapped;
        std::this_thread::sleep_for(kMapPoll);
    }
}

bool X11WindowIsManaged(SDL_Window* window) {
    Display* display = nullptr;
    Window xwindow = 0;
    if (!X11Handles(window, display, xwindow)) return true;
    const Atom wm_state = XInternAtom(display, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, xwindow, wm_state, 0, 1, False, AnyPropertyType, &type, &format,
                           &items, &after, &data) != Success) {
        return false;
    }
    if (data != nullptr) XFree(data);
    return type != 0;
}

#else

bool X11WindowSize(SDL_Window*, int&, int&) {
    return false;
}
MapResult X11MapWindow(SDL_Window*, std::chrono::milliseconds) {
    return MapResult::NotX11;
}
bool X11WindowIsManaged(SDL_Window*) {
    return true;
}

#endif

}  // namespace vantrel::window
