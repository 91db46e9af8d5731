// Pacing presents on a fixed grid of refresh beats: a frame on time waits for its beat, a
// slightly late one goes at once without moving the grid, a later one takes the next beat, and
// a long run stays in step with the refresh rate. A look ahead at the next present moves nothing.
#include "platform/window/refresh_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantrel::window {
namespace {

using Clock = RefreshPacer::Clock;
using std::chrono::milliseconds;

struct PacingCase {
    const char* name;
    std::vector<int> ready_ms;    // when each frame is ready, from the first
    std::vector<int> present_ms;  // when it must be presented, with a period of 10 ms
};

TEST(RefreshPacer, PresentsOnTheGridOfBeats) {
    const PacingCase cases[] = {
        {"early frames wait for their beat", {0, 2, 15, 21}, {0, 10, 20, 30}},
        {"slightly late: at once, the grid kept", {0, 14, 15}, {0, 14, 20}},
        {"half a period late still counts", {0, 15, 21}, {0, 15, 21}},
        {"later: the next beat", {0, 16, 21}, {0, 20, 30}},
        {"missed beats are skipped", {0, 47, 50}, {0, 50, 60}},
        {"slightly late after a stall", {0, 43, 44}, {0, 43, 50}},
    };
    for (const PacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        RefreshPacer pacer(milliseconds(10));
        const Clock::time_point start{};
        for (std::size_t i = 0; i < c.ready_ms.size(); ++i) {
            const Clock::time_point ready = start + milliseconds(c.ready_ms[i]);
            // Looking ahead takes no beat: asked twice, it still answers what the present gets.
            const Clock::time_point due = pacer.Due(ready);
            EXPECT_EQ(pacer.Due(ready), due) << "frame " << i;
            const Clock::time_point present = pacer.NextPresent(ready);
            EXPECT_EQ(present - start, milliseconds(c.present_ms[i])) << "frame " << i;
            EXPECT_EQ(due, present) << "frame " << i;
        }
    }
}

// A minute of frames ready at uneven times, some late for their beat: a last, early frame
// still falls exactly on a beat of the first frame's grid, at most every beat taken once.
TEST(RefreshPacer, StaysInStepForAMinute) {
    const Clock::duration period = std::chrono::nanoseconds(16'666'667);
    RefreshPacer pacer(period);
    const Clock::time_point first = pacer.NextPresent(Clock::time_point{});
    Clock::time_point shown = first;
    for (int i = 1; i < 3600; ++i) {
        // Ready 1 to 24 ms after the last present.
        const Clock::time_point present =
            pacer.NextPresent(shown + std::chrono::microseconds(1000 + (i * 7919) % 23000));
        ASSERT_GT(present, shown);
        shown = present;
    }
    const Clock::time_point last = pacer.NextPresent(shown + std::chrono::milliseconds(1));
    EXPECT_EQ((last - first) % period, Clock::duration::zero());
    EXPECT_GE(last - first, 3600 * period);
}

}  // namespace
}  // namespace vantrel::window
