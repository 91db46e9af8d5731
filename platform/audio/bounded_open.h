// Opening the music player with a limit on the wait. A sound server that has stopped (a hung
// daemon, one held by SIGSTOP) accepts the connection and never answers, and SDL waits for it
// without end; so the open runs on a thread of its own, and the caller stops waiting at the
// limit. An open given up on goes on by itself and releases whatever it gets in the end. Called
// from one thread at a time.
#pragma once

#include <chrono>
#include <memory>

#include "platform/audio/music_player.h"

namespace vantrel::audio {

// The opened player (as MusicPlayer::Open), or null when it cannot be opened within `limit`.
// Null at once while an open given up on earlier has not ended: SDL's audio is still busy with
// it.
std::unique_ptr<MusicPlayer> OpenPlayerWithin(int device, int rate,
                                              std::chrono::milliseconds limit);

}  // namespace vantrel::audio
