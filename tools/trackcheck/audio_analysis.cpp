#include "tools/trackcheck/audio_analysis.h"

#include <algorithm>
#include <cmath>

namespace vantrel::trackcheck {
namespace {

constexpr double kQuietPeak = 0.001;  // -60 dBFS
constexpr size_t kJumpSteps = 30;     // 3 s of 100 ms loudness steps
constexpr double kFloorLufs = -70.0;  // a silent side of the seam counts as this loud

double Dbfs(double level) {
    return level > 0.0 ? 20.0 * std::log10(level) : -200.0;
}

}  // namespace

AudioAnalyser::AudioAnalyser(int rate, size_t seam_frame)
    : rate_(rate),
      seam_frame_(seam_frame),
      before_(rate),
      after_(rate),
      spectrum_(rate),
      block_frames_(static_cast<size_t>(rate) / 100) {}

void AudioAnalyser::Add(const float* stereo, size_t frames) {
    if (frames_seen_ < seam_frame_) {
        const size_t first = std::min(frames, seam_frame_ - frames_seen_);
        AddFirstPass(stereo, first);
        frames_seen_ += first;
        stereo += 2 * first;
        frames -= first;
        if (frames_seen_ == seam_frame_ && block_filled_) EndQuietBlock(false);
    }
    if (frames) {
        AddAfterSeam(stereo, frames);
        frames_seen_ += frames;
    }
}

void AudioAnalyser::AddFirstPass(const float* stereo, size_t frames) {
    before_.Add(stereo, frames);
    spectrum_.Add(stereo, frames);
    for (size_t i = 0; i < frames; ++i) {
        const double l = stereo[2 * i], r = stereo[2 * i + 1];
        const double p = std::max(std::abs(l), std::abs(r));
        peak_ = std::max(peak_, p);
        sum_square_ += l * l + r * r;
        sum_left_ += l;
        sum_right_ += r;
        const double mid = 0.5 * (l + r), side = 0.5 * (l - r);
        mid_energy_ += mid * mid;
        side_energy_ += side * side;
        block_peak_ = std::max(block_peak_, p);
        if (++block_filled_ == block_frames_) EndQuietBlock(false);
    }
}

void AudioAnalyser::AddAfterSeam(const float* stereo, size_t frames) {
    after_.Add(stereo, frames);
    for (size_t i = 0; i < frames && !heard_after_; ++i) {
        block_peak_ = std::max(
            {block_peak_, std::abs(double{stereo[2 * i]}), std::abs(double{stereo[2 * i + 1]})});
        if (++block_filled_ == block_frames_) EndQuietBlock(true);
    }
}

void AudioAnalyser::EndQuietBlock(bool after_seam) {
    const bool quiet = block_peak_ < kQuietPeak;
    if (after_seam) {
        if (quiet) {
            ++quiet_after_;
        } else {
            heard_after_ = true;
        }
    } else {
        quiet_before_ = quiet ? quiet_before_ + 1 : 0;
    }
    block_peak_ = 0.0;
    block_filled_ = 0;
}

AudioStats AudioAnalyser::Finish() const {
    AudioStats s;
    const size_t frames = std::min(frames_seen_, seam_frame_);
    if (frames == 0) return s;
    const double n = static_cast<double>(frames);
    const double rms = std::sqrt(sum_square_ / (2.0 * n));
    s.peak_dbfs = Dbfs(peak_);
    s.rms_dbfs = Dbfs(rms);
    s.crest_db = rms > 0.0 ? Dbfs(peak_ / rms) : 0.0;
    s.loudness_lufs = before_.Integrated();
    s.loudness_range_lu = before_.Range();
    s.width = mid_energy_ > 0.0 ? side_energy_ / mid_energy_ : 0.0;
    s.centroid_hz = spectrum_.MedianCentroid();
    s.bandwidth_hz = spectrum_.MedianBandwidth();
    s.dc = std::max(std::abs(sum_left_), std::abs(sum_right_)) / n;
    s.seam_gap_seconds =
        static_cast<double>((quiet_before_ + quiet_after_) * block_frames_) / rate_;
    const size_t tail = std::min(kJumpSteps, before_.steps());
    const double before = std::max(kFloorLufs, before_.Window(before_.steps() - tail, tail));
    const double after = std::max(kFloorLufs, after_.Window(0, kJumpSteps));
    s.seam_jump_lu = after - before;
    return s;
}

}  // namespace vantrel::trackcheck
