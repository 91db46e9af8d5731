/*
 * Decides what follows the playing track: PlayOrder picks the next track number, and
 * ContinuousPlay queues it through Playback, adopts it with Follow once it starts, and redoes the
 * queue when loop mode or shuffle changes. Those changes call Follow and drop the queue first, so
 * they start from what the library really plays.
 */
#include "music/continuous_play.h"

#include <vector>

namespace vantrel::music {

void PlayOrder::SetShuffle(bool on) {
    if (on && !shuffle_) played_.reset();
    shuffle_ = on;
}

int32_t PlayOrder::After(int32_t track) {
    // Menu order wraps: track 14 gives 14 % 14 + 1 = 1, track 3 gives 4.
    if (!shuffle_) return track % kTrackCount + 1;
    if (track >= 1 && track <= kTrackCount) played_.set(static_cast<size_t>(track));
    int32_t avoid = 0;
    // Marking the 14th track ends the round; avoid then keeps it out, so the new round picks from
    // the other 13.
    if (played_.count() >= static_cast<size_t>(kTrackCount)) {
        played_.reset();
        avoid = track;  // a new round never begins with the track just heard
    }
    std::vector<int32_t> left;
    for (int32_t n = 1; n <= kTrackCount; ++n)
        if (!played_.test(static_cast<size_t>(n)) && n != avoid) left.push_back(n);
    const auto last = static_cast<int>(left.size()) - 1;
    // left is never empty: before a reset fewer than 14 are marked, and after one at most one is
    // excluded.
    return left[static_cast<size_t>(std::uniform_int_distribution<int>(0, last)(random_))];
}

void ContinuousPlay::SetLoop(LoopMode mode) {
    if (mode == loop_) return;
    // A queued track that has already started is adopted before the queue is dropped.
    Follow();
    DropQueued();
    const LoopMode before = loop_;
    loop_ = mode;
    if (audio_.PlayingTrack() == 0) return;
    // A track played once is made to loop again before anything else, so that a later drop
    // of the queue leaves it looping.
    if (before == LoopMode::None) audio_.SetTrackLoops(true);
    TrackStarted();
}

void ContinuousPlay::SetShuffle(bool on) {
    if (on == order_.Shuffle()) return;
    order_.SetShuffle(on);
    // Only Playlist queues by this order, so only then is the queued track replaced.
    if (loop_ != LoopMode::Playlist || audio_.PlayingTrack() == 0) return;
    Follow();
    DropQueued();
    QueueNext();
}

void ContinuousPlay::TrackStarted() {
    if (audio_.PlayingTrack() == 0) return;
    switch (loop_) {
        case LoopMode::Track:
            break;
        case LoopMode::Playlist:
            QueueNext();
            break;
        case LoopMode::None:
            audio_.SetTrackLoops(false);
            break;
    }
}

void ContinuousPlay::Follow() {
    if (loop_ == LoopMode::Playlist && audio_.FollowQueue()) {
        tracks_.SelectedTrack = audio_.PlayingTrack();
        QueueNext();
    } else if (loop_ == LoopMode::None && audio_.TrackEnded()) {
        audio_.Stop();
    }
}

bool ContinuousPlay::Watching() const {
    return loop_ != LoopMode::Track && audio_.PlayingTrack() != 0;
}

int32_t ContinuousPlay::Following() {
    if (audio_.PlayingTrack() == 0) return 0;
    // With shuffle, each After call marks the playing track and draws a fresh pick.
    return audio_.QueuedTrack() != 0 ? audio_.QueuedTrack() : order_.After(audio_.PlayingTrack());
}

void ContinuousPlay::QueueNext() {
    if (audio_.PlayingTrack() == 0) return;
    audio_.QueueTrack(order_.After(audio_.PlayingTrack()), tracks_);
}

void ContinuousPlay::DropQueued() {
    if (!audio_.DropQueued()) tracks_.SelectedTrack = audio_.PlayingTrack();
}

}  // namespace vantrel::music
