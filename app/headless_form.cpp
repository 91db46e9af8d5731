#include "app/headless_form.h"

namespace vantrel::app {

namespace {
int32_t Version() {
    return music::kExpectedLibraryVersion;
}
int32_t Init(int32_t, int32_t, int32_t) {
    return 1;
}
void Nothing() {}
int32_t Load(int32_t, const void*, uint32_t, uint32_t, uint32_t) {
    return 1;
}
int32_t Succeed() {
    return 1;
}
int32_t SetVolume(int32_t) {
    return 1;
}
int32_t NoTime(int32_t*) {
    return 0;
}
int32_t NoMove(int32_t) {
    return 0;
}

class NoModes : public display::DisplaySettings {
  public:
    bool EnumDisplaySettings(uint32_t, display::DisplayModeRecord&) override { return false; }
    int32_t ChangeDisplaySettings(const display::DisplayModeRecord* mode, uint32_t) override {
        return mode == nullptr ? display::kChangeSuccessful : display::kChangeFailed;
    }
};
}  // namespace

const music::AudioLibrary& SilentAudioLibrary() {
    // A queued track waits for ever behind one that plays for ever.
    static const music::AudioLibrary library{
        Version, Init,   Nothing, Load, Nothing, Succeed, Succeed,   Succeed, SetVolume,
        NoTime,  NoTime, NoMove,  Load, Succeed, Succeed, SetVolume, Succeed};
    return library;
}

display::DisplaySettings& NoDisplayModes() {
    // Holds no state, so every form may share it.
    static NoModes display;
    return display;
}

TMainForm& HeadlessForm::CreateForm() {
    form = std::make_unique<TMainForm>(backend, application, library_, display_);
    form->FormCreate();
    return *form;
}

void HeadlessForm::SelectTrack(int32_t n) {
    for (;;) {
        const int32_t selected = form->State().selected_track;
        if (selected == n) return;
        uint16_t key = selected < n ? window::kVkDown : window::kVkUp;
        form->FormKeyDown(key, {});
        // A cursor that did not move has met its end: n lies outside the menu.
        if (form->State().selected_track == selected) return;
    }
}

}  // namespace vantrel::app
