/*
 * Drives the audio library for the main thread and keeps its own record of what plays: the playing
 * track, the queued track and whether it is paused. StartAudio must run first, since PlayTrack
 * does nothing until AudioReady is set. Most other calls check that record before calling the
 * library, so without a track they return at once. A queued track's takeover is not reported by
 * the library; the record learns of it only through FollowQueue or DropQueued. Every library call
 * counts a nonzero return as success.
 */
#include "music/playback.h"

#include <algorithm>
#include <cmath>

namespace vantrel::music {

namespace {
constexpr int32_t kDefaultDevice = -1;
constexpr int32_t kFromMemory = -1;
}  // namespace

bool Playback::StartAudio() {
    AudioReady = false;
    // The version is checked before any other library call, so a mismatched library is never
    // initialized.
    if (library_.GetVersion() != kExpectedLibraryVersion) {
        show_warning_("Can't find VANTREL.DLL");
        return false;
    }
    // Nonzero is success; on failure AudioReady stays false and Free releases the library.
    if (library_.Init(kDefaultDevice, kOutputRate, 0) != 0) {
        AudioReady = true;
    } else {
        show_warning_("ERROR: Can't initialize audio device!");
        library_.Free();
    }
    // Nothing is loaded yet; both calls are harmless and keep the library's state tidy.
    library_.MusicFree();
    library_.MusicPlay();
    return true;
}

void Playback::PlayTrack(int32_t n, const TrackTable& tracks) {
    if (!AudioReady) return;
    // Releasing and clearing the record first means an out-of-range n or a failed load leaves
    // nothing playing and PlayingTrack at 0.
    library_.MusicFree();
    playing_track_ = 0;
    queued_track_ = 0;
    paused_ = false;
    if (n < 1 || n > kTrackCount) return;
    assets::EmbeddedModule module = tracks.Module(n);
    if (library_.MusicLoad(kFromMemory, module.data, static_cast<uint32_t>(module.size), 0,
                           kLoadFlags) != 0) {
        library_.MusicPlay();
        playing_track_ = n;
    }
}

void Playback::Pause() {
    if (playing_track_ == 0 || paused_) return;
    // paused_ follows the library's answer, so a refused pause leaves Status at Playing.
    paused_ = library_.MusicPause() != 0;
}

void Playback::Resume() {
    if (!paused_) return;
    library_.MusicResume();
    // Cleared whatever MusicResume returns.
    paused_ = false;
}

void Playback::Stop() {
    if (playing_track_ == 0) return;
    library_.MusicFree();
    playing_track_ = 0;
    queued_track_ = 0;
    paused_ = false;
}

PlaybackStatus Playback::Status() const {
    if (playing_track_ == 0) return PlaybackStatus::Stopped;
    return paused_ ? PlaybackStatus::Paused : PlaybackStatus::Playing;
}

std::optional<double> Playback::PositionSeconds() const {
    int32_t milliseconds = 0;
    // The library reports milliseconds, e.g. 61500 gives 61.5 seconds.
    if (playing_track_ == 0 || library_.MusicGetPosition(&milliseconds) == 0) return std::nullopt;
    return milliseconds / 1000.0;
}

std::optional<double> Playback::LengthSeconds() const {
    int32_t milliseconds = 0;
    if (playing_track_ == 0 || library_.MusicGetLength(&milliseconds) == 0) return std::nullopt;
    return milliseconds / 1000.0;
}

bool Playback::SetPosition(double seconds) {
    // The negated test also refuses NaN; the cap of 1e6 seconds keeps the 1e9 milliseconds within
    // int32_t. 12.3456 seconds is sent as 12346.
    if (playing_track_ == 0 || !(seconds >= 0.0) || seconds > 1.0e6) return false;
    return library_.MusicSetPosition(static_cast<int32_t>(std::lround(seconds * 1000.0))) != 0;
}

void Playback::SetVolume(double volume) {
    // std::clamp would pass NaN through unchanged, so it is refused here.
    if (std::isnan(volume)) return;
    volume_ = std::clamp(volume, 0.0, 1.0);
    // Before the device is ready the value is only stored, not sent.
    if (AudioReady)
        library_.SetVolume(static_cast<int32_t>(std::lround(volume_ * VANTREL_VOLUME_FULL)));
}

bool Playback::QueueTrack(int32_t n, const TrackTable& tracks) {
    if (playing_track_ == 0 || n < 1 || n > kTrackCount) return false;
    assets::EmbeddedModule module = tracks.Module(n);
    if (library_.MusicQueue(kFromMemory, module.data, static_cast<uint32_t>(module.size), 0,
                            kLoadFlags) == 0)
        return false;
    // Only a successful queue replaces the record; a queued number set earlier is overwritten.
    queued_track_ = n;
    return true;
}

bool Playback::DropQueued() {
    if (queued_track_ == 0) return true;
    const bool dropped = library_.MusicUnqueue() != 0;
    // A failed unqueue means the queued track has already taken over, so the record moves it to
    // playing.
    if (!dropped) {
        playing_track_ = queued_track_;
        paused_ = false;
    }
    queued_track_ = 0;
    return dropped;
}

bool Playback::FollowQueue() {
    // A nonzero MusicQueued means the track still waits; zero means the library has moved on to
    // it.
    if (queued_track_ == 0 || library_.MusicQueued() != 0) return false;
    playing_track_ = queued_track_;
    queued_track_ = 0;
    paused_ = false;
    return true;
}

void Playback::SetTrackLoops(bool loops) {
    if (playing_track_ != 0) library_.MusicSetLoop(loops ? 1 : 0);
}

bool Playback::TrackEnded() const {
    // A paused track is excluded so that holding it does not read as an ended song.
    return playing_track_ != 0 && !paused_ && library_.MusicPlaying() == 0;
}

void Playback::StopAudio() {
    library_.Free();
}

}  // namespace vantrel::music
