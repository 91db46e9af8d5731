#include "music/one_pass_render.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio/module_mixer.h"

namespace vantrel::music {

namespace {

// Frames mixed per call: a stop request is seen within about 0.4 s of music.
constexpr size_t kBlockFrames = 16384;

}  // namespace

std::optional<std::vector<int16_t>> RenderOnePass(std::span<const std::byte> module,
                                                  const RenderSettings& settings,
                                                  const std::function<bool()>& stopped) {
    audio::MixerOptions options;
    options.rate = settings.rate;
    options.ramp = settings.ramp;
    // Looping, the end of the pass leads on as it does in the program, where a song without a
    // repeat jump would otherwise ring on a little after its end.
    options.loop = true;
    const auto mixer = audio::ModuleMixer::Load(module, options);
    if (!mixer) return std::nullopt;
    const auto frames = static_cast<size_t>(std::llround(mixer->DurationSeconds() * settings.rate));
    std::vector<int16_t> stereo(2 * frames);
    mixer->Start();
    for (size_t done = 0; done < frames; done += kBlockFrames) {
        if (stopped()) return std::nullopt;
        mixer->Render(stereo.data() + 2 * done, std::min(kBlockFrames, frames - done));
    }
    FadeOutEnd(stereo, static_cast<size_t>(settings.rate) * kEndFadeMilliseconds / 1000);
    return stereo;
}

void FadeOutEnd(std::span<int16_t> stereo, size_t fade_frames) {
    const size_t frames = stereo.size() / 2;
    const size_t length = std::min(fade_frames, frames);
    const size_t first = frames - length;
    for (size_t i = 0; i < length; ++i) {
        // Frame i of the fade has gone (i + 1) / length of the way: the last frame reaches 0.
        const double gain = 0.5 * (1.0 + std::cos(std::numbers::pi * static_cast<double>(i + 1) /
                                                  static_cast<double>(length)));
        for (size_t k = 2 * (first + i); k < 2 * (first + i) + 2; ++k)
            stereo[k] = static_cast<int16_t>(std::lround(stereo[k] * gain));
    }
}

}  // namespace vantrel::music
