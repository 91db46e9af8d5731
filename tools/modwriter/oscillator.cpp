#include "tools/modwriter/oscillator.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace vantrel::modwriter {
namespace {

constexpr double kPi = std::numbers::pi;

// Harmonics fade out between these fractions of the rate instead of stopping at Nyquist, so a
// sweeping wave does not click as a harmonic crosses it.
constexpr double kTaperStart = 0.42;
constexpr double kTaperEnd = 0.5;

double Taper(double fraction_of_rate) {
    if (fraction_of_rate <= kTaperStart) return 1.0;
    if (fraction_of_rate >= kTaperEnd) return 0.0;
    return 0.5 + 0.5 * std::cos(kPi * (fraction_of_rate - kTaperStart) / (kTaperEnd - kTaperStart));
}

// sin(pi x) / (pi x)
double Sinc(double x) {
    return x == 0.0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
}

}  // namespace

BandLimitedWave::BandLimitedWave(const SampleRecipe& r, double lowest_hz, double rate)
    : rate_(rate) {
    const size_t count = static_cast<size_t>(std::max(1.0, std::floor(0.5 * rate / lowest_hz)));
    cosine_.assign(count + 1, 0.0);
    sine_.assign(count + 1, 0.0);
    const double w = r.pulse_width;
    const size_t n = r.table.size();
    for (size_t h = 1; h <= count; ++h) {
        const double k = static_cast<double>(h);
        switch (r.wave) {
            case Wave::kSine:
                if (h == 1) sine_[h] = 1.0;
                break;
            case Wave::kSaw:  // rises from -1 to 1 over the cycle
                sine_[h] = -2.0 / (kPi * k);
                break;
            case Wave::kPulse:  // 1 for phase < w, -1 after, less its mean 2w - 1
                cosine_[h] = 2.0 / (kPi * k) * std::sin(2.0 * kPi * k * w);
                sine_[h] = 4.0 / (kPi * k) * std::sin(kPi * k * w) * std::sin(kPi * k * w);
                break;
            case Wave::kTriangle:  // -1 at phase 0, 1 at phase 0.5
                if (h % 2) cosine_[h] = -8.0 / (kPi * kPi * k * k);
                break;
            case Wave::kTable: {
                // Straight lines between the table's points: the points' discrete spectrum,
                // repeated, times the spectrum of the linear interpolation's triangle kernel.
                if (n == 0) break;
                std::complex<double> sum = 0.0;
                for (size_t j = 0; j < n; ++j) {
                    sum += static_cast<double>(r.table[j]) / 128.0 *
                           std::polar(1.0, -2.0 * kPi * static_cast<double>((h * j) % n) /
                                               static_cast<double>(n));
                }
                const double kernel = Sinc(k / static_cast<double>(n));
                const std::complex<double> c = sum / static_cast<double>(n) * kernel * kernel;
                cosine_[h] = 2.0 * c.real();
                sine_[h] = -2.0 * c.imag();
                break;
            }
            default:  // noise, FM and the models have no fixed series
                break;
        }
    }
}

double BandLimitedWave::Value(double phase, double hz) const {
    const size_t top =
        std::min(cosine_.size() - 1, static_cast<size_t>(std::floor(kTaperEnd * rate_ / hz)));
    // cos and sin of h * angle for rising h, by turning a unit vector one angle at a time.
    const std::complex<double> turn = std::polar(1.0, 2.0 * kPi * phase);
    std::complex<double> z = turn;
    double x = 0.0;
    for (size_t h = 1; h <= top; ++h) {
        x += Taper(static_cast<double>(h) * hz / rate_) *
             (cosine_[h] * z.real() + sine_[h] * z.imag());
        z *= turn;
    }
    return x;
}

}  // namespace vantrel::modwriter
