// Small sound-making parts the synthesiser builds its instruments from: seeded white noise, the
// shared resonant two-pole filter (low-, high- or band-pass) whose cutoff may move from frame
// to frame, and the oscillators' phase step. Deterministic; each object holds its own state;
// no threading.
#pragma once

#include <cmath>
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

// Moves an oscillator's phase, counted in cycles, on by `step` and keeps it within 0..1, so
// that a long sample loses no precision to a growing phase.
inline void AdvancePhase(double& phase, double step) {
    phase += step;
    phase -= std::floor(phase);
}

}  // namespace vantrel::modwriter
