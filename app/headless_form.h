// The main form without a window, a display or a sound device: the program's own start-up
// state and frame code for tools, benchmarks and tests. The audio library's place is taken by
// one that accepts every call and plays nothing, so start-up takes its ordinary path; the
// display lists no modes and stays in its own. Main thread only.
#pragma once

#include "app/main_form.h"
#include "platform/window/test_window_backend.h"

namespace vantrel::app {

const music::AudioLibrary& SilentAudioLibrary();

class NoDisplayModes : public display::DisplaySettings {
  public:
    bool EnumDisplaySettings(uint32_t, display::DisplayModeRecord&) override { return false; }
    int32_t ChangeDisplaySettings(const display::DisplayModeRecord* mode, uint32_t) override {
        return mode == nullptr ? display::kChangeSuccessful : display::kChangeFailed;
    }
};

// Constructed with start-up (FormCreate) done.
struct HeadlessForm {
    HeadlessForm() { form.FormCreate(); }

    window::TestWindowBackend backend;
    window::Application application{backend};
    NoDisplayModes display;
    TMainForm form{backend, application, SilentAudioLibrary(), display};
};

}  // namespace vantrel::app
