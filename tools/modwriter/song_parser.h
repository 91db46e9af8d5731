// Reads the text of a song source (the format is described in assets/songs/FORMAT.md) into a
// Song whose instruments carry sample recipes, not yet rendered samples.
// Pure function of the text; throws SongError with the offending line on the first fault.
#pragma once

#include <string_view>

#include "tools/modwriter/song.h"

namespace vantrel::modwriter {

Song ParseSong(std::string_view text);

// "C-5" -> 61, "C#0" -> 2; 0 when the text is not a note name.
int ParseNoteName(std::string_view text);

}  // namespace vantrel::modwriter
