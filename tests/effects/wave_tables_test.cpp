/*
 * Checks the tables that InitWaveTables builds and UpdateWave advances. Two sine tables are read
 * over indexes 0 to 410, with values from 0 to 60 and from 0 to 120, and they read 0 at -30 to -1
 * and 411 to 420. The Wave table is checked after a given number of frames, together with two
 * phases. Each test makes a fresh WaveTables, calls InitWaveTables first, and moves between frames
 * only through UpdateWave.
 */
#include "effects/wave_tables.h"

#include <gtest/gtest.h>

namespace vantrel::effects {
namespace {

// One index and the value expected there; the loops unpack it with structured bindings.
struct Entry {
    int k;
    int32_t value;
};

TEST(WaveTablesTest, SineTablesHoldTheirValues) {
    WaveTables waves;
    waves.InitWaveTables();
    // Entries 0 and 410 both hold 30, the midpoint of the 0 to 60 range, so the table ends where
    // it starts.
    for (auto [k, value] :
         {Entry{0, 30}, {1, 30}, {2, 31}, {3, 31}, {51, 51}, {205, 30}, {410, 30}}) {
        EXPECT_EQ(waves.SineSmall[k], value) << k;
    }
    for (auto [k, value] :
         {Entry{0, 60}, {1, 61}, {2, 62}, {3, 63}, {51, 102}, {205, 60}, {410, 60}}) {
        EXPECT_EQ(waves.SineLarge[k], value) << k;
    }
    // The flat tops and bottoms are exactly as wide as the rounding makes them.
    for (int k = 0; k <= 410; ++k) {
        EXPECT_EQ(waves.SineSmall[k] == 60, k >= 91 && k <= 114) << k;
        EXPECT_EQ(waves.SineSmall[k] == 0, k >= 296 && k <= 319) << k;
        EXPECT_EQ(waves.SineLarge[k] == 120, k >= 95 && k <= 110) << k;
        EXPECT_EQ(waves.SineLarge[k] == 0, k >= 300 && k <= 315) << k;
    }
    // Indexes on both sides of 0 to 410 read as 0, so callers may index from -30 up to 420.
    for (int k : {-30, -1, 411, 420}) {
        EXPECT_EQ(waves.SineSmall[k], 0) << k;
        EXPECT_EQ(waves.SineLarge[k], 0) << k;
    }
}

// Wave entries after the given number of UpdateWave calls (1 = the first frame).
TEST(WaveTablesTest, WaveOverFrames) {
    struct Case {
        int frame;
        std::vector<Entry> entries;
    };
    // At frame 1 the entries below 0 still read 0. Later frames fill them (-1 reads 93 at frame
    // 2), which is why frame 206 matches frame 1 only from index 0 upward.
    const std::vector<Case> cases{
        {1,
         {{-30, 0},
          {-1, 0},
          {0, 90},
          {1, 91},
          {2, 93},
          {3, 94},
          {4, 96},
          {5, 97},
          {100, 180},
          {200, 97},
          {399, 75},
          {410, 90}}},
        {2, {{-30, 0}, {-3, 61}, {-1, 93}, {0, 95}, {1, 96}, {200, 92}, {399, 80}, {410, 95}}},
        {206, {{-30, 50}, {-1, 89}, {0, 90}, {1, 91}, {100, 180}, {399, 75}, {410, 90}}},
    };
    for (const auto& c : cases) {
        WaveTables waves;
        waves.InitWaveTables();
        for (int f = 0; f < c.frame; ++f) waves.UpdateWave();
        for (auto [k, value] : c.entries) {
            EXPECT_EQ(waves.Wave[k], value) << "frame " << c.frame << " k " << k;
        }
        // The entries from 411 to 420 stay 0 on every tested frame.
        for (int k = 411; k <= 420; ++k) EXPECT_EQ(waves.Wave[k], 0);
    }
}

// Frame 2 is compared with frame 207 rather than frame 1 with frame 206, because the negative
// entries are still 0 after the first frame.
TEST(WaveTablesTest, FramesRepeatEvery205FromTheSecond) {
    WaveTables a, b;
    a.InitWaveTables();
    b.InitWaveTables();
    a.UpdateWave();
    a.UpdateWave();                                // frame 2
    for (int f = 0; f < 207; ++f) b.UpdateWave();  // frame 207
    for (int k = -30; k <= 420; ++k) ASSERT_EQ(a.Wave[k], b.Wave[k]) << k;
}

TEST(WaveTablesTest, PhasesWrapAndRepeat) {
    WaveTables waves;
    waves.InitWaveTables();
    std::vector<std::pair<int32_t, int32_t>> phases;
    // The phases are recorded before each update, so phases[f] holds the state after f updates and
    // phases[0] the state straight after InitWaveTables.
    for (int f = 0; f < 411; ++f) {
        phases.emplace_back(waves.WavePhase1, waves.WavePhase2);
        waves.UpdateWave();
    }
    EXPECT_EQ(phases[1], std::make_pair(2, 4));
    EXPECT_EQ(phases[205], std::make_pair(410, 410));
    EXPECT_EQ(phases[206], std::make_pair(2, 4));  // 410 wraps to 2 and 4, never 412 or 414
    EXPECT_EQ(phases[103], std::make_pair(206, 412));
    EXPECT_EQ(phases[104], std::make_pair(208, 6));  // 412 becomes 6
    // The loop starts at 1, so the state right after InitWaveTables is left out of the 205-frame
    // period.
    for (std::size_t f = 1; f + 205 < phases.size(); ++f) {
        ASSERT_EQ(phases[f], phases[f + 205]) << f;
    }
    for (auto [p1, p2] : phases) {
        EXPECT_GE(p1, 0);
        EXPECT_GE(p2, 0);
    }
}

}  // namespace
}  // namespace vantrel::effects
