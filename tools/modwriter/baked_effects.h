// Effects baked into a rendered sample, in the order a composer would patch them: drive,
// bit-crush, decimation, chorus, echo and a small reverb. Each works on the whole sample in
// place; the echo and reverb tails ring on only as far as the sample is long. No threading.
#pragma once

#include <vector>

#include "tools/modwriter/song.h"

namespace vantrel::modwriter {

void ApplyEffects(const SampleRecipe& r, double rate, std::vector<double>& x);

}  // namespace vantrel::modwriter
