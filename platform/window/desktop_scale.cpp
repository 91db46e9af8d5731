/*
 * Works out the integer scale the main window opens at. On Windows it comes from the first
 * monitor's DPI. Elsewhere it comes from GDK_SCALE, or Xft.dpi under the x11 driver. Either way,
 * ShrinkToFit then lowers it to fit the first display's usable bounds.
 */
#include "platform/window/desktop_scale.h"

#include <SDL.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

#ifndef _WIN32
#include "platform/window/x11_resources.h"
#endif

namespace vantrel::window {

int ScaleFromDesktop(std::string_view gdk_scale, int xft_dpi) {
    int value = 0;
    const char* end = gdk_scale.data() + gdk_scale.size();
    const auto [stop, error] = std::from_chars(gdk_scale.data(), end, value);
    // The whole text must parse, so "2x", " 2" or "+2" fall back to Xft.dpi, as do "0" and "-3".
    if (!gdk_scale.empty() && stop == end) {
        // A whole number too large for an int is, like any large one, the largest scale.
        if (error == std::errc::result_out_of_range && gdk_scale.front() != '-') {
            return kMaxWindowScale;
        }
        if (error == std::errc() && value >= 1) {
            return value < kMaxWindowScale ? value : kMaxWindowScale;
        }
    }
    return xft_dpi >= kDoubleScaleDpi ? 2 : 1;
}

int ScaleFromMonitorDpi(int dpi) {
    // Truncating division: 191 gives 1, 288 gives 3.
    const int scale = dpi / kBaseDpi;
    return scale < 1 ? 1 : scale < kMaxWindowScale ? scale : kMaxWindowScale;
}

int ShrinkToFit(int scale, int frame_width, int frame_height, int usable_width, int usable_height) {
    if (usable_width <= 0 || usable_height <= 0) return scale;
    // A 400 x 300 frame at scale 4 on 1366 x 728 steps down to 2 (800 x 600). It never goes below
    // 1, even when the frame does not fit.
    while (scale > 1 &&
           (frame_width * scale > usable_width || frame_height * scale > usable_height))
        --scale;
    return scale;
}

int DesktopWindowScale(int frame_width, int frame_height) {
#ifdef _WIN32
    // The program declares itself DPI-aware, so the system reports the monitor's real DPI and
    // leaves the window's pixels unstretched.
    float dpi = 0;
    if (SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr) != 0) dpi = kBaseDpi;
    const int scale = ScaleFromMonitorDpi(static_cast<int>(dpi + 0.5f));
#else
    const char* gdk_scale = std::getenv("GDK_SCALE");
    const char* driver = SDL_GetCurrentVideoDriver();
    // Under any other driver, Wayland included, only GDK_SCALE counts.
    const int xft_dpi = driver != nullptr && std::strcmp(driver, "x11") == 0 ? X11XftDpi() : 0;
    const int scale = ScaleFromDesktop(gdk_scale != nullptr ? gdk_scale : "", xft_dpi);
#endif
    SDL_Rect usable{};
    // Zeroed bounds make ShrinkToFit keep the scale.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {};
    return ShrinkToFit(scale, frame_width, frame_height, usable.w, usable.h);
}

}  // namespace vantrel::window
