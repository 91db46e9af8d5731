// The flags the program loads every track with, in one place for the program, its tests and
// its fuzzer: ramp volumes so that starts and stops do not click, loop forever, start every
// load afresh.
#pragma once

#include <cstdint>

#include "platform/audio/vantrel.h"

namespace vantrel::music {

inline constexpr uint32_t kLoadFlags =
    VANTREL_MUSIC_RAMP | VANTREL_MUSIC_LOOP | VANTREL_MUSIC_FROM_START;

}  // namespace vantrel::music
