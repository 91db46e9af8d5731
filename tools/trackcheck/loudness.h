// Loudness of stereo audio the way broadcast meters read it: K-weighting (a high shelf and a
// high-pass), mean square per 100 ms step, 400 ms gating blocks for the integrated loudness
// with an absolute gate at -70 LUFS and a relative gate 10 LU under the gated mean, and the
// loudness range over 3 s short-term windows (gates at -70 LUFS and 20 LU under, spread
// between the 10th and 95th percentile). Units: LUFS and LU. No threading.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/dsp/biquad.h"

namespace vantrel::trackcheck {

// Loudness that stands for silence: below every gate.
constexpr double kSilenceLufs = -200.0;

using dsp::Biquad;

// The two K-weighting stages for one channel at `rate` Hz.
class KWeighting {
  public:
    explicit KWeighting(double rate);
    double Process(double x) { return high_pass_.Process(shelf_.Process(x)); }
    const Biquad& shelf() const { return shelf_; }
    const Biquad& high_pass() const { return high_pass_; }

  private:
    Biquad shelf_, high_pass_;
};

// Feeds interleaved stereo frames; keeps the K-weighted mean square of every whole 100 ms step.
class LoudnessMeter {
  public:
    explicit LoudnessMeter(int rate);
    void Add(const float* interleaved_stereo, size_t frames);

    // Gated integrated loudness of everything added; kSilenceLufs when no block passes.
    double Integrated() const;
    // Loudness range in LU; 0 when fewer than two short-term windows pass the gates.
    double Range() const;
    // Plain (ungated) loudness of the steps [first, first + count), for a look at a stretch.
    double Window(size_t first_step, size_t count) const;
    size_t steps() const { return steps_.size(); }
    size_t step_frames() const { return step_frames_; }

  private:
    // Mean square of `count` steps from `first`, summed over both channels.
    double Power(size_t first, size_t count) const;

    KWeighting left_, right_;
    size_t step_frames_;
    size_t filled_ = 0;
    double sum_ = 0.0;
    std::vector<double> steps_;  // per step: the sum over both channels of its mean square
};

// -0.691 + 10 log10(power): the loudness of a channel-summed K-weighted mean square.
double LoudnessOf(double power);

}  // namespace vantrel::trackcheck
