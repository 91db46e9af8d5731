#include "platform/audio/audio_device.h"

namespace vantrel::audio {

AudioSubsystem::AudioSubsystem() : ok_(SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {}

AudioSubsystem::~AudioSubsystem() {
    // SDL counts initialisations per subsystem, so the window layer's own use is left alone.
    if (ok_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioDevice AudioDevice::Open(const char* name, const SDL_AudioSpec& wanted) {
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants, so the callback always
    // sees the requested rate and sample format.
    return AudioDevice(SDL_OpenAudioDevice(name, 0, &wanted, &obtained, 0));
}

AudioDevice& AudioDevice::operator=(AudioDevice&& other) noexcept {
    if (this != &other) {
        Close();
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void AudioDevice::Unpause() const {
    if (id_ != 0) SDL_PauseAudioDevice(id_, 0);
}

void AudioDevice::Close() {
    if (id_ != 0) SDL_CloseAudioDevice(id_);
    id_ = 0;
}

}  // namespace vantrel::audio
