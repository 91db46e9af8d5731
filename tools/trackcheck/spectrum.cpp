/*
 * Collects the mono mix into 4096-sample frames. Each frame loud enough to count is windowed and
 * transformed, and its power-weighted mean frequency and spread go onto lists, along with running
 * totals of all power and of power above kAirHz. The accessors only read these lists and totals,
 * so they may be called at any point.
 */
#include "tools/trackcheck/spectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel::trackcheck {
namespace {

constexpr size_t kFrameSize = 4096;
// Frames quieter than this (RMS, full scale 1) hold no sound worth placing: -60 dBFS.
constexpr double kSilentRms = 0.001;

// Takes a copy so nth_element can reorder it; for an even count it returns the upper middle value,
// e.g. the third smallest of four.
double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    const size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + mid, values.end());
    return values[mid];
}

}  // namespace

void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Bit-reversal reorder first: for n = 8, index 1 swaps with 4 and 3 with 6, so the butterflies
    // below can work in place.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
        for (size_t i = 0; i < n; i += len) {
            for (size_t k = 0; k < len / 2; ++k) {
                // Twiddles straight from sin/cos: no drift along the long butterflies.
                const std::complex<double> w = std::polar(1.0, angle * static_cast<double>(k));
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

SpectrumTracker::SpectrumTracker(int rate) : rate_(rate), window_(kFrameSize) {
    for (size_t i = 0; i < kFrameSize; ++i) {
        // Divided by the frame size, not one less: the window starts at 0 but its last sample
        // stays just above 0.
        window_[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                          static_cast<double>(kFrameSize));
    }
    frame_.reserve(kFrameSize);
}

void SpectrumTracker::Add(const float* stereo, size_t frames) {
    for (size_t i = 0; i < frames; ++i) {
        frame_.push_back(0.5 * (static_cast<double>(stereo[2 * i]) + stereo[2 * i + 1]));
        if (frame_.size() == kFrameSize) {
            AnalyseFrame();
            frame_.clear();
        }
    }
}

void SpectrumTracker::AnalyseFrame() {
    double energy = 0.0;
    for (double x : frame_) energy += x * x;
    // Frames under -60 dBFS RMS add nothing to any list or total.
    if (std::sqrt(energy / kFrameSize) < kSilentRms) return;
    std::vector<std::complex<double>> bins(kFrameSize);
    for (size_t i = 0; i < kFrameSize; ++i) bins[i] = frame_[i] * window_[i];
    Fft(bins);
    const double bin_hz = static_cast<double>(rate_) / kFrameSize;
    double total = 0.0, moment = 0.0;
    // Only bins 0 to half the frame size are used, the one-sided spectrum of a real input; at 48
    // kHz each bin spans 11.72 Hz and air starts at bin 939.
    for (size_t k = 0; k <= kFrameSize / 2; ++k) {
        const double power = std::norm(bins[k]);
        total += power;
        moment += power * k * bin_hz;
        if (k * bin_hz >= kAirHz) air_power_ += power;
    }
    power_ += total;
    const double centroid = moment / total;
    double spread = 0.0;
    for (size_t k = 0; k <= kFrameSize / 2; ++k) {
        const double d = k * bin_hz - centroid;
        spread += std::norm(bins[k]) * d * d;
    }
    centroids_.push_back(centroid);
    bandwidths_.push_back(std::sqrt(spread / total));
}

double SpectrumTracker::MedianCentroid() const {
    return Median(centroids_);
}

double SpectrumTracker::MedianBandwidth() const {
    return Median(bandwidths_);
}

double SpectrumTracker::AirDb() const {
    // The ratio is at most 1, so the result is 0 dB or below.
    return air_power_ > 0.0 ? 10.0 * std::log10(air_power_ / power_) : -200.0;
}

}  // namespace vantrel::trackcheck
