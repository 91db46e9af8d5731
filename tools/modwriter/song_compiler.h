// The whole way from song text to module bytes: parse, synthesise, write XM or IT.
// Pure function of the text, so the same source always gives the same bytes.
// Throws SongError on the first fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/modwriter/song.h"

namespace vantrel::modwriter {

struct CompiledSong {
    Format format;
    std::vector<uint8_t> bytes;
};

// The largest source accepted: many times the longest song, and small enough that a file that
// is no song at all (a disk image, /dev/zero) is refused before it is parsed.
constexpr size_t kMaxSourceBytes = 4 << 20;

// Throws SongError when the text is longer than kMaxSourceBytes.
CompiledSong CompileSong(std::string_view text);

// Writes an already built song (samples in place) in its format.
std::vector<uint8_t> WriteModule(const Song& song);

}  // namespace vantrel::modwriter
