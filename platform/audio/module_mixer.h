// One decoded module and the mixing path that turns it into 16-bit interleaved stereo frames,
// with the optional volume ramp at start and stop. Units: frames at the rate given on load.
// Not thread-safe: the owner serialises every call (the library holds its mix lock around them).
// The mixer owns its copy of the module; the bytes it was loaded from may go away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace openmpt {
class module;
}

namespace vantrel::audio {

struct MixerOptions {
    int rate = 44100;   // output frames per second
    bool ramp = false;  // fade in on Start and out on BeginFadeOut instead of cutting
    bool loop = false;  // at the song's end go on from its restart position, forever

    // What a load with the VANTREL_MUSIC_* `flags` mixes with, at `rate` frames per second.
    // Every load starts from the first order with fresh channel state, so the from-start bit
    // needs no option.
    static MixerOptions FromLoadFlags(uint32_t flags, int rate);
};

class ModuleMixer {
  public:
    // Length of the fade in and the fade out.
    static constexpr int kRampMilliseconds = 10;

    // Decodes the bytes. Null when they are not a playable module: libopenmpt refuses them, or
    // they hold no song that lasts any time or no sample to play it with. Never throws.
    static std::unique_ptr<ModuleMixer> Load(std::span<const std::byte> bytes,
                                             const MixerOptions& options);
    ~ModuleMixer();
    ModuleMixer(const ModuleMixer&) = delete;
    ModuleMixer& operator=(const ModuleMixer&) = delete;

    // Starts playing from the current position (the song's beginning after Load); once the
    // song has ended or was stopped, from its beginning again. Does nothing while playing or
    // paused (Unpause plays a paused song on).
    void Start();
    // After the output was interrupted (the device went away): settles a fade the loss cut
    // off and fades in again from silence at the current position. Nothing sounds again unless
    // the song was playing. Not to be confused with Unpause, which ends a Pause.
    void RecoverFromDeviceLoss();
    // Stops: with the ramp, the next frames fade to silence from the present gain (at most
    // ramp-length frames); without it, or before a single frame has sounded, now.
    void BeginFadeOut();
    // Holds the song where it is: with the ramp it fades to silence first, as a stop does.
    // Does nothing unless playing.
    void Pause();
    // Plays on from where Pause held the song, fading in with the ramp as a start does. Does
    // nothing unless paused.
    void Unpause();

    bool Started() const { return phase_ != Phase::kIdle; }
    // True from Pause until Unpause, while the fade to the pause still sounds too.
    bool Paused() const { return phase_ == Phase::kPausing || phase_ == Phase::kPaused; }
    // True once nothing more will sound: faded out, stopped, or at the end of a song that
    // does not loop. Never true before Start.
    bool Finished() const { return phase_ == Phase::kFinished; }
    int ramp_frames() const { return ramp_frames_; }
    // Length of one pass of the song, from the first order to the end of the order list or the
    // jump that repeats it, in seconds. A song loaded without the loop may sound a little past
    // it: libopenmpt mixes on for about 0.1 s after a song that runs off its order list.
    double DurationSeconds() const;
    // Where the song is, in seconds from its beginning: the next frame Render mixes, or the
    // place a move still fading out will go to.
    double PositionSeconds() const;
    // Moves the song to `seconds` from its beginning, which must lie within one pass. While it
    // sounds with the ramp, it first fades out where it is and then fades in at the new place,
    // so the jump does not click; paused or not yet started, it stays so, at the new place.
    // False, and nothing moves, outside the pass, after the end or a stop, or when libopenmpt
    // cannot seek.
    bool SetPositionSeconds(double seconds);
    // Makes the song end at the next end of its pass, exactly there (libopenmpt's own short
    // fade after the end is not played) and with its last ramp-length of frames fading out, so
    // that another song can follow at the next frame without a gap or a click.
    void EndAtPassEnd();
    // What the song does at the end of its pass from now on: go on from its restart position
    // (true), or end there as EndAtPassEnd makes it. Undoes an EndAtPassEnd either way.
    void SetLoop(bool loop);
    // The last SetLoop, or the load's loop option before any.
    bool Loops() const { return loop_; }

    // Fills `frame_count` interleaved stereo frames (2 * frame_count samples): the music while
    // playing, zeros before Start, while paused and after the end. Returns how many of them lie
    // before the end, so that another module may follow in the same buffer (frame_count while it
    // plays on or is paused).
    size_t Render(int16_t* out, size_t frame_count);

  private:
    // kSeeking: fading out before a move, then playing on at pending_seek_.
    enum class Phase { kIdle, kPlaying, kSeeking, kPausing, kPaused, kFadingOut, kFinished };

    class Impl;
    ModuleMixer(std::unique_ptr<Impl> impl, const MixerOptions& options);
    void ApplyRamp(int16_t* out, size_t frame_count);
    bool Fading() const;
    void ApplyPendingSeek();

    std::unique_ptr<Impl> impl_;  // the decoded module and its log sink
    int rate_;
    bool ramp_;
    bool loop_;  // what the song does at its pass's end when nothing is queued behind it
    int ramp_frames_;
    int gain_ = 0;  // 0..ramp_frames_: the ramp's position; full volume at ramp_frames_
    Phase phase_ = Phase::kIdle;
    bool end_fade_ = false;  // fading out the pass's last ramp-length of frames: EndAtPassEnd
    std::optional<double> pending_seek_;  // seconds: a move that waits for its fade-out
};

}  // namespace vantrel::audio
