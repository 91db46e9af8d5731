#include "platform/window/refresh_pacer.h"

#include <algorithm>

namespace vantrel::window {

RefreshPacer::Clock::time_point RefreshPacer::BeatFor(Clock::time_point now) const {
    if (!started_) return now;
    const Clock::duration tolerance = period_ / 2;
    if (now - next_beat_ <= tolerance) return next_beat_;
    // Whole periods missed: the first beat that the frame is at most half a period late for.
    const auto missed = (now - next_beat_ - tolerance + period_ - Clock::duration(1)) / period_;
    return next_beat_ + missed * period_;
}

RefreshPacer::Clock::time_point RefreshPacer::NextPresent(Clock::time_point now) {
    const Clock::time_point beat = BeatFor(now);
    started_ = true;
    next_beat_ = beat + period_;
    return std::max(now, beat);
}

RefreshPacer::Clock::time_point RefreshPacer::Due(Clock::time_point now) const {
    return std::max(now, BeatFor(now));
}

}  // namespace vantrel::window
