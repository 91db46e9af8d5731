// A long headless run: VANTREL_SOAK_FRAMES frames (1,000,000 by default) of the real frame
// routine, with Enter on the next track every 1,000 frames. The resident size may not grow by
// a megabyte after the warm-up. After every frame the animation state (the angle, both wave
// phases, the scroll position and the strip offset with its direction) must be the one the
// animation rules give for that many frames, worked out here in closed form, and the last
// frame's whole wave table must be the one the sine tables give.
// The executable is linked with LeakSanitizer where no other sanitizer is in use.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>

#include "app/headless_form.h"

namespace vantrel::robust {
namespace {

constexpr int64_t kDefaultFrames = 1000000;
constexpr int64_t kWarmUpFrames = 20000;
constexpr int64_t kSwitchEvery = 1000;
constexpr int64_t kSampleEvery = 50000;
constexpr int64_t kMaxGrowthBytes = 1 << 20;

int64_t SoakFrames() {
    const char* set = std::getenv("VANTREL_SOAK_FRAMES");
    return set != nullptr ? std::strtoll(set, nullptr, 10) : kDefaultFrames;
}

int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<int64_t>(sysconf(_SC_PAGESIZE));
}

// The state before frame n + 1 is drawn, that is after n frames, from the rules alone.
// (Checked against the program after every soak frame, so a wrong formula fails at once.)
struct FrameState {
    float angle;
    int32_t phase1, phase2;
    int32_t scroll_x, scroll_pos;
    int32_t raster_offset;
    bool raster_up;
};

FrameState StateAfter(int64_t n) {
    FrameState s{};
    // 1.5 degrees a frame, exact in a float below 2^23; 8,388,000 degrees (23,300 turns)
    // are taken off when the angle reaches them.
    s.angle = static_cast<float>(std::fmod(1.5 * static_cast<double>(n), 8388000.0));
    if (n == 0) {
        s.phase1 = s.phase2 = 0;
    } else {
        // Period 205 from the first frame on: phase 1 runs 2, 4, ..., 410; phase 2 runs
        // 4, 8, ..., 412 (103 values), then 6, 10, ..., 410 (102 values).
        const int64_t m = (n - 1) % 205;
        s.phase1 = static_cast<int32_t>(2 * m + 2);
        s.phase2 = static_cast<int32_t>(m < 103 ? 4 * (m + 1) : 6 + 4 * (m - 103));
    }
    // The text's first position leads the window for 42 frames (ScrollX 0 ... -41), every
    // later one of positions 2 ... 3335 for 30 (ScrollX -12 ... -41); the text then restarts
    // with ScrollX at -1, so later rounds are one frame shorter: 100,062 frames, then 100,061.
    constexpr int64_t kFirstRound = 42 + 3334 * 30;
    const int64_t g = n < kFirstRound ? n : (n - kFirstRound) % (kFirstRound - 1) + 1;
    if (g < 42) {
        s.scroll_pos = 1;
        s.scroll_x = static_cast<int32_t>(-g);
    } else {
        s.scroll_pos = static_cast<int32_t>(2 + (g - 42) / 30);
        s.scroll_x = static_cast<int32_t>(-12 - (g - 42) % 30);
    }
    // The strip offset climbs 0 ... 701 and falls back to 0: period 1,402 frames.
    const int64_t t = n % 1402;
    s.raster_offset = static_cast<int32_t>(t <= 701 ? t : 1402 - t);
    s.raster_up = t <= 700;
    return s;
}

// The sine tables from their definition, in double precision; entries outside 0 ... 410 are 0.
int32_t Sine(int k, double amplitude) {
    if (k < 0 || k > 410) return 0;
    return static_cast<int32_t>(std::lround(std::sin(2.0 * k * M_PI / 410.0) * amplitude)) +
           static_cast<int32_t>(amplitude);
}

FrameState StateOf(const app::TMainForm& form) {
    const app::AnimationView now = form.Animation();
    return {now.angle,      now.wave_phase1,   now.wave_phase2, now.scroll_x,
            now.scroll_pos, now.raster_offset, now.raster_up};
}

bool operator==(const FrameState& a, const FrameState& b) {
    return a.angle == b.angle && a.phase1 == b.phase1 && a.phase2 == b.phase2 &&
           a.scroll_x == b.scroll_x && a.scroll_pos == b.scroll_pos &&
           a.raster_offset == b.raster_offset && a.raster_up == b.raster_up;
}

std::ostream& operator<<(std::ostream& os, const FrameState& s) {
    return os << "{angle " << s.angle << ", phases " << s.phase1 << " " << s.phase2 << ", scroll "
              << s.scroll_x << " at " << s.scroll_pos << ", raster " << s.raster_offset
              << (s.raster_up ? " up" : " down") << "}";
}

TEST(SoakTest, MillionFramesKeepMemoryFlatAndFollowTheRules) {
    const int64_t frames = SoakFrames();
    ASSERT_GT(frames, kWarmUpFrames);
    app::HeadlessForm headless;
    app::TMainForm& form = headless.CreateForm();

    int64_t warm_resident = 0, peak_resident = 0;
    FrameState before_last{};
    for (int64_t n = 1; n <= frames; ++n) {
        if (n == frames) before_last = StateAfter(n - 1);
        bool done = true;
        form.AppIdle(done);
        ASSERT_FALSE(done);
        ASSERT_EQ(StateOf(form), StateAfter(n)) << "after " << n << " frames";
        if (n % kSwitchEvery == 0) {
            // Enter on the next track; after the last track back up to track 1.
            uint16_t key = window::kVkDown;
            if (form.State().selected_track == music::kTrackCount) {
                key = window::kVkUp;
                for (int i = 0; i < music::kTrackCount - 2; ++i) form.FormKeyDown(key, {});
            }
            form.FormKeyDown(key, {});
            uint16_t enter = window::kVkReturn;
            form.FormKeyDown(enter, {});
        }
        if (n == kWarmUpFrames) warm_resident = ResidentBytes();
        if (n >= kWarmUpFrames && n % kSampleEvery == 0)
            peak_resident = std::max(peak_resident, ResidentBytes());
    }
    const int64_t end_resident = ResidentBytes();
    peak_resident = std::max(peak_resident, end_resident);
    std::printf(
        "resident after %lld warm-up frames: %lld KiB; after %lld frames: %lld KiB "
        "(peak %lld KiB, growth %lld KiB)\n",
        static_cast<long long>(kWarmUpFrames), static_cast<long long>(warm_resident / 1024),
        static_cast<long long>(frames), static_cast<long long>(end_resident / 1024),
        static_cast<long long>(peak_resident / 1024),
        static_cast<long long>((peak_resident - warm_resident) / 1024));
    ::testing::Test::RecordProperty("resident_growth_kib",
                                    std::to_string((peak_resident - warm_resident) / 1024));
    EXPECT_LT(peak_resident - warm_resident, kMaxGrowthBytes);

    const int64_t switches = frames / kSwitchEvery;
    EXPECT_EQ(form.State().selected_track, 1 + switches % music::kTrackCount);

    // The last frame's wave, read at the phases it was drawn with.
    for (int k = -30; k <= 420; ++k) {
        int32_t want_wave = 0;
        if (k <= 410) {
            const int ia = (before_last.phase1 + k) % 410;
            const int ib = (before_last.phase2 + k) % 410;
            want_wave = Sine(ia, 30.0) + Sine(ib, 60.0);
        }
        ASSERT_EQ(form.Wave()[k], want_wave) << "Wave[" << k << "]";
    }
}

}  // namespace
}  // namespace vantrel::robust
