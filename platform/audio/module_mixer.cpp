#include "platform/audio/module_mixer.h"

#include <algorithm>
#include <libopenmpt/libopenmpt.hpp>
#include <ostream>

#include "platform/audio/vantrel.h"

namespace vantrel::audio {

MixerOptions MixerOptions::FromLoadFlags(uint32_t flags, int rate) {
    MixerOptions options;
    options.rate = rate;
    options.ramp = (flags & VANTREL_MUSIC_RAMP) != 0;
    options.loop = (flags & VANTREL_MUSIC_LOOP) != 0;
    return options;
}

// The log sink is declared first so that it outlives the module that writes to it. Each module
// has its own: a shared stream's error state would be written from two threads.
class ModuleMixer::Impl {
  public:
    explicit Impl(std::span<const std::byte> bytes)
        : log_(nullptr), module_(bytes.data(), bytes.size(), log_) {}
    openmpt::module& module() { return module_; }
    const openmpt::module& module() const { return module_; }

  private:
    std::ostream log_;  // no buffer: loader warnings about broken files are dropped
    openmpt::module module_;
};

std::unique_ptr<ModuleMixer> ModuleMixer::Load(std::span<const std::byte> bytes,
                                               const MixerOptions& options) {
    if (bytes.empty()) return nullptr;
    std::unique_ptr<Impl> impl;
    try {
        impl = std::make_unique<Impl>(bytes);
        openmpt::module& module = impl->module();
        module.set_repeat_count(options.loop ? -1 : 0);
        // No dither: the same module always mixes to the same samples, which keeps renders
        // comparable bit for bit.
        module.ctl_set_integer("dither", 0);
        // A song that lasts no time, or that has no sample to sound (the bytes ended before
        // any), has nothing to play.
        if (module.get_num_orders() <= 0 || !(module.get_duration_seconds() > 0.0) ||
            module.get_num_samples() <= 0)
            return nullptr;
    } catch (...) {
        // libopenmpt reports unreadable bytes with exceptions of several types.
        return nullptr;
    }
    return std::unique_ptr<ModuleMixer>(new ModuleMixer(std::move(impl), options));
}

ModuleMixer::ModuleMixer(std::unique_ptr<Impl> impl, const MixerOptions& options)
    : impl_(std::move(impl)),
      rate_(options.rate),
      ramp_(options.ramp),
      loop_(options.loop),
      ramp_frames_(std::max(1, options.rate * kRampMilliseconds / 1000)) {}

ModuleMixer::~ModuleMixer() = default;

double ModuleMixer::DurationSeconds() const {
    return impl_->module().get_duration_seconds();
}

double ModuleMixer::PositionSeconds() const {
    if (pending_seek_) return *pending_seek_;
    return impl_->module().get_position_seconds();
}

bool ModuleMixer::SetPositionSeconds(double seconds) {
    if (phase_ == Phase::kFadingOut || phase_ == Phase::kFinished) return false;
    if (!(seconds >= 0.0) || !(seconds < DurationSeconds())) return false;
    // A jump in the middle of a sounding wave clicks: fade out first, move at silence.
    const bool sounding = (phase_ == Phase::kPlaying || phase_ == Phase::kSeeking) && ramp_;
    if ((sounding && gain_ > 0) || phase_ == Phase::kPausing) {
        pending_seek_ = seconds;
        if (phase_ != Phase::kPausing) phase_ = Phase::kSeeking;
        return true;
    }
    try {
        impl_->module().set_position_seconds(seconds);
    } catch (...) {
        return false;
    }
    pending_seek_.reset();
    if (phase_ == Phase::kSeeking) phase_ = Phase::kPlaying;
    return true;
}

void ModuleMixer::EndAtPassEnd() {
    try {
        impl_->module().set_repeat_count(0);
        impl_->module().ctl_set_text("play.at_end", "stop");
        end_fade_ = true;
    } catch (...) {
        // the song keeps the ending it had
    }
}

void ModuleMixer::SetLoop(bool loop) {
    loop_ = loop;
    if (!loop) {
        EndAtPassEnd();
        return;
    }
    try {
        impl_->module().set_repeat_count(-1);
        impl_->module().ctl_set_text("play.at_end", "fadeout");  // libopenmpt's own default
        end_fade_ = false;
    } catch (...) {
        // the song keeps the ending it had
    }
}

// Called at silence: the fade before the move has ended, or the output was cut off.
void ModuleMixer::ApplyPendingSeek() {
    if (!pending_seek_) return;
    try {
        impl_->module().set_position_seconds(*pending_seek_);
    } catch (...) {
        // libopenmpt could not seek: the song plays on from where it was
    }
    pending_seek_.reset();
}

bool ModuleMixer::Fading() const {
    return phase_ == Phase::kFadingOut || phase_ == Phase::kPausing || phase_ == Phase::kSeeking;
}

void ModuleMixer::Start() {
    if (phase_ == Phase::kPlaying || phase_ == Phase::kSeeking || phase_ == Phase::kFadingOut ||
        Paused())
        return;
    if (phase_ == Phase::kFinished) {
        // Seeking resets the channels, so the song sounds again as it did on its first start.
        try {
            impl_->module().set_position_order_row(0, 0);
        } catch (...) {
            return;  // libopenmpt could not seek: the module stays silent
        }
    }
    phase_ = Phase::kPlaying;
    gain_ = ramp_ ? 0 : ramp_frames_;
}

void ModuleMixer::RecoverFromDeviceLoss() {
    if (phase_ == Phase::kFadingOut) phase_ = Phase::kFinished;
    if (phase_ == Phase::kPausing) phase_ = Phase::kPaused;
    if (phase_ == Phase::kSeeking) phase_ = Phase::kPlaying;
    ApplyPendingSeek();
    if (phase_ == Phase::kPlaying && ramp_) gain_ = 0;
}

void ModuleMixer::BeginFadeOut() {
    // A fade towards a pause goes on from its present volume as the fade-out.
    pending_seek_.reset();
    if ((phase_ == Phase::kPlaying && ramp_ && gain_ > 0) || phase_ == Phase::kPausing ||
        phase_ == Phase::kSeeking) {
        phase_ = Phase::kFadingOut;
    } else {
        phase_ = Phase::kFinished;
    }
}

void ModuleMixer::Pause() {
    if (phase_ == Phase::kSeeking) {
        phase_ = Phase::kPausing;  // the fade goes on, and the move waits for the pause's silence
        return;
    }
    if (phase_ != Phase::kPlaying) return;
    if (ramp_ && gain_ > 0) {
        phase_ = Phase::kPausing;
    } else {
        phase_ = Phase::kPaused;
        gain_ = 0;
    }
}

void ModuleMixer::Unpause() {
    if (phase_ != Phase::kPausing && phase_ != Phase::kPaused) return;
    // A move asked for during the fade to the pause still waits for silence.
    phase_ = pending_seek_ ? Phase::kSeeking : Phase::kPlaying;
    // With the ramp the gain climbs back from wherever the fade to the pause had brought it.
    if (!ramp_) gain_ = ramp_frames_;
}

size_t ModuleMixer::Render(int16_t* out, size_t frame_count) {
    size_t done = 0;
    const bool fading = Fading();
    const bool seeking = phase_ == Phase::kSeeking;
    if (phase_ == Phase::kPlaying || fading) {
        // A fade has gain_ frames left: nothing after them is heard, so nothing more is mixed,
        // and after a pause the song plays on from the first frame not heard.
        const size_t wanted =
            fading ? std::min(frame_count, static_cast<size_t>(gain_)) : frame_count;
        bool ended = false;
        // Frames left in the pass when this buffer starts: the end fade counts down to them.
        const double left_seconds = end_fade_ ? DurationSeconds() - PositionSeconds() : 0.0;
        try {
            while (done < wanted) {
                const size_t got =
                    impl_->module().read_interleaved_stereo(rate_, wanted - done, out + 2 * done);
                if (got == 0) {
                    ended = true;  // the song is over and does not loop
                    break;
                }
                done += got;
            }
        } catch (...) {
            ended = true;
        }
        ApplyRamp(out, done);
        if (end_fade_) {
            const auto left = static_cast<long long>(left_seconds * rate_ + 0.5);
            for (size_t i = 0; i < done; ++i) {
                const long long gain = std::clamp(left - static_cast<long long>(i) - 1, 0LL,
                                                  static_cast<long long>(ramp_frames_));
                if (gain >= ramp_frames_) continue;
                for (size_t k = 2 * i; k < 2 * i + 2; ++k)
                    out[k] = static_cast<int16_t>(out[k] * gain / ramp_frames_);
            }
        }
        if (ended) {
            phase_ = Phase::kFinished;
        } else if (seeking && phase_ == Phase::kPlaying) {
            // Moved at the fade's silence: the rest of the buffer fades in at the new place.
            return done + Render(out + 2 * done, frame_count - done);
        }
    }
    std::fill(out + 2 * done, out + 2 * frame_count, int16_t{0});
    return phase_ == Phase::kFinished ? done : frame_count;
}

// Scales frames by gain_ / ramp_frames_ while the ramp moves; at full volume the samples pass
// through untouched, so after the fade-in the output is exactly libopenmpt's.
void ModuleMixer::ApplyRamp(int16_t* out, size_t frame_count) {
    const auto scale = [&](size_t frame) {
        for (size_t k = 2 * frame; k < 2 * frame + 2; ++k)
            out[k] = static_cast<int16_t>(out[k] * gain_ / ramp_frames_);
    };
    for (size_t i = 0; i < frame_count; ++i) {
        if (phase_ == Phase::kPlaying) {
            if (gain_ >= ramp_frames_) return;
            scale(i);
            ++gain_;
        } else if (Fading()) {
            if (gain_ > 0) --gain_;
            scale(i);
            if (gain_ == 0) {
                if (phase_ == Phase::kFadingOut) {
                    phase_ = Phase::kFinished;
                } else {
                    phase_ = phase_ == Phase::kPausing ? Phase::kPaused : Phase::kPlaying;
                    ApplyPendingSeek();
                }
                std::fill(out + 2 * (i + 1), out + 2 * frame_count, int16_t{0});
                return;
            }
        } else {
            std::fill(out + 2 * i, out + 2 * frame_count, int16_t{0});
            return;
        }
    }
}

}  // namespace vantrel::audio
