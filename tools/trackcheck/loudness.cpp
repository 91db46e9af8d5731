/*
 * Turns stereo samples into loudness figures. Add runs each channel through a shelf and a
 * high-pass, built for the meter's own rate, and stores the summed squares of both channels per
 * 100 ms step. Integrated, Range and Window all read back from that one list of step powers.
 * LoudnessOf converts each power to LUFS.
 */
#include "tools/trackcheck/loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel::trackcheck {
namespace {

// The analogue prototypes of the two stages, so that any sample rate gets its own exact
// coefficients (at 48 kHz they give the published ones).
constexpr double kShelfHz = 1681.974450955533;
constexpr double kShelfGainDb = 3.999843853973347;
constexpr double kShelfQ = 0.7071752369554196;
constexpr double kHighPassHz = 38.13547087602444;
constexpr double kHighPassQ = 0.5003270373238773;

constexpr size_t kBlockSteps = 4;                  // 400 ms gating block, moved by 100 ms
constexpr size_t kShortTermSteps = 30;             // 3 s short-term window, moved by 100 ms
constexpr double kAbsoluteGate = -70.0;            // LUFS
constexpr double kIntegratedRelativeGate = -10.0;  // LU
constexpr double kRangeRelativeGate = -20.0;       // LU

Biquad Shelf(double rate) {
    // Bilinear transform with prewarping: k is the tangent of pi times the corner over the rate,
    // so the corner lands on its analogue frequency at any rate.
    const double k = std::tan(std::numbers::pi * kShelfHz / rate);
    const double vh = std::pow(10.0, kShelfGainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / kShelfQ + k * k;
    Biquad f;
    f.b0 = (vh + vb * k / kShelfQ + k * k) / a0;
    f.b1 = 2.0 * (k * k - vh) / a0;
    f.b2 = (vh - vb * k / kShelfQ + k * k) / a0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / kShelfQ + k * k) / a0;
    return f;
}

Biquad HighPass(double rate) {
    const double k = std::tan(std::numbers::pi * kHighPassHz / rate);
    const double a0 = 1.0 + k / kHighPassQ + k * k;
    Biquad f;
    f.b0 = 1.0;
    f.b1 = -2.0;
    f.b2 = 1.0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / kHighPassQ + k * k) / a0;
    return f;
}

// Mean power of the windows that pass `gate` (in LUFS), or -1 when none does.
double GatedMean(const std::vector<double>& powers, double gate) {
    double sum = 0.0;
    size_t count = 0;
    for (double p : powers) {
        if (LoudnessOf(p) > gate) {
            sum += p;
            ++count;
        }
    }
    // Powers are never negative, so -1 cannot be a real mean and tells the caller that nothing
    // passed.
    return count ? sum / static_cast<double>(count) : -1.0;
}

}  // namespace

double LoudnessOf(double power) {
    // Zero power maps to kSilenceLufs instead of the log of zero; a power of 1 reads -0.691 LUFS.
    return power > 0.0 ? -0.691 + 10.0 * std::log10(power) : kSilenceLufs;
}

KWeighting::KWeighting(double rate) : shelf_(Shelf(rate)), high_pass_(HighPass(rate)) {}

LoudnessMeter::LoudnessMeter(int rate)
    : left_(rate), right_(rate), step_frames_(static_cast<size_t>(rate) / 10) {}

void LoudnessMeter::Add(const float* stereo, size_t frames) {
    for (size_t i = 0; i < frames; ++i) {
        const double l = left_.Process(stereo[2 * i]);
        const double r = right_.Process(stereo[2 * i + 1]);
        sum_ += l * l + r * r;
        // Frames of an unfinished step wait in sum_ and filled_ for the next Add; a partial step
        // at the end never reaches steps_.
        if (++filled_ == step_frames_) {
            steps_.push_back(sum_ / static_cast<double>(step_frames_));
            sum_ = 0.0;
            filled_ = 0;
        }
    }
}

// Needs count above zero and first + count within steps_; Window clamps its arguments to keep
// this, and the other callers loop only over whole spans.
double LoudnessMeter::Power(size_t first, size_t count) const {
    double sum = 0.0;
    for (size_t i = first; i < first + count; ++i) sum += steps_[i];
    return sum / static_cast<double>(count);
}

double LoudnessMeter::Window(size_t first, size_t count) const {
    first = std::min(first, steps_.size());
    count = std::min(count, steps_.size() - first);
    return count ? LoudnessOf(Power(first, count)) : kSilenceLufs;
}

double LoudnessMeter::Integrated() const {
    std::vector<double> blocks;
    // Blocks overlap by three steps: 10 steps give blocks starting at steps 0 to 6, 7 in all.
    for (size_t i = 0; i + kBlockSteps <= steps_.size(); ++i) {
        blocks.push_back(Power(i, kBlockSteps));
    }
    const double absolute = GatedMean(blocks, kAbsoluteGate);
    if (absolute < 0.0) return kSilenceLufs;
    // Cannot get -1 here: the loudest block that passed the absolute gate has at least the mean
    // power, so it lies above a gate 10 LU under that mean.
    const double relative = GatedMean(blocks, LoudnessOf(absolute) + kIntegratedRelativeGate);
    return LoudnessOf(relative);
}

double LoudnessMeter::Range() const {
    std::vector<double> windows;
    for (size_t i = 0; i + kShortTermSteps <= steps_.size(); ++i) {
        windows.push_back(Power(i, kShortTermSteps));
    }
    const double absolute = GatedMean(windows, kAbsoluteGate);
    if (absolute < 0.0) return 0.0;
    const double gate = LoudnessOf(absolute) + kRangeRelativeGate;
    std::vector<double> passed;
    for (double p : windows) {
        const double l = LoudnessOf(p);
        if (l > kAbsoluteGate && l > gate) passed.push_back(l);
    }
    if (passed.size() < 2) return 0.0;
    std::sort(passed.begin(), passed.end());
    // Nearest-rank percentiles of the sorted short-term loudness values.
    auto percentile = [&](double p) {
        // With 11 values, 0.95 gives rank lround(9.5) = 10 and 0.10 gives rank 1, so the range is
        // the top value minus the second lowest.
        const size_t rank = static_cast<size_t>(std::lround(p * (passed.size() - 1)));
        return passed[rank];
    };
    return percentile(0.95) - percentile(0.10);
}

}  // namespace vantrel::trackcheck
