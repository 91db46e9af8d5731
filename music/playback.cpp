#include "music/playback.h"

#include <algorithm>
#include <cmath>

namespace vantrel::music {

namespace {
constexpr int32_t kDefaultDevice = -1;
constexpr int32_t kFromMemory = -1;
}  // namespace

bool Playback::StartAudio() {
    if (library_.GetVersion() != kExpectedLibraryVersion) {
        show_warning_("Can't find VANTREL.DLL");
        return false;
    }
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
    library_.MusicFree();
    PlayingTrack = 0;
    QueuedTrack = 0;
    Paused = false;
    if (n < 1 || n > kTrackCount) return;
    assets::EmbeddedModule module = tracks.Module(n);
    if (library_.MusicLoad(kFromMemory, module.data, static_cast<uint32_t>(module.size), 0,
                           kLoadFlags) != 0) {
        library_.MusicPlay();
        PlayingTrack = n;
    }
}

void Playback::Pause() {
    if (PlayingTrack == 0 || Paused) return;
    Paused = library_.MusicPause() != 0;
}

void Playback::Resume() {
    if (!Paused) return;
    library_.MusicResume();
    Paused = false;
}

void Playback::Stop() {
    if (PlayingTrack == 0) return;
    library_.MusicFree();
    PlayingTrack = 0;
    QueuedTrack = 0;
    Paused = false;
}

PlaybackStatus Playback::Status() const {
    if (PlayingTrack == 0) return PlaybackStatus::Stopped;
    return Paused ? PlaybackStatus::Paused : PlaybackStatus::Playing;
}

std::optional<double> Playback::PositionSeconds() const {
    int32_t milliseconds = 0;
    if (PlayingTrack == 0 || library_.MusicGetPosition(&milliseconds) == 0) return std::nullopt;
    return milliseconds / 1000.0;
}

std::optional<double> Playback::LengthSeconds() const {
    int32_t milliseconds = 0;
    if (PlayingTrack == 0 || library_.MusicGetLength(&milliseconds) == 0) return std::nullopt;
    return milliseconds / 1000.0;
}

bool Playback::SetPosition(double seconds) {
    if (PlayingTrack == 0 || !(seconds >= 0.0) || seconds > 1.0e6) return false;
    return library_.MusicSetPosition(static_cast<int32_t>(std::lround(seconds * 1000.0))) != 0;
}

void Playback::SetVolume(double volume) {
    if (std::isnan(volume)) return;
    Volume = std::clamp(volume, 0.0, 1.0);
    if (AudioReady)
        library_.SetVolume(static_cast<int32_t>(std::lround(Volume * VANTREL_VOLUME_FULL)));
}

bool Playback::QueueTrack(int32_t n, const TrackTable& tracks) {
    if (PlayingTrack == 0 || n < 1 || n > kTrackCount) return false;
    assets::EmbeddedModule module = tracks.Module(n);
    if (library_.MusicQueue(kFromMemory, module.data, static_cast<uint32_t>(module.size), 0,
                            kLoadFlags) == 0)
        return false;
    QueuedTrack = n;
    return true;
}

bool Playback::DropQueued() {
    if (QueuedTrack == 0) return true;
    const bool dropped = library_.MusicUnqueue() != 0;
    if (!dropped) {
        PlayingTrack = QueuedTrack;
        Paused = false;
    }
    QueuedTrack = 0;
    return dropped;
}

bool Playback::FollowQueue() {
    if (QueuedTrack == 0 || library_.MusicQueued() != 0) return false;
    PlayingTrack = QueuedTrack;
    QueuedTrack = 0;
    Paused = false;
    return true;
}

void Playback::SetTrackLoops(bool loops) {
    if (PlayingTrack != 0) library_.MusicSetLoop(loops ? 1 : 0);
}

bool Playback::TrackEnded() const {
    return PlayingTrack != 0 && !Paused && library_.MusicPlaying() == 0;
}

void Playback::StopAudio() {
    library_.Free();
}

}  // namespace vantrel::music
