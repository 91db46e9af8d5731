// One way to check an SDL call: a result of 0 or a handle that is not null is success;
// otherwise SDL's error text is kept for the caller's message. Main thread only, as SDL's error
// text is per thread.
#pragma once

#include <SDL.h>

#include <string>

namespace vantrel::window {

inline bool SdlSucceeded(int sdl_result, std::string& error) {
    if (sdl_result != 0) error = SDL_GetError();
    return sdl_result == 0;
}

inline bool SdlSucceeded(const void* sdl_handle, std::string& error) {
    if (sdl_handle == nullptr) error = SDL_GetError();
    return sdl_handle != nullptr;
}

}  // namespace vantrel::window
