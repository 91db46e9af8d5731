// The roles a song source declares for its channels, in a comment the compiler skips:
//   #: bar 16; lead 7; bass 6; drums 1 2 3 4
// `bar` is rows per bar, `lead` and `bass` one channel each, `drums` the percussion channels.
// Channels are numbered from 1 in the text and from 0 here. Pure functions, no state.
#pragma once

#include <string_view>
#include <vector>

namespace vantrel::songcheck {

struct Roles {
    int line = 0;  // where the declaration stands
    int bar_rows = 16;
    int lead = 0, bass = 0;  // channel indices from 0
    std::vector<int> drums;  // channel indices from 0
};

// Finds the one declaration in the source text and checks it against the song's channel count.
// Throws modwriter::SongError (with the line, or 0 when the declaration is missing).
Roles ReadRoles(std::string_view text, int channels);

}  // namespace vantrel::songcheck
