// The analyser's measurements on signals whose answers are known: the crest factor of a sine,
// the width of mono, one-sided and out-of-phase sound, a DC offset, the spectral centroid and
// bandwidth of a sine and of white noise, the power above 11 kHz, the dip of a quiet section,
// and the gap, jump and click at a loop seam.
#include "tools/trackcheck/audio_analysis.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/tracks/signals.h"

namespace vantrel::trackcheck {
namespace {

using testing::Stretch;
using testing::Tone;
using testing::WhiteNoise;

constexpr int kRate = 44100;

struct Known {
    const char* what;
    std::function<std::vector<float>()> signal;
    double seam_seconds;  // where the first pass ends
    double AudioStats::*field;
    double expected, tolerance;
};

const Known kKnown[] = {
    {"sine_crest_is_3_dB",
     [] {
         return Tone(kRate, 440, {{5, -6}});
     },
     5, &AudioStats::crest_db, 3.01, 0.01},
    {"sine_peak",
     [] {
         return Tone(kRate, 440, {{5, -6}});
     },
     5, &AudioStats::peak_dbfs, -6.0, 0.01},
    {"mono_has_no_width",
     [] {
         return Tone(kRate, 440, {{5, -6}});
     },
     5, &AudioStats::width, 0.0, 1e-9},
    {"one_side_has_width_1",
     [] {
         return Tone(kRate, 440, {{5, -6}}, 0.0);
     },
     5, &AudioStats::width, 1.0, 1e-9},
    {"half_right_has_width_1_9th",
     [] {
         return Tone(kRate, 440, {{5, -6}}, 0.5);
     },
     5, &AudioStats::width, 1.0 / 9.0, 1e-6},
    {"offset_is_dc",
     [] {
         return Tone(kRate, 440, {{5, -6}}, 1.0, 0.01);
     },
     5, &AudioStats::dc, 0.01, 1e-5},
    {"sine_has_no_dc",
     [] {
         return Tone(kRate, 440, {{5, -6}});
     },
     5, &AudioStats::dc, 0.0, 1e-5},
    {"sine_centroid_is_its_frequency",
     [] {
         return Tone(kRate, 1000, {{5, -6}});
     },
     5, &AudioStats::centroid_hz, 1000.0, 5.0},
    {"sine_bandwidth_is_narrow",
     [] {
         return Tone(kRate, 1000, {{5, -6}});
     },
     5, &AudioStats::bandwidth_hz, 0.0, 30.0},
    // Flat from 0 to 22050 Hz: mean at a quarter of the rate, spread rate / (4 sqrt 3).
    {"noise_centroid_is_a_quarter_of_the_rate", [] { return WhiteNoise(5 * kRate, 0.5); }, 5,
     &AudioStats::centroid_hz, 11025.0, 150.0},
    {"noise_bandwidth", [] { return WhiteNoise(5 * kRate, 0.5); }, 5, &AudioStats::bandwidth_hz,
     6365.0, 150.0},
    {"seamless_loop",
     [] {
         return Tone(kRate, 440, {{15, -10}});
     },
     10, &AudioStats::seam_gap_seconds, 0.0, 1e-9},
    {"silence_on_both_sides_of_the_seam",
     [] {
         return Tone(kRate, 440, {{8, -10}, {1.5, -200}, {0.5, -200}, {5, -10}});
     },
     9.5, &AudioStats::seam_gap_seconds, 2.0, 0.011},
    {"quieter_after_the_seam",
     [] {
         return Tone(kRate, 440, {{10, -10}, {10, -16}});
     },
     10, &AudioStats::seam_jump_lu, -6.0, 0.05},
    {"fade_before_the_seam_is_a_jump_up",
     [] {
         return Tone(kRate, 440, {{7, -10}, {3, -30}, {10, -10}});
     },
     10, &AudioStats::seam_jump_lu, 20.0, 0.05},
    {"noise_has_half_its_power_above_11_kHz", [] { return WhiteNoise(5 * kRate, 0.5); }, 5,
     &AudioStats::air_db, -3.0, 0.1},
    {"a_12_kHz_tone_is_all_air",
     [] {
         return Tone(kRate, 12000, {{5, -6}});
     },
     5, &AudioStats::air_db, 0.0, 0.01},
    {"a_quiet_middle_section_is_a_dip",
     [] {
         return Tone(kRate, 1000, {{30, -10}, {20, -20}, {30, -10}});
     },
     80, &AudioStats::section_dip_lu, 10.0, 0.01},
    // Windows start from 10 s on: a quiet opening of 20 s holds one whole quiet window.
    {"a_long_quiet_opening_is_a_dip",
     [] {
         return Tone(kRate, 1000, {{20, -20}, {60, -10}});
     },
     80, &AudioStats::section_dip_lu, 10.0, 0.01},
    {"a_quiet_first_10_s_is_no_dip",
     [] {
         return Tone(kRate, 1000, {{10, -20}, {70, -10}});
     },
     80, &AudioStats::section_dip_lu, 0.0, 0.01},
    {"a_quiet_last_10_s_is_no_dip",
     [] {
         return Tone(kRate, 1000, {{70, -10}, {10, -20}});
     },
     80, &AudioStats::section_dip_lu, 0.0, 0.01},
    {"loudness_only_counts_the_first_pass",
     [] {
         return Tone(kRate, 1000, {{10, -23}, {10, -3}});
     },
     10, &AudioStats::loudness_lufs, -23.0, 0.1},
};

void PrintTo(const Known& k, std::ostream* os) {
    *os << k.what;
}

class KnownAnswers : public ::testing::TestWithParam<Known> {};

TEST_P(KnownAnswers, AreMeasured) {
    const Known& k = GetParam();
    const std::vector<float> audio = k.signal();
    AudioAnalyser analyser(kRate, static_cast<size_t>(k.seam_seconds * kRate));
    // Fed in uneven pieces, as a renderer hands them over.
    for (size_t at = 0; at < audio.size() / 2; at += 3001) {
        analyser.Add(audio.data() + 2 * at, std::min<size_t>(3001, audio.size() / 2 - at));
    }
    EXPECT_NEAR(analyser.Finish().*k.field, k.expected, k.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Signals, KnownAnswers, ::testing::ValuesIn(kKnown));

// A tone over a quiet hiss, 10 s before the seam and 5 s after; after the seam everything is
// moved by `step` (full scale 1), a jump like a loop that restarts on another sample value.
double SeamClickDb(double step) {
    std::vector<float> audio = Tone(kRate, 440, {{10, -10}});
    const std::vector<float> after = Tone(kRate, 440, {{5, -10}}, 1.0, step);
    audio.insert(audio.end(), after.begin(), after.end());
    const std::vector<float> hiss = WhiteNoise(audio.size() / 2, 0.003);
    for (size_t i = 0; i < audio.size(); ++i) audio[i] += hiss[i];
    AudioAnalyser analyser(kRate, 10 * kRate);
    analyser.Add(audio.data(), audio.size() / 2);
    return analyser.Finish().seam_click_db;
}

TEST(Seam, AStepInTheWaveIsAClickAndAContinuousOneIsNot) {
    EXPECT_LT(SeamClickDb(0.0), 0.0);
    EXPECT_GT(SeamClickDb(0.2), 6.0);
}

}  // namespace
}  // namespace vantrel::trackcheck
