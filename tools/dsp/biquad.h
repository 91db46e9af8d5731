// The two-pole, two-zero filter both halves of the tool chain use: the song compiler shapes its
// instruments with it, the track check weights and splits what it measures with it. Direct
// form I, coefficients normalised so that a0 = 1; each object holds its own state; no threading.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel::dsp {

struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Process(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

enum class FilterType { kLowPass, kHighPass, kBandPass };

// The common biquad forms of a resonant low-, high- and band-pass (band-pass at unit gain in
// the middle). The cutoff may move from frame to frame: the coefficients are recomputed only
// when it does, and the state carries over so a sweep stays smooth.
class ResonantFilter {
  public:
    ResonantFilter(FilterType type, double rate, double q) : type_(type), rate_(rate), q_(q) {}
    void SetCutoff(double hz) {
        hz = std::clamp(hz, 10.0, 0.45 * rate_);
        if (hz == cutoff_) return;
        cutoff_ = hz;
        const double w = 2.0 * std::numbers::pi * hz / rate_;
        const double alpha = std::sin(w) / (2.0 * q_);
        const double cw = std::cos(w);
        const double a0 = 1.0 + alpha;
        switch (type_) {
            case FilterType::kLowPass:
                f_.b0 = (1.0 - cw) / 2.0 / a0;
                f_.b1 = (1.0 - cw) / a0;
                f_.b2 = f_.b0;
                break;
            case FilterType::kHighPass:
                f_.b0 = (1.0 + cw) / 2.0 / a0;
                f_.b1 = -(1.0 + cw) / a0;
                f_.b2 = f_.b0;
                break;
            case FilterType::kBandPass:
                f_.b0 = alpha / a0;
                f_.b1 = 0.0;
                f_.b2 = -alpha / a0;
                break;
        }
        f_.a1 = -2.0 * cw / a0;
        f_.a2 = (1.0 - alpha) / a0;
    }
    double Process(double x) { return f_.Process(x); }

  private:
    FilterType type_;
    double rate_, q_, cutoff_ = -1.0;
    Biquad f_;
};

}  // namespace vantrel::dsp
