/*
 * Scales mixed stereo frames by a gain that SetTarget restarts from its current value and Apply
 * moves one frame per step toward the target, then holds there.
 */
#include "platform/audio/volume_ramp.h"

#include <algorithm>

namespace vantrel::audio {

// At 44100 Hz this is 441 frames; starting position_ at ramp_frames_ makes a new ramp already
// finished, at full gain.
VolumeRamp::VolumeRamp(int rate)
    : ramp_frames_(std::max(1, rate * kRampMilliseconds / 1000)), position_(ramp_frames_) {}

int32_t VolumeRamp::Gain() const {
    return from_ +
           static_cast<int32_t>(static_cast<int64_t>(target_ - from_) * position_ / ramp_frames_);
}

void VolumeRamp::SetTarget(int32_t volume) {
    from_ = Gain();
    target_ = std::clamp(volume, int32_t{0}, kFull);
    position_ = 0;
}

void VolumeRamp::Apply(int16_t* out, size_t frame_count) {
    for (size_t i = 0; i < frame_count; ++i) {
        if (position_ >= ramp_frames_) {
            // The ramp is done: full volume leaves the frames as mixed.
            if (target_ == kFull) return;
            for (size_t k = 2 * i; k < 2 * frame_count; ++k)
                out[k] = static_cast<int16_t>(int64_t{out[k]} * target_ / kFull);
            return;
        }
        // Stepping before Gain makes the ramp's last frame reach the target exactly.
        ++position_;
        const int32_t gain = Gain();
        for (size_t k = 2 * i; k < 2 * i + 2; ++k)
            out[k] = static_cast<int16_t>(int64_t{out[k]} * gain / kFull);
    }
}

}  // namespace vantrel::audio
