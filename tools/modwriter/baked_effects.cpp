#include "tools/modwriter/baked_effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel::modwriter {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

double Peak(const std::vector<double>& x) {
    double peak = 0.0;
    for (double v : x) peak = std::max(peak, std::abs(v));
    return peak;
}

// tanh saturation of the sound scaled to full level, so `amount` means the same on any sound:
// 1 is warm, 10 is hard. Worked at four times the rate with linear steps in between, and the
// harmonics it makes are smoothed by a running average before coming down.
void Drive(double amount, std::vector<double>& x) {
    const double peak = Peak(x);
    if (peak <= 0.0) return;
    const double norm = std::tanh(amount);
    double previous = 0.0;
    for (double& v : x) {
        const double now = v / peak;
        double sum = 0.0;
        for (int k = 1; k <= 4; ++k) {
            const double between = previous + (now - previous) * k / 4.0;
            sum += std::tanh(amount * between) / norm;
        }
        previous = now;
        v = sum / 4.0 * peak;
    }
}

void Crush(int bits, std::vector<double>& x) {
    const double peak = Peak(x);
    if (peak <= 0.0) return;
    const double steps = std::pow(2.0, bits - 1);
    for (double& v : x) v = std::round(v / peak * steps) / steps * peak;
}

void Decimate(int factor, std::vector<double>& x) {
    for (size_t i = 0; i < x.size(); ++i) x[i] = x[i - i % factor];
}

// The sound mixed with a copy of itself whose delay swings around 12 ms.
void Chorus(double depth_ms, double rate_hz, double mix, double rate, std::vector<double>& x) {
    const std::vector<double> dry = x;
    for (size_t n = 0; n < x.size(); ++n) {
        const double t = static_cast<double>(n) / rate;
        const double delay = (12.0 + depth_ms * std::sin(kTwoPi * rate_hz * t)) * rate / 1000.0;
        const double at = static_cast<double>(n) - delay;
        double wet = 0.0;
        if (at >= 0.0) {
            const size_t i = static_cast<size_t>(at);
            const double f = at - static_cast<double>(i);
            wet = dry[i] * (1.0 - f) + (i + 1 < dry.size() ? dry[i + 1] : 0.0) * f;
        }
        x[n] = (1.0 - 0.5 * mix) * dry[n] + mix * wet;
    }
}

void Echo(double delay_s, double feedback, double mix, double rate, std::vector<double>& x) {
    const size_t delay = std::max<size_t>(1, static_cast<size_t>(std::lround(delay_s * rate)));
    std::vector<double> line(x.size(), 0.0);  // the echoes alone
    for (size_t n = delay; n < x.size(); ++n) line[n] = x[n - delay] + feedback * line[n - delay];
    for (size_t n = 0; n < x.size(); ++n) x[n] += mix * line[n];
}

// Four damped feedback combs in parallel and two all-passes in series: a small room.
void Reverb(double size, double mix, double rate, std::vector<double>& x) {
    static constexpr double kCombMs[] = {29.7, 37.1, 41.1, 43.7};
    static constexpr double kAllPassMs[] = {5.0, 1.7};
    const double scale = 0.5 + size;
    const double feedback = 0.7 + 0.15 * size;
    std::vector<double> wet(x.size(), 0.0);
    for (double ms : kCombMs) {
        const size_t d = static_cast<size_t>(ms * scale * rate / 1000.0);
        std::vector<double> y(x.size(), 0.0);
        double damped = 0.0;
        for (size_t n = 0; n < x.size(); ++n) {
            const double back = n >= d ? y[n - d] : 0.0;
            damped = 0.7 * back + 0.3 * damped;  // the walls soak up the highs first
            y[n] = x[n] + feedback * damped;
            wet[n] += back / 4.0;
        }
    }
    for (double ms : kAllPassMs) {
        const size_t d = static_cast<size_t>(ms * rate / 1000.0);
        std::vector<double> y(x.size(), 0.0);
        for (size_t n = 0; n < x.size(); ++n) {
            const double back = n >= d ? y[n - d] : 0.0;
            y[n] = wet[n] + 0.7 * back;
            wet[n] = back - 0.7 * y[n];
        }
    }
    for (size_t n = 0; n < x.size(); ++n) x[n] += mix * wet[n];
}

}  // namespace

void ApplyEffects(const SampleRecipe& r, double rate, std::vector<double>& x) {
    if (r.drive > 0.0) Drive(r.drive, x);
    if (r.crush_bits > 0) Crush(r.crush_bits, x);
    if (r.decimate > 1) Decimate(r.decimate, x);
    if (r.chorus_mix > 0.0) Chorus(r.chorus_depth_ms, r.chorus_rate, r.chorus_mix, rate, x);
    if (r.echo_mix > 0.0) Echo(r.echo_delay, r.echo_feedback, r.echo_mix, rate, x);
    if (r.reverb_mix > 0.0) Reverb(r.reverb_size, r.reverb_mix, rate, x);
}

}  // namespace vantrel::modwriter
