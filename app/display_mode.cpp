#include "app/display_mode.h"

namespace vantrel::app {

namespace {

bool Matches(const display::DisplayModeRecord& mode, int32_t width, int32_t height, int32_t depth) {
    return mode.bits_per_pel == static_cast<uint32_t>(depth) &&
           mode.pels_width == static_cast<uint32_t>(width) &&
           mode.pels_height == static_cast<uint32_t>(height);
}

// Reached when no listed mode was taken. (0, 0, 0) goes straight back to the registry mode.
// Any other request makes one change with all three fields set, which either shows exactly
// the requested mode or fails and changes nothing. A change of the depth alone, or of the size
// alone, could leave the display in a mode other than the one asked for, so it is not tried.
bool Fallback(display::DisplaySettings& display, display::DisplayModeRecord& mode, int32_t width,
              int32_t height, int32_t depth) {
    if (width == 0 && height == 0 && depth == 0) {
        display.ChangeDisplaySettings(nullptr, 0);
        return false;
    }
    if (!display.EnumDisplaySettings(0, mode)) return false;
    mode.bits_per_pel = static_cast<uint32_t>(depth);
    mode.pels_width = static_cast<uint32_t>(width);
    mode.pels_height = static_cast<uint32_t>(height);
    mode.fields = display::kFieldBitsPerPel | display::kFieldPelsWidth | display::kFieldPelsHeight;
    return display.ChangeDisplaySettings(&mode, display::kChangeFullScreen) ==
           display::kChangeSuccessful;
}

}  // namespace

bool SetDisplayMode(display::DisplaySettings& display, int32_t width, int32_t height,
                    int32_t depth) {
    display::DisplayModeRecord mode;
    mode.size = sizeof(mode);
    mode.driver_extra = 0;
    for (uint32_t i = 0; display.EnumDisplaySettings(i, mode); ++i) {
        if (Matches(mode, width, height, depth) &&
            display.ChangeDisplaySettings(&mode, display::kChangeFullScreen) ==
                display::kChangeSuccessful) {
            return true;
        }
    }
    return Fallback(display, mode, width, height, depth);
}

}  // namespace vantrel::app
