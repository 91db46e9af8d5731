// The loudness meter against the broadcast calibration signals: 1 kHz stereo sines whose
// integrated loudness and loudness range are published, and the K-weighting filter's
// published coefficients at 48 kHz.
#include "tools/trackcheck/loudness.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/tracks/signals.h"

namespace vantrel::trackcheck {
namespace {

using testing::Stretch;
using testing::Tone;

// Every signal here is made at 44100 Hz, so the calibration cases run through a meter built for
// that rate, not the 48 kHz of the coefficient check.
constexpr int kRate = 44100;

// Only the shelf's five coefficients and the high-pass's two feedback ones are compared, each to
// within 1e-9 of the published figure.
TEST(KWeighting, GivesThePublishedCoefficientsAt48kHz) {
    const KWeighting k(48000.0);
    EXPECT_NEAR(k.shelf().b0, 1.53512485958697, 1e-9);
    EXPECT_NEAR(k.shelf().b1, -2.69169618940638, 1e-9);
    EXPECT_NEAR(k.shelf().b2, 1.19839281085285, 1e-9);
    EXPECT_NEAR(k.shelf().a1, -1.69065929318241, 1e-9);
    EXPECT_NEAR(k.shelf().a2, 0.73248077421585, 1e-9);
    EXPECT_NEAR(k.high_pass().a1, -1.99004745483398, 1e-9);
    EXPECT_NEAR(k.high_pass().a2, 0.99007225036621, 1e-9);
}

// A case checks only the figures it has: an empty optional skips that expectation, so each signal
// tests loudness, range, or both.
struct Calibration {
    const char* what;
    std::vector<Stretch> stretches;
    std::optional<double> lufs;   // integrated loudness, within 0.1 LU, where published
    std::optional<double> range;  // loudness range, within 1 LU, where published
};

// Each stretch is seconds of a 1 kHz sine at a peak level in dBFS on both channels. For range_10,
// 20 s at -20 then 20 s at -30 should read 10 LU; the gate cases add quiet or near-silent ends
// that must leave the -23 reading as it is.
const Calibration kCalibrations[] = {
    {"stereo_minus_23", {{20, -23}}, -23.0, {}},
    {"stereo_minus_33", {{20, -33}}, -33.0, {}},
    {"relative_gate_drops_quiet_ends", {{10, -36}, {60, -23}, {10, -36}}, -23.0, {}},
    {"absolute_gate_drops_near_silence",
     {{10, -72}, {10, -36}, {60, -23}, {10, -36}, {10, -72}},
     -23.0,
     {}},
    {"louder_middle", {{20, -26}, {20.1, -20}, {20, -26}}, -23.0, {}},
    {"range_10", {{20, -20}, {20, -30}}, {}, 10.0},
    {"range_5", {{20, -20}, {20, -15}}, {}, 5.0},
    {"range_20", {{20, -40}, {20, -20}}, {}, 20.0},
    {"range_15", {{20, -50}, {20, -35}, {20, -20}, {20, -35}, {20, -50}}, {}, 15.0},
};

void PrintTo(const Calibration& c, std::ostream* os) {
    *os << c.what;
}

class CalibrationSignals : public ::testing::TestWithParam<Calibration> {};

TEST_P(CalibrationSignals, ReadAsPublished) {
    const Calibration& c = GetParam();
    const std::vector<float> audio = Tone(kRate, 1000.0, c.stretches);
    LoudnessMeter meter(kRate);
    // Tone interleaves left and right, so the frame count is half the sample count.
    meter.Add(audio.data(), audio.size() / 2);
    if (c.lufs) {
        EXPECT_NEAR(meter.Integrated(), *c.lufs, 0.1);
    }
    if (c.range) {
        EXPECT_NEAR(meter.Range(), *c.range, 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Published, CalibrationSignals, ::testing::ValuesIn(kCalibrations));

TEST(LoudnessMeter, FullScaleSineInOneChannelReadsMinus3) {
    // A right scale of 0.0 leaves the right channel silent, so only one channel carries the
    // full-scale sine.
    const std::vector<float> audio = Tone(kRate, 997.0, {{10, 0.0}}, 0.0);
    LoudnessMeter meter(kRate);
    meter.Add(audio.data(), audio.size() / 2);
    EXPECT_NEAR(meter.Integrated(), -3.01, 0.05);
}

TEST(LoudnessMeter, SilenceAndTooLittleAudio) {
    const std::vector<float> silence = Tone(kRate, 1000.0, {{5, -200}});
    LoudnessMeter silent(kRate);
    silent.Add(silence.data(), silence.size() / 2);
    // Exact equality: silence must come back as the kSilenceLufs constant itself, with a range of
    // exactly 0.
    EXPECT_EQ(silent.Integrated(), kSilenceLufs);
    EXPECT_EQ(silent.Range(), 0.0);

    // 300 ms is less than one gating block.
    const std::vector<float> blip = Tone(kRate, 1000.0, {{0.3, -10}});
    LoudnessMeter short_meter(kRate);
    short_meter.Add(blip.data(), blip.size() / 2);
    // 0.3 s is 13230 frames; the meter is expected to count 3 steps from them, yet give no
    // integrated reading.
    EXPECT_EQ(short_meter.steps(), 3u);
    EXPECT_EQ(short_meter.Integrated(), kSilenceLufs);
}

TEST(LoudnessMeter, FedInPiecesReadsTheSame) {
    const std::vector<float> audio = Tone(kRate, 1000.0, {{3, -20}, {3, -30}});
    LoudnessMeter whole(kRate), pieces(kRate);
    whole.Add(audio.data(), audio.size() / 2);
    // Pieces of 777 frames split the steps at uneven points; the readings must match exactly, so
    // no state may depend on where a piece ends.
    for (size_t at = 0; at < audio.size() / 2; at += 777) {
        pieces.Add(audio.data() + 2 * at, std::min<size_t>(777, audio.size() / 2 - at));
    }
    EXPECT_EQ(whole.steps(), pieces.steps());
    EXPECT_DOUBLE_EQ(whole.Integrated(), pieces.Integrated());
}

}  // namespace
}  // namespace vantrel::trackcheck
