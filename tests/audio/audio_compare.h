// Helpers for comparing 16-bit interleaved stereo sound: a reference render straight from
// libopenmpt, searching one stretch of frames inside another, and measuring steps between
// neighbouring frames (a hard cut shows as a step the music never makes). Pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantrel::test {

using Frames = std::vector<int16_t>;  // interleaved left, right

inline size_t FrameCount(std::span<const int16_t> s) {
    return s.size() / 2;
}

// `frames` frames of `module` rendered by libopenmpt at `rate` with the library's settings
// (no dither, repeat forever when `loop`), independently of the library's own code.
Frames RenderReference(const std::vector<uint8_t>& module, bool loop, size_t frames,
                       int rate = 44100);

// The first frame index p in [from, to] at which `haystack` holds `needle` within 1 LSB in
// every sample, or nothing.
std::optional<size_t> FindFrames(std::span<const int16_t> haystack, std::span<const int16_t> needle,
                                 size_t from, size_t to);

// Index of the first frame with a nonzero sample, or the frame count when all are silent.
size_t FirstSoundingFrame(std::span<const int16_t> s);

// The sum of the samples' magnitudes: how much sound a stretch holds.
int64_t Loudness(std::span<const int16_t> s);

// The largest change of one channel from one frame to the next.
int MaxStep(std::span<const int16_t> s);

// A stretch of `count` frames starting at frame `first`.
inline std::span<const int16_t> FrameSpan(std::span<const int16_t> s, size_t first, size_t count) {
    return s.subspan(2 * first, 2 * count);
}

}  // namespace vantrel::test
