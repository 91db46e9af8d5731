#include "platform/audio/audio_device.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <utility>

namespace vantrel::audio {

namespace {

// How long a close waits for SDL's audio thread. A sound server that has stopped answering
// leaves that thread blocked in a write, and SDL's close would wait for it without end.
constexpr auto kCloseLimit = std::chrono::milliseconds(500);

// Set once a close was given up on. SDL's audio is then never quit: quitting closes every
// device SDL still lists, and would wait for the same blocked thread.
std::atomic<bool> device_abandoned{false};

}  // namespace

AudioSubsystem::AudioSubsystem() : ok_(SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {}

AudioSubsystem::~AudioSubsystem() {
    // SDL counts initialisations per subsystem, so the window layer's own use is left alone.
    if (ok_ && !device_abandoned.load()) SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
    if (id_ == 0) return;
    const SDL_AudioDeviceID id = std::exchange(id_, 0);
    // Paused first: once the pause returns, the callback has returned and never runs again, so
    // whatever it uses may go even when the close below is given up on.
    SDL_PauseAudioDevice(id, 1);
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    std::thread([id, closed] {
        SDL_CloseAudioDevice(id);
        closed->set_value();
    }).detach();
    if (done.wait_for(kCloseLimit) == std::future_status::timeout) device_abandoned.store(true);
}

}  // namespace vantrel::audio
