/*
 * Answers display-mode requests with a two-entry list: the desktop mode of the window's display
 * and the frame size, both at 32 bits and the desktop refresh rate. A change is carried out by
 * entering or leaving the window's full-screen presentation. Only temporary changes to one of the
 * two listed sizes succeed, and a null mode leaves full screen.
 */
#include "platform/display/sdl_display_settings.h"

#include <SDL.h>

namespace vantrel::display {

namespace {
constexpr uint32_t kDepth = 32;
constexpr uint32_t kAllFields = kFieldBitsPerPel | kFieldPelsWidth | kFieldPelsHeight;
}  // namespace

bool SdlDisplaySettings::EnumDisplaySettings(uint32_t mode_number, DisplayModeRecord& mode) {
    SDL_DisplayMode desktop{};
    int display_index = SDL_GetWindowDisplayIndex(window_.NativeWindow());
    // A window that is on no display gives a negative index, so display 0 is asked instead.
    if (SDL_GetDesktopDisplayMode(display_index < 0 ? 0 : display_index, &desktop) != 0) {
        return false;
    }
    mode.fields = kAllFields;
    mode.bits_per_pel = kDepth;
    mode.display_frequency = static_cast<uint32_t>(desktop.refresh_rate);
    mode.display_flags = 0;
    switch (mode_number) {
        case 0:
            mode.pels_width = static_cast<uint32_t>(desktop.w);
            mode.pels_height = static_cast<uint32_t>(desktop.h);
            return true;
        case 1:
            mode.pels_width = static_cast<uint32_t>(frame_width_);
            mode.pels_height = static_cast<uint32_t>(frame_height_);
            return true;
        default:
            return false;
    }
}

bool SdlDisplaySettings::IsScaledFrame(const DisplayModeRecord& mode) const {
    // All three fields must be named, so a request that leaves one of them out is not taken as the
    // frame.
    return (mode.fields & kAllFields) == kAllFields && mode.bits_per_pel == kDepth &&
           mode.pels_width == static_cast<uint32_t>(frame_width_) &&
           mode.pels_height == static_cast<uint32_t>(frame_height_);
}

int32_t SdlDisplaySettings::ChangeDisplaySettings(const DisplayModeRecord* mode, uint32_t flags) {
    if (mode == nullptr) {
        return window_.LeaveFullScreenPresentation() ? kChangeSuccessful : kChangeFailed;
    }
    if ((flags & kChangeFullScreen) == 0) return kChangeFailed;  // never stored for good
    if (IsScaledFrame(*mode)) {
        return window_.EnterFullScreenPresentation() ? kChangeSuccessful : kChangeFailed;
    }
    // A request for the desktop's own size is met by leaving full screen, just as a return to the
    // registry mode is.
    DisplayModeRecord desktop;
    if (EnumDisplaySettings(0, desktop) && mode->bits_per_pel == desktop.bits_per_pel &&
        mode->pels_width == desktop.pels_width && mode->pels_height == desktop.pels_height) {
        return window_.LeaveFullScreenPresentation() ? kChangeSuccessful : kChangeFailed;
    }
    return kChangeFailed;
}

}  // namespace vantrel::display
