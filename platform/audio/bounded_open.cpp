/*
 * Bounds MusicPlayer::Open by `limit` through one static BoundedOpener, so an abandoned open makes
 * later calls return null until it ends.
 */
#include "platform/audio/bounded_open.h"

namespace vantrel::audio {

std::unique_ptr<MusicPlayer> OpenPlayerWithin(int device, int rate,
                                              std::chrono::milliseconds limit) {
    static BoundedOpener<MusicPlayer> opener;
    return opener.Open([device, rate] { return MusicPlayer::Open(device, rate); }, limit);
}

}  // namespace vantrel::audio
