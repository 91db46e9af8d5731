// Reads the text of a song source (the format is described in assets/songs/FORMAT.md) into a
// Song whose instruments carry sample recipes, not yet rendered samples.
// Pure function of the text; throws SongError with the offending line on the first fault.
#pragma once

#include <cstddef>
#include <string_view>

#include "tools/modwriter/song.h"

namespace vantrel::modwriter {

// The most sample data a song may hold, all samples together, at 1 byte per 8-bit frame and 2
// per 16-bit frame: some fifty times the largest song of the disk, and small enough that a song
// of many long samples is refused at once instead of being rendered for minutes.
constexpr size_t kMaxSampleBytes = 16 << 20;

// Throws SongError at the line where the samples' data passes kMaxSampleBytes.
Song ParseSong(std::string_view text);

// "C-5" -> 61, "C#0" -> 2; 0 when the text is not a note name.
int ParseNoteName(std::string_view text);

}  // namespace vantrel::modwriter
