// The sample compression of IT 2.14: blocks of 0x8000 bytes of sample data, each a 16-bit
// byte count and a bit stream (lowest bit first) of deltas in variable bit widths.
// The coder picks the widths that give the fewest bits. Pure functions; no threading.
#pragma once

#include <cstdint>
#include <vector>

namespace vantrel::modwriter {

// frames hold -128..127 when sixteen_bit is false. Returns the blocks as stored in the file.
std::vector<uint8_t> CompressIt214(const std::vector<int16_t>& frames, bool sixteen_bit);

}  // namespace vantrel::modwriter
