// FLAC encoding through libFLAC: 16-bit interleaved stereo in, a complete FLAC file in memory
// out, with Vorbis comment tags and a seek table. A plain function of its arguments, safe to call
// from several threads at once (each call has its own encoder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::music {

// One Vorbis comment, e.g. {"TITLE", "Neon Overture"}; the value is UTF-8.
using FlacTag = std::pair<std::string, std::string>;

// Encodes `stereo` (left, right, left, ... at `rate` Hz) losslessly, the tags in the order given.
// The stream's header holds the exact sample count and the MD5 of the samples, so decoders know
// the length and can check what they read. Throws std::runtime_error with libFLAC's reason when
// the encoder refuses the settings or fails.
std::vector<std::byte> EncodeFlac(std::span<const int16_t> stereo, int rate,
                                  const std::vector<FlacTag>& tags);

}  // namespace vantrel::music
