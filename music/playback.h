// Everything that talks to the audio library: the version check and device start, playing a
// track from memory, and the release at shutdown. Main thread only; the library plays on its
// own thread between these calls.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "music/audio_library.h"
#include "music/load_flags.h"
#include "music/track_table.h"
#include "platform/audio/vantrel.h"

namespace vantrel::music {

inline constexpr int32_t kExpectedLibraryVersion = VANTREL_VERSION;
inline constexpr int32_t kOutputRate = 44100;

enum class PlaybackStatus { Stopped, Playing, Paused };

class Playback {
  public:
    using ShowWarning = std::function<void(std::string_view text)>;

    Playback(const AudioLibrary& library, ShowWarning show_warning)
        : library_(library), show_warning_(std::move(show_warning)) {}

    // Clears AudioReady, checks the version and starts the device. False when the library is
    // refused: the caller then destroys the main form and ends the program.
    bool StartAudio();
    // Releases the module that plays and starts track n; silent when the device is not ready.
    void PlayTrack(int32_t n, const TrackTable& tracks);
    void StopAudio();

    // Holds the track that plays where it is; the library fades it out.
    void Pause();
    // Plays a paused track on from where it was held; the library fades it in.
    void Resume();
    // Releases the track that plays, as a switch of tracks does before its load.
    void Stop();
    PlaybackStatus Status() const;
    // Where the track that plays (or is paused) is, and the length of one pass of it, in
    // seconds; nothing when no track plays or the library cannot tell.
    std::optional<double> PositionSeconds() const;
    std::optional<double> LengthSeconds() const;
    // Moves the track that plays (or is paused) to `seconds` from its beginning; the library
    // fades across the move. False when no track plays or the place lies outside one pass.
    bool SetPosition(double seconds);
    // Sets the output volume, 0 (silent) to 1 (as mixed), clamped; the library ramps to it.
    // A value that is not a number changes nothing. Kept for the rest of the run only.
    void SetVolume(double volume);

    // Continuous play (ContinuousPlay). Queues track n to follow the track that plays without
    // a gap; false, with nothing queued, when none plays or the load fails.
    bool QueueTrack(int32_t n, const TrackTable& tracks);
    // Drops the queued track. False when it had started already: it is then PlayingTrack.
    bool DropQueued();
    // True when the queued track has started by itself since the last look: it is then
    // PlayingTrack, and nothing is queued.
    bool FollowQueue();
    // Whether the track that plays loops at its end (as loaded) or ends there.
    void SetTrackLoops(bool loops);
    // True when a track that plays (not paused) has reached the end of a song that does not
    // loop.
    bool TrackEnded() const;

    // AudioReady: true once the device has started, for the rest of the run.
    bool Ready() const { return AudioReady; }
    // The track whose module was last loaded and started; 0 while none is (before the first
    // start, after a failed load, after Stop).
    int32_t PlayingTrack() const { return playing_track_; }
    // The track queued to follow PlayingTrack; 0 while none is.
    int32_t QueuedTrack() const { return queued_track_; }
    // The volume last set, exactly as set (after clamping): 1 at start-up.
    double Volume() const { return volume_; }

  private:
    const AudioLibrary& library_;
    ShowWarning show_warning_;
    bool AudioReady = false;  // read through Ready()
    int32_t playing_track_ = 0;
    int32_t queued_track_ = 0;
    bool paused_ = false;
    double volume_ = 1.0;
};

}  // namespace vantrel::music
