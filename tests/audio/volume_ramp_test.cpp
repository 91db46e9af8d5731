// The output volume's ramp on its own: on a constant level the gain shows frame by frame.
#include "platform/audio/volume_ramp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace vantrel::test {
namespace {

using audio::VolumeRamp;

constexpr int kRate = 44100;
constexpr int16_t kLevel = 20000;

// `frames` frames of a constant level through the ramp, in calls of `chunk` frames; the left
// channel of each (the right must equal it).
std::vector<int> Through(VolumeRamp& ramp, size_t frames, size_t chunk = 64) {
    std::vector<int16_t> out(2 * frames, kLevel);
    for (size_t done = 0; done < frames; done += chunk)
        ramp.Apply(out.data() + 2 * done, std::min(chunk, frames - done));
    std::vector<int> left;
    for (size_t i = 0; i < frames; ++i) {
        EXPECT_EQ(out[2 * i], out[2 * i + 1]) << "frame " << i;
        left.push_back(out[2 * i]);
    }
    return left;
}

int LevelAt(int32_t volume) {
    return static_cast<int>(int64_t{kLevel} * volume / VolumeRamp::kFull);
}

TEST(VolumeRamp, LeavesTheFramesAsMixedAtFullVolume) {
    VolumeRamp ramp(kRate);
    std::vector<int16_t> out = {-32768, 32767, 1, -1, 0, 12345};
    const std::vector<int16_t> mixed = out;
    ramp.Apply(out.data(), 3);
    EXPECT_EQ(out, mixed);
    ramp.SetTarget(VolumeRamp::kFull);
    ramp.Apply(out.data(), 3);
    EXPECT_EQ(out, mixed);
}

struct RampCase {
    const char* name;
    int32_t from;  // reached before the change
    int32_t set;
    int32_t reached;  // after clamping
};
void PrintTo(const RampCase& c, std::ostream* os) {
    *os << c.name;
}

class VolumeRampCases : public testing::TestWithParam<RampCase> {};

// A change moves the gain in even steps over the ramp's frames, never past either end, and
// then holds the new volume.
TEST_P(VolumeRampCases, MovesInAStraightLineAndHolds) {
    const RampCase c = GetParam();
    VolumeRamp ramp(kRate);
    ramp.SetTarget(c.from);
    Through(ramp, ramp.ramp_frames());
    ramp.SetTarget(c.set);
    EXPECT_EQ(ramp.target(), c.reached);
    const size_t frames = static_cast<size_t>(ramp.ramp_frames());
    const std::vector<int> left = Through(ramp, 3 * frames, 100);
    const int start = LevelAt(c.from), end = LevelAt(c.reached);
    const int largest_step = std::abs(end - start) / static_cast<int>(frames) + 2;
    int previous = start;
    for (size_t i = 0; i < left.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_LE(std::abs(left[i] - previous), largest_step) << "a click";
        EXPECT_GE(left[i], std::min(start, end));
        EXPECT_LE(left[i], std::max(start, end));
        if (i + 1 >= frames) {
            EXPECT_EQ(left[i], end) << "not at the volume set";
        }
        previous = left[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VolumeRampCases,
                         testing::Values(RampCase{"full to half", VolumeRamp::kFull, 32768, 32768},
                                         RampCase{"half to silence", 32768, 0, 0},
                                         RampCase{"silence to full", 0, VolumeRamp::kFull,
                                                  VolumeRamp::kFull},
                                         RampCase{"below silence", VolumeRamp::kFull, -5, 0},
                                         RampCase{"above full", 16384, 100000, VolumeRamp::kFull}),
                         [](const testing::TestParamInfo<RampCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

// A second change while the first still ramps starts from where the gain is, without a jump.
TEST(VolumeRamp, AChangeInTheMiddleOfARampGoesOnFromThere) {
    VolumeRamp ramp(kRate);
    ramp.SetTarget(0);
    const int half_way = Through(ramp, static_cast<size_t>(ramp.ramp_frames() / 2)).back();
    ramp.SetTarget(VolumeRamp::kFull);
    const std::vector<int> left = Through(ramp, 2 * static_cast<size_t>(ramp.ramp_frames()));
    EXPECT_LE(std::abs(left.front() - half_way), kLevel / ramp.ramp_frames() + 2);
    EXPECT_EQ(left.back(), kLevel);
}

}  // namespace
}  // namespace vantrel::test
