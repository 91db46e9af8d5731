// The wave that the scroller's letters ride: two integer sine tables filled once at start-up,
// and `Wave`, their sum read at two phases that advance 2 and 4 entries per frame. Tables are
// indexed -30 ... 420; the unit is pixels. Main thread only; no floating point per frame.
#pragma once

#include <array>
#include <cstdint>

namespace vantrel::effects {

// A table of 32-bit integers indexed kFirstIndex ... kLastIndex.
class WaveTable {
  public:
    static constexpr int kFirstIndex = -30;
    static constexpr int kLastIndex = 420;

    int32_t& operator[](int k) { return values_[k - kFirstIndex]; }
    int32_t operator[](int k) const { return values_[k - kFirstIndex]; }
    void Fill(int32_t value) { values_.fill(value); }

  private:
    std::array<int32_t, kLastIndex - kFirstIndex + 1> values_{};
};

class WaveTables {
  public:
    static constexpr int kPeriod = 410;
    static constexpr int kFirstComputed = -30;  // Wave is computed from here ...
    static constexpr int kLastComputed = 410;   // ... to here

    void InitWaveTables();
    // Recomputes Wave for this frame from the current phases, then advances the phases.
    void UpdateWave();

    WaveTable SineSmall;
    WaveTable SineLarge;
    WaveTable Wave;
    int32_t WavePhase1 = 0;
    int32_t WavePhase2 = 0;
};

}  // namespace vantrel::effects
