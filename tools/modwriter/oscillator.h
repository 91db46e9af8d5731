// Band-limited periodic waveforms: sine, saw, pulse (square at width 0.5), triangle and
// linearly interpolated tables, each summed from its Fourier series with only the harmonics
// that lie below the Nyquist frequency of the rate it is rendered at, so nothing folds back
// as an alias. Every wave is zero-mean: the series has no constant term. Phase in cycles
// (0..1), frequencies and rates in Hz. Immutable after construction; no threading.
#pragma once

#include <vector>

#include "tools/modwriter/song.h"

namespace vantrel::modwriter {

class BandLimitedWave {
  public:
    // The wave of a recipe that is not noise or FM; `lowest_hz` is the lowest fundamental it
    // will be asked for at `rate` (it sets how many harmonics are kept).
    BandLimitedWave(const SampleRecipe& recipe, double lowest_hz, double rate);

    // The value at `phase` of the wave with fundamental `hz`, about -1..1 (the band-limited
    // series overshoots a little at a jump).
    double Value(double phase, double hz) const;

  private:
    double rate_;
    // x(phase) = sum over h >= 1 of cosine[h] cos(2 pi h phase) + sine[h] sin(2 pi h phase)
    std::vector<double> cosine_, sine_;
};

}  // namespace vantrel::modwriter
