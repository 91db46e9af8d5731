// Writes a Song as an IT module in instrument mode: new-format instruments with note-sample
// tables and envelopes, every sample stored with the IT 2.14 compression, and the XM-style
// effects of the song translated to IT's lettered commands.
// Pure function; throws SongError (with the row's source line) for what has no IT equivalent.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/modwriter/song.h"

namespace vantrel::modwriter {

std::vector<uint8_t> WriteIt(const Song& song);

}  // namespace vantrel::modwriter
