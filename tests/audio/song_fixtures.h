// The audio library's test modules, compiled by the song compiler from the small song sources
// in fixtures/: "chords" (four sustained sine chords, about 1.9 s), "chords-up" (the same a
// fourth higher) and "blip" (one chord, about 0.24 s). Each uses one looped sine sample, so a
// chord sustains until the next and a hard cut shows as a jump the music never makes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vantrel::test {

// The XM bytes of fixture `name`; throws std::runtime_error when its source cannot be read
// and the song compiler's error when it does not compile.
std::vector<uint8_t> FixtureModule(std::string_view name);

}  // namespace vantrel::test
