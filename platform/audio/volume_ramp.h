// The library's output volume: a gain on the mixed frames that moves to a new value in a
// straight line over kRampMilliseconds, so that a change never clicks. Gains run from 0 (silent)
// to kFull, where the frames pass through untouched. Not thread-safe: the owner serialises the
// calls (the library holds its mix lock around them).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/audio/vantrel.h"

namespace vantrel::audio {

class VolumeRamp {
  public:
    static constexpr int32_t kFull = VANTREL_VOLUME_FULL;
    static constexpr int kRampMilliseconds = 10;

    explicit VolumeRamp(int rate);

    // The volume to reach, clamped to 0..kFull. The ramp starts from the gain the last frame
    // had, also when a ramp was still under way.
    void SetTarget(int32_t volume);
    int32_t target() const { return target_; }
    int ramp_frames() const { return ramp_frames_; }

    // Scales `frame_count` interleaved stereo frames by the present gain, stepping the ramp by
    // one frame each.
    void Apply(int16_t* out, size_t frame_count);

  private:
    int32_t Gain() const;

    int ramp_frames_;
    int32_t from_ = kFull;
    int32_t target_ = kFull;
    int position_ = 0;  // frames of the ramp done, up to ramp_frames_
};

}  // namespace vantrel::audio
