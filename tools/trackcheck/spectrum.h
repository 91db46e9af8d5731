// Where a track's sound sits in frequency: the spectral centroid (power-weighted mean
// frequency) and bandwidth (power-weighted spread around it) of the mono mix, per frame of
// 4096 samples under a Hann window, and their medians over the frames that are not silent.
// Power weighting places the sound where its energy is, so a heavy bass pulls it down. Also
// the share of all the power that lies above 11 kHz: the air of hats, cymbals, bright leads.
// Units: Hz. No threading.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace vantrel::trackcheck {

// In-place radix-2 FFT; the size must be a power of two.
void Fft(std::vector<std::complex<double>>& data);

constexpr double kAirHz = 11000.0;

class SpectrumTracker {
  public:
    explicit SpectrumTracker(int rate);
    void Add(const float* interleaved_stereo, size_t frames);

    // Medians over the frames heard so far; 0 when every frame was silent.
    double MedianCentroid() const;
    double MedianBandwidth() const;
    // Power above kAirHz against all the power, in dB; -200 when there is none.
    double AirDb() const;

  private:
    void AnalyseFrame();

    int rate_;
    std::vector<double> window_;  // Hann
    std::vector<double> frame_;   // mono samples of the frame being filled
    std::vector<double> centroids_, bandwidths_;
    double power_ = 0.0, air_power_ = 0.0;
};

}  // namespace vantrel::trackcheck
