// The system's modal message box with one OK button. On Linux it is SDL's, which SIGTERM and
// SIGINT close: SDL shows the box from a child process and waits for it, and its own handler of
// these signals only queues a quit event that nobody reads until the box is dismissed; so while
// a box is up the signals are taken here, and they end the process that shows the box. On
// Windows it is the system's own message box. Main thread only.
#pragma once

#include <SDL.h>

#include <string>

namespace vantrel::window {

enum class MessageBoxOutcome {
    Dismissed,    // the user pressed OK or closed the box
    Interrupted,  // SIGTERM or SIGINT came while the box was up
    Failed,       // the box could not be shown (SDL_GetError says why)
};

// `kind` is one of SDL's message box flags (error, warning); `parent` may be null.
MessageBoxOutcome ShowMessageBox(Uint32 kind, const std::string& caption, const std::string& text,
                                 SDL_Window* parent);

}  // namespace vantrel::window
