// The library's state between Init and Free: the output device, the one loaded module, the
// module that was released and still fades out, and a thread that reopens the default device
// when the open one is removed.
// Public members are called from one thread at a time (the library's caller). SDL's audio
// thread mixes through FillAudio; the removal watch runs on whichever thread SDL reports from.
// The player owns every SDL and libopenmpt handle it uses; the destructor releases them in order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "platform/audio/audio_device.h"
#include "platform/audio/module_mixer.h"
#include "platform/audio/volume_ramp.h"

namespace vantrel::audio {

class MusicPlayer {
  public:
    // Frames per device buffer: 23 ms at 44100 Hz. On a sound server this is about the whole
    // output latency, so a new track sounds about 50 ms after its key. With both cores of a
    // two-core machine kept busy, 1024 frames played 20 s without a break where 512 broke off
    // five to seven times.
    static constexpr int kDeviceFrames = 1024;

    // Starts SDL audio and opens `device` (-1: the default output, n >= 0: the n-th listed
    // output) at `rate` Hz, 16-bit stereo, playing silence. Null when that cannot be done.
    static std::unique_ptr<MusicPlayer> Open(int device, int rate);
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Releases the loaded module (as Unload), then decodes `bytes` with the VANTREL_MUSIC_*
    // `flags` while the released one fades out. False, and nothing loaded, when they are not a
    // playable module.
    bool Load(std::span<const std::byte> bytes, uint32_t flags);
    // Starts the loaded module; it sounds once the released one has faded out. False when none
    // is loaded.
    bool Play();
    // Holds the playing module where it is (fading it out first when it was loaded with the
    // ramp; this does not wait for the fade). False when no module plays or is paused.
    bool Pause();
    // Plays the paused module on from where it was held, fading in with the ramp. False when
    // no module is paused.
    bool Unpause();
    // Where the loaded module is and how long one pass of it lasts, in seconds; nothing when
    // none is loaded.
    std::optional<double> PositionSeconds();
    std::optional<double> DurationSeconds();
    // Moves the loaded module to `seconds` (ModuleMixer::SetPositionSeconds). False when none
    // is loaded or it cannot move there.
    bool SetPositionSeconds(double seconds);
    // Decodes `bytes` with the VANTREL_MUSIC_* `flags` as the module to follow the loaded one,
    // replacing one queued before; the loaded module then plays to the end of its song once
    // more and the queued one starts at the next frame. False, and nothing changes, when no
    // module is loaded or the bytes are not a playable module.
    bool Queue(std::span<const std::byte> bytes, uint32_t flags);
    // Drops the queued module while it waits; the loaded one then ends or loops as its loop
    // setting says. False when none waits (none was queued, or it has started).
    bool Unqueue();
    // Sets whether the loaded module goes on from its restart position at the end of its song
    // (ModuleMixer::SetLoop); a module queued behind it still follows at that end. False when
    // none is loaded or its song has ended.
    bool SetLoop(bool loop);
    // True while a queued module waits for the loaded one to end.
    bool HasQueued();
    // True from Play until the loaded module ends or is released; also while it is paused.
    bool Playing();
    // Sets the output volume (0 to VolumeRamp::kFull, clamped), reached over the volume ramp.
    // It holds for every module until the player is destroyed.
    void SetVolume(int32_t volume);
    // Releases the loaded module without waiting: when loaded with the ramp and sounding, it
    // fades out on the audio thread, and is freed by a later call. Nothing happens when none is
    // loaded.
    void Unload();

  private:
    explicit MusicPlayer(int rate);
    bool OpenDevice(const char* name);  // caller holds device_mutex_
    // The released module once its fade has ended, for the caller to free outside the lock.
    std::unique_ptr<ModuleMixer> TakeFinishedFade();  // caller holds mix_mutex_
    bool ReopenDefaultDevice();
    void ReopenLoop();
    static void FillAudio(void* userdata, uint8_t* stream, int length);
    static int WatchEvents(void* userdata, SDL_Event* event);

    const int rate_;
    AudioSubsystem subsystem_;  // declared first: SDL audio outlives the device below

    std::mutex device_mutex_;  // opening and closing device_: caller vs. reopen thread
    AudioDevice device_;
    std::atomic<SDL_AudioDeviceID> device_id_{0};  // the open device, for the removal watch
    std::atomic<bool> output_running_{false};      // false from a removal until the reopen

    std::mutex mix_mutex_;  // mixer_, fading_ and their state: caller vs. audio callback
    std::condition_variable fade_done_;
    std::unique_ptr<ModuleMixer> mixer_;
    // The released module while it fades out. The loaded one sounds only after this fade has
    // ended, so a module that sounded never finds another fade still running when released.
    std::unique_ptr<ModuleMixer> fading_;
    // The module that starts when the loaded one ends, and the one it replaced there, kept for
    // the caller to free: the audio thread does not free modules.
    std::unique_ptr<ModuleMixer> queued_;
    std::unique_ptr<ModuleMixer> spent_;
    VolumeRamp volume_;  // applied to everything the device plays

    std::mutex reopen_mutex_;
    std::condition_variable reopen_wake_;
    bool device_lost_ = false;  // guarded by reopen_mutex_
    bool stopping_ = false;     // guarded by reopen_mutex_
    std::thread reopen_thread_;
};

}  // namespace vantrel::audio
