#include "music/decoder_warm_up.h"

#include "platform/audio/module_mixer.h"

namespace vantrel::music {

DecoderWarmUp::DecoderWarmUp(std::span<const std::byte> module)
    : thread_([module] {
          // The mixer is dropped at once: only the set-up it leaves behind is wanted. A
          // warm-up that fails costs the later load nothing but the time it would have saved.
          try {
              audio::ModuleMixer::Load(module, audio::MixerOptions{});
          } catch (...) {
          }
      }) {}

DecoderWarmUp::~DecoderWarmUp() {
    Join();
}

void DecoderWarmUp::Join() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace vantrel::music
