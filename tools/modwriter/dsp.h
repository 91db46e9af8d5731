// Small sound-making parts the synthesiser builds its instruments from: seeded white noise and
// the shared resonant two-pole filter (low-, high- or band-pass) whose cutoff may move from
// frame to frame. Deterministic; each object holds its own state; no threading.
#pragma once

#include <cstdint>

#include "tools/dsp/biquad.h"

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

using dsp::ResonantFilter;

}  // namespace vantrel::modwriter
