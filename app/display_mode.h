// Switching the display between the desktop's own mode and a full-screen mode of a given size
// and depth, over the display-mode facility. Main thread only.
#pragma once

#include <cstdint>

#include "platform/display/display_settings.h"

namespace vantrel::app {

// True when the display now shows a mode of this width, height and depth; false with nothing
// changed otherwise. (0, 0, 0) returns the display to its registry mode.
bool SetDisplayMode(display::DisplaySettings& display, int32_t width, int32_t height,
                    int32_t depth);

}  // namespace vantrel::app
