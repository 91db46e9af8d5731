// The main form with recording stand-ins for everything it talks to: the audio library and the
// display share one log of calls, the window backend keeps its own.
#pragma once

#include <memory>
#include <string>

#include "app/main_form.h"
#include "platform/window/test_window_backend.h"
#include "tests/app/fake_display_settings.h"
#include "tests/music/recording_audio_library.h"

namespace vantrel::testing {

struct Harness {
    Harness() : application(backend), display([this](std::string call) { recorder.Note(call); }) {}

    app::TMainForm& CreateForm() {
        form = std::make_unique<app::TMainForm>(backend, application, recorder.Library(), display);
        form->FormCreate();
        return *form;
    }

    RecordingAudioLibrary recorder;
    window::TestWindowBackend backend;
    window::Application application;
    FakeDisplaySettings display;
    std::unique_ptr<app::TMainForm> form;
};

}  // namespace vantrel::testing
