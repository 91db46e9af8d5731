// Arbitrary bytes into the audio library's load. Before VANTREL_Init the C function must refuse
// every load without reading past the bytes it was given; the decode and the checks a load makes
// after Init are ModuleMixer::Load, driven here directly with the options the program's load
// flags (ramp, loop, from start) select. A module that loads is mixed for one second in
// device-sized buffers and then faded out, and the fade must end in silence.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "music/load_flags.h"
#include "platform/audio/module_mixer.h"
#include "platform/audio/vantrel.h"

namespace {

constexpr int kRate = 44100;
constexpr size_t kBufferFrames = 1024;  // what the device asks for at a time

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using vantrel::music::kLoadFlags;
    Require(VANTREL_MusicLoad(-1, data, static_cast<uint32_t>(size), 0, kLoadFlags) == 0);

    const auto mixer = vantrel::audio::ModuleMixer::Load(
        std::span(reinterpret_cast<const std::byte*>(data), size),
        vantrel::audio::MixerOptions::FromLoadFlags(kLoadFlags, kRate));
    if (!mixer) return 0;

    std::vector<int16_t> buffer(2 * kBufferFrames);
    mixer->Start();
    for (size_t mixed = 0; mixed < kRate; mixed += kBufferFrames)
        mixer->Render(buffer.data(), kBufferFrames);

    // The fade-out lasts ramp_frames; two buffers cover it, and after it only zeros follow.
    mixer->BeginFadeOut();
    Require(static_cast<size_t>(mixer->ramp_frames()) <= kBufferFrames);
    mixer->Render(buffer.data(), kBufferFrames);
    Require(mixer->Finished());
    mixer->Render(buffer.data(), kBufferFrames);
    for (int16_t sample : buffer) Require(sample == 0);
    return 0;
}
