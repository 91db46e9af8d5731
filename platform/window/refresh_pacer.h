// Paces presents to a display's refresh where no vsync does it: a grid of beats one refresh
// period apart, anchored at the first present and never moved, so the presents keep the
// display's rate however late single frames are. Plain C++; main thread only.
#pragma once

#include <chrono>

namespace vantrel::window {

class RefreshPacer {
  public:
    using Clock = std::chrono::steady_clock;

    explicit RefreshPacer(Clock::duration period) : period_(period) {}

    // When to present a frame that is ready at `now`: at its beat, or at once when it is up to
    // half a period late for it. A frame later than that takes the next beat it can still
    // meet, and the beats it missed are skipped.
    Clock::time_point NextPresent(Clock::time_point now);
    // What NextPresent(now) would answer, without taking the beat.
    Clock::time_point Due(Clock::time_point now) const;

    Clock::duration period() const { return period_; }

  private:
    // The beat a frame ready at `now` takes.
    Clock::time_point BeatFor(Clock::time_point now) const;

    Clock::duration period_;
    bool started_ = false;
    Clock::time_point next_beat_{};
};

}  // namespace vantrel::window
