// A parsed song laid out as it plays: the order list walked once from its start (following
// pattern breaks and order jumps until an order would play a second time), each row with its
// length in seconds, and every note with the rows it sounds for. Units: rows of the played
// song from 0, seconds. Plain values; the Timeline owns what it holds.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/modwriter/song.h"

namespace vantrel::songcheck {

struct PlayedNote {
    int channel = 0;     // from 0
    int start = 0;       // first row
    int end = 0;         // row after the last one it sounds in
    int pitch = 0;       // 0..119, C-0 = 0; pitch % 12 is the pitch class with C = 0
    int instrument = 0;  // 1.., or 0 when none was ever given on the channel
};

struct Timeline {
    int channels = 0;
    std::vector<double> row_seconds;
    // Per channel, per played row, the cell's note as written (0 none, 1..120, or note off,
    // cut and fade): what a literal repeat compares.
    std::vector<std::vector<uint8_t>> cells;
    std::vector<PlayedNote> notes;  // in order of their start, then channel
    int rows() const { return static_cast<int>(row_seconds.size()); }
};

Timeline Play(const modwriter::Song& song);

}  // namespace vantrel::songcheck
