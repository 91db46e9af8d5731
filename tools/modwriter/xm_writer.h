// Writes a Song as an extended module (XM, header version 0x0104): packed patterns,
// instruments with note-sample map, envelopes, fadeout and auto-vibrato, delta-coded samples.
// Pure function; throws SongError (with the row's source line) for what XM cannot hold.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/modwriter/song.h"

namespace vantrel::modwriter {

std::vector<uint8_t> WriteXm(const Song& song);

// Relative note and finetune (1/128 semitone) that play a sample at c5_rate on note C-5.
void XmTuning(double c5_rate, int& relative_note, int& finetune);

}  // namespace vantrel::modwriter
