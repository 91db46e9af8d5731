// Owners of SDL's audio subsystem and of one opened SDL output device (RAII): the subsystem
// counts as initialised while an AudioSubsystem that ok() lives; a device is closed, and its
// callback stopped, when its AudioDevice is closed or destroyed. Use from one thread at a time.
#pragma once

#include <SDL.h>

namespace vantrel::audio {

class AudioSubsystem {
  public:
    AudioSubsystem();  // SDL_InitSubSystem(SDL_INIT_AUDIO), which also starts SDL's events
    ~AudioSubsystem();
    AudioSubsystem(const AudioSubsystem&) = delete;
    AudioSubsystem& operator=(const AudioSubsystem&) = delete;

    // False when no audio driver could be started (SDL_AUDIODRIVER names none that works).
    bool ok() const { return ok_; }

  private:
    bool ok_;
};

class AudioDevice {
  public:
    AudioDevice() = default;
    // Opens the output device called `name` (null: the default one) with exactly the format of
    // `wanted`, paused. An empty device (false) when it cannot be opened.
    static AudioDevice Open(const char* name, const SDL_AudioSpec& wanted);
    ~AudioDevice() { Close(); }
    AudioDevice(AudioDevice&& other) noexcept : id_(other.id_) { other.id_ = 0; }
    AudioDevice& operator=(AudioDevice&& other) noexcept;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    explicit operator bool() const { return id_ != 0; }
    SDL_AudioDeviceID id() const { return id_; }
    void Unpause() const;
    // Waits for a running callback to return, then releases the device. A device whose audio
    // thread does not let go within half a second (its sound server stopped answering) is
    // abandoned: its close goes on by itself, and SDL's audio stays started for the rest of the
    // process.
    void Close();

  private:
    explicit AudioDevice(SDL_AudioDeviceID id) : id_(id) {}
    SDL_AudioDeviceID id_ = 0;
};

}  // namespace vantrel::audio
