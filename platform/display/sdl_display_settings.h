// The display-mode facility over SDL2. Present-day displays have no 400 x 300 mode, so the
// list offers it as a scaled presentation: the window goes full-screen on the desktop and the
// frame is scaled by nearest pixel to the largest 4:3 size, with black bars. The desktop's
// real mode is never changed. Main thread only.
#pragma once

#include "platform/display/display_settings.h"
#include "platform/window/sdl_window_backend.h"

namespace vantrel::display {

class SdlDisplaySettings : public DisplaySettings {
  public:
    SdlDisplaySettings(window::SdlWindowBackend& window, int frame_width, int frame_height)
        : window_(window), frame_width_(frame_width), frame_height_(frame_height) {}

    // Mode 0 is the desktop's own mode, mode 1 the scaled frame at 32 bits.
    bool EnumDisplaySettings(uint32_t mode_number, DisplayModeRecord& mode) override;
    int32_t ChangeDisplaySettings(const DisplayModeRecord* mode, uint32_t flags) override;

  private:
    bool IsScaledFrame(const DisplayModeRecord& mode) const;

    window::SdlWindowBackend& window_;
    int frame_width_;
    int frame_height_;
};

}  // namespace vantrel::display
