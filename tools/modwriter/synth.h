// Renders the sample recipes of a song into sample frames: oscillators, pitch sweep, noise,
// low-pass filter and amplitude envelope, tuned so that every note sounds at its written pitch.
// Deterministic: seeded noise, no clock, the same frames on every run. No threading.
#pragma once

#include <cstdint>

#include "tools/modwriter/song.h"

namespace vantrel::modwriter {

// Frequency in Hz of note 1..120 (A-5 = 440 Hz, C-5 = 261.63 Hz).
double NoteFrequency(int note);

// One recipe to one sample; default_seed is used when the recipe gives none.
Sample RenderSample(const SampleRecipe& recipe, uint32_t default_seed);

// Fills every instrument's samples from its recipes (keeps instruments that already hold
// samples and have no recipes).
void SynthesiseInstruments(Song& song);

}  // namespace vantrel::modwriter
