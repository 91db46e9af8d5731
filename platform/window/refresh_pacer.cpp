#include "platform/window/refresh_pacer.h"

#include <algorithm>

namespace vantrel::window {

RefreshPacer::Clock::time_point RefreshPacer::NextPresent(Clock::time_point now) {
    if (!started_) {
        started_ = true;
        next_beat_ = now;
    }
    const Clock::duration tolerance = period_ / 2;
    if (now - next_beat_ > tolerance) {
        // Whole periods missed: the first beat that the frame is at most half a period late for.
        const auto missed = (now - next_beat_ - tolerance + period_ - Clock::duration(1)) / period_;
        next_beat_ += missed * period_;
    }
    const Clock::time_point present = std::max(now, next_beat_);
    next_beat_ += period_;
    return present;
}

}  // namespace vantrel::window
