// The size of an SDL window as the X server has it. SDL keeps a size of its own, which a
// full-screen request changes at once even when nothing carries the request out (X11 without a
// window manager), so a switch is confirmed here. Main thread only.
#pragma once

#include <SDL.h>

namespace vantrel::window {

// The window's client size on the X server. False when the window is not an X11 window; SDL's
// own size is then the one to go by.
bool X11WindowSize(SDL_Window* window, int& width, int& height);

}  // namespace vantrel::window
