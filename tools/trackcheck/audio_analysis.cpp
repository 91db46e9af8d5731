/*
 * Measures a stereo render in one streaming pass around a seam frame and reports its level,
 * loudness, width, spectrum and DC, and how the audio behaves across the seam. Add takes
 * interleaved chunks of any size. Frames before the seam feed every statistic, and a chunk that
 * crosses the seam is split there. After the seam, frames feed a second loudness meter, high-band
 * energy for half a click window, and a count of quiet 10 ms blocks until the first loud one.
 * Finish turns the running sums into AudioStats and only reads state.
 */
#include "tools/trackcheck/audio_analysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel::trackcheck {
namespace {

constexpr double kQuietPeak = 0.001;   // -60 dBFS
constexpr size_t kJumpSteps = 30;      // 3 s of 100 ms loudness steps
constexpr double kFloorLufs = -70.0;   // a silent side of the seam counts as this loud
constexpr size_t kSectionSteps = 100;  // 10 s: long enough for a section, not for a fill
constexpr size_t kSectionHop = 10;     // 1 s
constexpr size_t kEdgeSteps = 100;     // 10 s: a fade-in or a fade-out is no section
constexpr double kClickHz = 4000.0;    // a click is heard as a burst of high frequencies
constexpr double kClickPercentile = 0.99;

double Dbfs(double level) {
    // Zero gives -200 dB instead of the log of 0.
    return level > 0.0 ? 20.0 * std::log10(level) : -200.0;
}

// Slides 10 s windows in 1 s hops. Loudest covers every window, but quietest covers only windows
// at least 10 s from both ends. A song under 300 steps (30 s) has no such window and scores 0.
double SectionDip(const LoudnessMeter& meter) {
    const size_t steps = meter.steps();
    double loudest = kFloorLufs, quietest = 0.0;
    bool middle_seen = false;
    for (size_t i = 0; i + kSectionSteps <= steps; i += kSectionHop) {
        const double l = std::max(kFloorLufs, meter.Window(i, kSectionSteps));
        loudest = std::max(loudest, l);
        if (i >= kEdgeSteps && i + kSectionSteps + kEdgeSteps <= steps) {
            quietest = middle_seen ? std::min(quietest, l) : l;
            middle_seen = true;
        }
    }
    return middle_seen ? loudest - quietest : 0.0;
}

// The seam's high-band energy against the song's 99th percentile window, in dB.
double ClickDb(double seam, std::vector<double> windows) {
    if (windows.empty()) return 0.0;
    // With 1000 windows the index is 0.99 * 999, truncated to 989.
    const auto at =
        windows.begin() +
        static_cast<std::ptrdiff_t>(kClickPercentile * static_cast<double>(windows.size() - 1));
    std::nth_element(windows.begin(), at, windows.end());
    // A silent seam reads -200 dB and a silent reference +200 dB; otherwise the energy ratio is
    // given in dB with 10 * log10.
    if (seam <= 0.0) return -200.0;
    if (*at <= 0.0) return 200.0;
    return 10.0 * std::log10(seam / *at);
}

}  // namespace

// Blocks are rate / 100 frames (441 at 44100 Hz, 10 ms) and click windows rate / 200 frames (5
// ms).
AudioAnalyser::AudioAnalyser(int rate, size_t seam_frame)
    : rate_(rate),
      seam_frame_(seam_frame),
      before_(rate),
      after_(rate),
      spectrum_(rate),
      block_frames_(static_cast<size_t>(rate) / 100),
      high_left_(dsp::FilterType::kHighPass, rate, std::numbers::sqrt2 / 2.0),
      high_right_(dsp::FilterType::kHighPass, rate, std::numbers::sqrt2 / 2.0),
      click_frames_(static_cast<size_t>(rate) / 200) {
    high_left_.SetCutoff(kClickHz);
    high_right_.SetCutoff(kClickHz);
}

void AudioAnalyser::Add(const float* stereo, size_t frames) {
    if (frames_seen_ < seam_frame_) {
        const size_t first = std::min(frames, seam_frame_ - frames_seen_);
        AddFirstPass(stereo, first);
        frames_seen_ += first;
        stereo += 2 * first;
        frames -= first;
        // A partial block left at the seam is closed as a pre-seam block, so counting after the
        // seam starts on a fresh block.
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
        // Sums both channels, so Finish divides by 2n.
        sum_square_ += l * l + r * r;
        sum_left_ += l;
        sum_right_ += r;
        // Side over mid energy is 0 for mono, and 1 when one channel is silent.
        const double mid = 0.5 * (l + r), side = 0.5 * (l - r);
        mid_energy_ += mid * mid;
        side_energy_ += side * side;
        block_peak_ = std::max(block_peak_, p);
        if (++block_filled_ == block_frames_) EndQuietBlock(false);
        // frames_seen_ is advanced only after this call returns, so frames_seen_ + i is the
        // absolute frame.
        AddHighBand(frames_seen_ + i, l, r);
    }
}

void AudioAnalyser::AddAfterSeam(const float* stereo, size_t frames) {
    after_.Add(stereo, frames);
    const size_t click_end = seam_frame_ + click_frames_ / 2;
    for (size_t i = 0; i < frames && frames_seen_ + i < click_end; ++i) {
        AddHighBand(frames_seen_ + i, stereo[2 * i], stereo[2 * i + 1]);
    }
    // Stops at the first loud block, so quiet_after_ counts only the quiet run that opens the
    // post-seam audio.
    for (size_t i = 0; i < frames && !heard_after_; ++i) {
        block_peak_ = std::max(
            {block_peak_, std::abs(double{stereo[2 * i]}), std::abs(double{stereo[2 * i + 1]})});
        if (++block_filled_ == block_frames_) EndQuietBlock(true);
    }
}

void AudioAnalyser::AddHighBand(size_t frame, double left, double right) {
    const double l = high_left_.Process(left), r = high_right_.Process(right);
    const double energy = l * l + r * r;
    const size_t half = click_frames_ / 2;
    // The seam window covers [seam - half, seam + half).
    if (frame + half >= seam_frame_ && frame < seam_frame_ + half) seam_click_ += energy;
    // Reference windows come only from before the seam, and a partial last window is dropped.
    if (frame >= seam_frame_) return;
    click_sum_ += energy;
    if (++click_filled_ == click_frames_) {
        click_windows_.push_back(click_sum_);
        click_sum_ = 0.0;
        click_filled_ = 0;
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
        // A loud block resets the count, so quiet_before_ ends as the quiet run that ends at the
        // seam.
        quiet_before_ = quiet ? quiet_before_ + 1 : 0;
    }
    block_peak_ = 0.0;
    block_filled_ = 0;
}

AudioStats AudioAnalyser::Finish() const {
    AudioStats s;
    // Level statistics cover pre-seam frames only.
    const size_t frames = std::min(frames_seen_, seam_frame_);
    if (frames == 0) return s;
    const double n = static_cast<double>(frames);
    const double rms = std::sqrt(sum_square_ / (2.0 * n));
    s.peak_dbfs = Dbfs(peak_);
    s.rms_dbfs = Dbfs(rms);
    s.crest_db = rms > 0.0 ? Dbfs(peak_ / rms) : 0.0;
    s.loudness_lufs = before_.Integrated();
    s.loudness_range_lu = before_.Range();
    s.section_dip_lu = SectionDip(before_);
    s.width = mid_energy_ > 0.0 ? side_energy_ / mid_energy_ : 0.0;
    s.centroid_hz = spectrum_.MedianCentroid();
    s.bandwidth_hz = spectrum_.MedianBandwidth();
    s.air_db = spectrum_.AirDb();
    s.dc = std::max(std::abs(sum_left_), std::abs(sum_right_)) / n;
    s.seam_gap_seconds =
        static_cast<double>((quiet_before_ + quiet_after_) * block_frames_) / rate_;
    const size_t tail = std::min(kJumpSteps, before_.steps());
    const double before = std::max(kFloorLufs, before_.Window(before_.steps() - tail, tail));
    const double after = std::max(kFloorLufs, after_.Window(0, kJumpSteps));
    // Compares the last 3 s before the seam, or all of it when shorter, with the first 3 s after;
    // a positive value means louder after the seam.
    s.seam_jump_lu = after - before;
    s.seam_click_db = ClickDb(seam_click_, click_windows_);
    return s;
}

}  // namespace vantrel::trackcheck
