// The main form without a window, a display or a sound device, built the one way that tools,
// benchmarks and tests build it: on the test window backend, with the audio library and the
// display given (by default a library that accepts every call and plays nothing, so start-up
// takes its ordinary path, and a display that lists no modes and stays in its own). Main
// thread only.
#pragma once

#include <memory>

#include "app/main_form.h"
#include "platform/window/test_window_backend.h"

namespace vantrel::app {

const music::AudioLibrary& SilentAudioLibrary();
// A display that lists no modes: full-screen mode is refused, the return always succeeds.
display::DisplaySettings& NoDisplayModes();

class HeadlessForm {
  public:
    HeadlessForm() : HeadlessForm(SilentAudioLibrary(), NoDisplayModes()) {}
    // Both must outlive the form.
    HeadlessForm(const music::AudioLibrary& library, display::DisplaySettings& display)
        : library_(library), display_(display) {}
    HeadlessForm(const HeadlessForm&) = delete;
    HeadlessForm& operator=(const HeadlessForm&) = delete;

    // Constructs the form and runs its start-up (FormCreate).
    TMainForm& CreateForm();
    // Moves the menu cursor to track n (1 to 14) with Up and Down, as the user would.
    void SelectTrack(int32_t n);

    window::TestWindowBackend backend;
    window::Application application{backend};
    // Null until CreateForm; reset it to run the shutdown.
    std::unique_ptr<TMainForm> form;

  private:
    const music::AudioLibrary& library_;
    display::DisplaySettings& display_;
};

}  // namespace vantrel::app
