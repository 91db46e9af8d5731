// Owners of SDL's audio subsystem and of one opened SDL output device (RAII): the subsystem
// counts as initialised while an AudioSubsystem that ok() lives; a device is closed, and its
// callback stopped, when its AudioDevice is closed or destroyed. Use from one thread at a time.
#pragma once

#include <SDL.h>

#include <memory>

namespace vantrel::audio {

class AudioSubsystem {
  public:
    // SDL_InitSubSystem(SDL_INIT_AUDIO), which also starts SDL's events; not while a device's
    // close that was given up on still hangs (then not ok).
    AudioSubsystem();
    ~AudioSubsystem();
    AudioSubsystem(const AudioSubsystem&) = delete;
    AudioSubsystem& operator=(const AudioSubsystem&) = delete;

    // False when no audio driver could be started (SDL_AUDIODRIVER names none that works), or
    // SDL's audio is still busy with an abandoned close.
    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

class AudioDevice {
  public:
    AudioDevice();
    // Opens the output device called `name` (null: the default one) with exactly the format of
    // `wanted`, paused. An empty device (false) when it cannot be opened.
    static AudioDevice Open(const char* name, const SDL_AudioSpec& wanted);
    ~AudioDevice();
    AudioDevice(AudioDevice&& other) noexcept;
    AudioDevice& operator=(AudioDevice&& other) noexcept;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    explicit operator bool() const { return id_ != 0; }
    SDL_AudioDeviceID id() const { return id_; }
    void Unpause() const;
    // Waits for a running callback to return, then releases the device. A close can take a
    // while on a healthy server (a young PulseAudio stream: up to about two seconds), so the
    // wait is bounded by the device's own silence: a device that has not asked for sound for
    // three seconds (its sound server stopped answering) is abandoned, after half a second of
    // waiting at least. An abandoned close goes on by itself; until it ends, SDL's audio is
    // neither started again nor quit, and once it has, the next start quits it first.
    void Close();

  private:
    struct Answers;  // the caller's callback, and when the device last asked it for sound
    AudioDevice(SDL_AudioDeviceID id, std::unique_ptr<Answers> answers);
    SDL_AudioDeviceID id_ = 0;
    std::unique_ptr<Answers> answers_;  // used by SDL's audio thread until the device is paused
};

}  // namespace vantrel::audio
