// One pass of a module rendered as the disk plays it: the audio library's own mixing path (so
// the same samples, with the same ramp at the start), looping as the disk does, cut at the
// length of one pass (from the first order to the end of the order list or the jump that
// repeats it) with the last moments faded to silence so that the file does not stop mid-note.
// 16-bit interleaved stereo. A plain function; calls on several threads at once are safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace vantrel::music {

// Length of the fade at the end of a rendering (the whole rendering when it is shorter).
inline constexpr int kEndFadeMilliseconds = 2000;

struct RenderSettings {
    int rate = 44100;   // frames per second
    bool ramp = false;  // fade in over the mixer's ramp at the start, as a load with the ramp does
};

// Null when the bytes are not a playable module, or when `stopped` (asked between blocks of
// mixing, on the calling thread) said true before the pass was complete.
std::optional<std::vector<int16_t>> RenderOnePass(std::span<const std::byte> module,
                                                  const RenderSettings& settings,
                                                  const std::function<bool()>& stopped);

// Scales the last `fade_frames` frames of `stereo` (all of them when there are fewer) down a
// half cosine, so that the last frame is silent and the level leaves full volume smoothly.
void FadeOutEnd(std::span<int16_t> stereo, size_t fade_frames);

}  // namespace vantrel::music
