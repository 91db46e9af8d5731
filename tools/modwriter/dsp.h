// Small sound-making parts the synthesiser builds its instruments from: seeded white noise and
// a resonant two-pole filter (low-, high- or band-pass) whose cutoff may move from frame to
// frame. Deterministic; each object holds its own state; no threading.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "tools/modwriter/song.h"

namespace vantrel::modwriter {

// Linear congruential generator: the same noise on every machine, -1..1.
class Noise {
  public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    double Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int32_t>(state_) / 2147483648.0;
    }

  private:
    uint32_t state_;
};

// The common biquad forms of a resonant low-, high- and band-pass (band-pass at unit gain in
// the middle); coefficients are recomputed only when the cutoff moves.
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
                b0_ = (1.0 - cw) / 2.0 / a0;
                b1_ = (1.0 - cw) / a0;
                b2_ = b0_;
                break;
            case FilterType::kHighPass:
                b0_ = (1.0 + cw) / 2.0 / a0;
                b1_ = -(1.0 + cw) / a0;
                b2_ = b0_;
                break;
            case FilterType::kBandPass:
                b0_ = alpha / a0;
                b1_ = 0.0;
                b2_ = -alpha / a0;
                break;
        }
        a1_ = -2.0 * cw / a0;
        a2_ = (1.0 - alpha) / a0;
    }
    double Process(double x) {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

  private:
    FilterType type_;
    double rate_, q_, cutoff_ = -1.0;
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

}  // namespace vantrel::modwriter
