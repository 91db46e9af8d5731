// The sources of the instrument models, before the filter, the envelope and the baked effects:
// a plucked or struck string, FM operators, detuned unison copies of a wave, the drum family
// and coloured noise. Each returns `count` frames at `rate`, roughly -1..1; `hz` is the note's
// frequency in those frames. Deterministic (seeded noise); no threading.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/modwriter/dsp.h"
#include "tools/modwriter/song.h"

namespace vantrel::modwriter {

// Level of an attack / decay / sustain envelope at time t: a linear rise over `attack`, then an
// exponential fall that lands on `sustain` at the end of `decay`.
double EnvelopeLevel(double attack, double decay, double sustain, double t);

// Karplus-Strong: a delay line of one period, filled with a picked noise burst or a hammer
// pulse, fed back through a brightness low-pass and a tuning all-pass at the gain that makes
// the note fall 60 dB in `ring` seconds.
std::vector<double> StringSource(const SampleRecipe& r, double hz, double rate, size_t count,
                                 Noise& noise);

// Phase-modulation operators rendered four times over and filtered down, so their sidebands
// above the Nyquist frequency do not fold back.
std::vector<double> FmOperatorSource(const SampleRecipe& r, double hz, double rate, size_t count);

// unison_voices copies of a band-limited wave spread evenly over unison_cents, each starting at
// its own phase.
std::vector<double> UnisonSource(const SampleRecipe& r, double hz, double rate, size_t count,
                                 Noise& noise);

// Kick, snare, metal (hats and cymbals), clap and tom.
std::vector<double> DrumSource(const SampleRecipe& r, double hz, double rate, size_t count,
                               Noise& noise);

std::vector<double> NoiseSource(NoiseColour colour, size_t count, Noise& noise);

}  // namespace vantrel::modwriter
