// Continuous play: what follows the end of the track that plays. Track, the default, loops it
// as the disk always has; Playlist goes on to the next track of the menu (after the last, the
// first), or with shuffle to a random track of a round in which every track plays once before
// any plays again; None plays it once and then stops. The next track is queued in the library
// ahead of the end, so it follows without a gap; `Follow` notices afterwards what the library
// did by itself. Main thread only; every library call goes through Playback.
#pragma once

#include <bitset>
#include <cstdint>
#include <random>

#include "music/playback.h"
#include "music/track_table.h"

namespace vantrel::music {

enum class LoopMode { Track, Playlist, None };

// The order of Playlist play: the menu's, or shuffled rounds.
class PlayOrder {
  public:
    explicit PlayOrder(uint32_t seed) : random_(seed) {}

    // Switching shuffle on starts a new round.
    void SetShuffle(bool on);
    bool Shuffle() const { return shuffle_; }
    // The track to play after `track` (1 to 14). With shuffle, `track` counts as played in
    // this round, and the answer is one not yet played in it; once all 14 have played, a new
    // round begins, never with `track` itself.
    int32_t After(int32_t track);

  private:
    bool shuffle_ = false;
    std::mt19937 random_;
    std::bitset<kTrackCount + 1> played_;  // by track number, this round's
};

class ContinuousPlay {
  public:
    ContinuousPlay(Playback& audio, TrackTable& tracks, uint32_t seed)
        : audio_(audio), tracks_(tracks), order_(seed) {}

    LoopMode Loop() const { return loop_; }
    bool Shuffle() const { return order_.Shuffle(); }
    // Both apply to the track that plays at once: its ending and what is queued behind it.
    void SetLoop(LoopMode mode);
    void SetShuffle(bool on);

    // Sets up the ending of a track that has just been started: with Playlist the next track
    // is queued, with None the track will end. Nothing in Track mode.
    void TrackStarted();
    // Catches up with the library: a queued track that has started becomes the track that
    // plays, the menu cursor moves to it and the one after it is queued; a track played once
    // that has ended leaves nothing playing.
    void Follow();
    // True while Follow has something to watch for: a track plays in Playlist or None mode.
    bool Watching() const;
    // The track that the end of the one that plays will start in Playlist mode (0: none plays).
    int32_t Following();

  private:
    void QueueNext();
    // Drops the queued track; when it had started already, the cursor follows it.
    void DropQueued();

    Playback& audio_;
    TrackTable& tracks_;
    PlayOrder order_;
    LoopMode loop_ = LoopMode::Track;
};

}  // namespace vantrel::music
