// What the X server knows of an SDL window, asked directly. SDL keeps its own idea of a
// window's size and visibility, which it updates at once on a request even when nothing carries
// the request out (no window manager, or one that ignores the window), and some of its calls
// then wait for ever. Main thread only.
#pragma once

#include <SDL.h>

#include <chrono>

namespace vantrel::window {

// The window's client size on the X server. False when the window is not an X11 window; SDL's
// own size is then the one to go by.
bool X11WindowSize(SDL_Window* window, int& width, int& height);

enum class MapResult { Mapped, NotMapped, NotX11 };

// Asks for the window to be mapped and raised, and waits up to `limit` for the X server to map
// it. A window manager may drop a request made while it is still starting, so one still unmet
// after a second is made again. NotX11 when the window is not an X11 window.
MapResult X11MapWindow(SDL_Window* window, std::chrono::milliseconds limit);

// False when no window manager manages the window (it has no WM_STATE), so nothing would carry
// out a full-screen request; true also when the window is not an X11 window.
bool X11WindowIsManaged(SDL_Window* window);

}  // namespace vantrel::window
