// A display-mode facility for tests: a list of modes, which of them the display accepts, and
// the mode it shows now. Every call is appended to a shared log so that tests can check the
// order of display changes against other calls.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/display/display_settings.h"

namespace vantrel::testing {

class FakeDisplaySettings : public display::DisplaySettings {
  public:
    using Log = std::function<void(std::string)>;

    explicit FakeDisplaySettings(Log log) : log_(std::move(log)) {
        modes = {Mode(1024, 768, 32), Mode(640, 480, 16), Mode(400, 300, 16),
                 Mode(400, 300, 32),  Mode(400, 300, 32), Mode(800, 600, 32)};
        accepted = {0, 1, 2, 3, 4, 5};
    }

    static display::DisplayModeRecord Mode(uint32_t w, uint32_t h, uint32_t depth) {
        display::DisplayModeRecord mode;
        mode.fields =
            display::kFieldBitsPerPel | display::kFieldPelsWidth | display::kFieldPelsHeight;
        mode.pels_width = w;
        mode.pels_height = h;
        mode.bits_per_pel = depth;
        mode.display_frequency = 60;
        return mode;
    }

    bool EnumDisplaySettings(uint32_t mode_number, display::DisplayModeRecord& mode) override {
        if (mode_number >= modes.size()) return false;
        mode = modes[mode_number];
        return true;
    }

    int32_t ChangeDisplaySettings(const display::DisplayModeRecord* mode, uint32_t flags) override {
        if (mode == nullptr) {
            log_("ChangeDisplaySettings registry");
            showing_registry = true;
            return display::kChangeSuccessful;
        }
        log_("ChangeDisplaySettings " + std::to_string(mode->pels_width) + "x" +
             std::to_string(mode->pels_height) + "x" + std::to_string(mode->bits_per_pel));
        for (std::size_t i = 0; i < modes.size(); ++i) {
            const auto& m = modes[i];
            if (accepted.count(i) != 0 && flags == display::kChangeFullScreen &&
                m.pels_width == mode->pels_width && m.pels_height == mode->pels_height &&
                m.bits_per_pel == mode->bits_per_pel) {
                shown = i;
                showing_registry = false;
                return display::kChangeSuccessful;
            }
        }
        return display::kChangeFailed;
    }

    std::vector<display::DisplayModeRecord> modes;
    std::set<std::size_t> accepted;  // indexes into modes
    std::size_t shown = 0;
    bool showing_registry = true;

  private:
    Log log_;
};

}  // namespace vantrel::testing
