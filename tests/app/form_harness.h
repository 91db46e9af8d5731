// The headless main form with recording stand-ins for what it talks to: the audio library and
// the display share one log of calls (so their order shows), the window backend keeps its own.
#pragma once

#include <string>

#include "app/headless_form.h"
#include "tests/app/fake_display_settings.h"
#include "tests/music/recording_audio_library.h"

namespace vantrel::testing {

// The stand-ins, apart so that they exist before the form that uses them and outlive it.
struct RecordingStandIns {
    RecordingAudioLibrary recorder;
    FakeDisplaySettings display{[this](std::string call) { recorder.Note(std::move(call)); }};
};

struct Harness : RecordingStandIns, app::HeadlessForm {
    Harness() : app::HeadlessForm(recorder.Library(), display) {}
};

}  // namespace vantrel::testing
