// Rendered waves are clean: in every stretch of a sample, nothing between the harmonics of the
// note's fundamental (where aliases of harmonics above the Nyquist frequency would land) comes
// within 60 dB of the fundamental, for steady notes up to C-7 and for pitch sweeps; and every
// sample is centred, its mean (over its loop when it has one) within 0.001 of full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "tools/modwriter/synth.h"
#include "tools/trackcheck/spectrum.h"

namespace vantrel::modwriter {
namespace {

constexpr double kRate = 44100.0;
constexpr size_t kWindow = 4096;
constexpr double kPi = std::numbers::pi;

struct Case {
    const char* what;
    Wave wave;
    double width;  // pulse width
    int note;      // the rendered pitch; for sweeps the start
    int sweep_to;  // 0: a steady note
    LoopType loop;
};

constexpr int kC3 = 37, kC5 = 61, kC6 = 73, kC7 = 85, kC8 = 97;

const Case kCases[] = {
    {"saw_c3", Wave::kSaw, 0.5, kC3, 0, LoopType::kForward},
    {"saw_c5", Wave::kSaw, 0.5, kC5, 0, LoopType::kForward},
    {"saw_c7", Wave::kSaw, 0.5, kC7, 0, LoopType::kNone},
    {"square_c3", Wave::kPulse, 0.5, kC3, 0, LoopType::kForward},
    {"square_c5", Wave::kPulse, 0.5, kC5, 0, LoopType::kNone},
    {"square_c7", Wave::kPulse, 0.5, kC7, 0, LoopType::kForward},
    {"pulse25_c3", Wave::kPulse, 0.25, kC3, 0, LoopType::kNone},
    {"pulse25_c5", Wave::kPulse, 0.25, kC5, 0, LoopType::kForward},
    {"pulse25_c7", Wave::kPulse, 0.25, kC7, 0, LoopType::kForward},
    {"pulse10_c5", Wave::kPulse, 0.1, kC5, 0, LoopType::kNone},
    {"pulse10_c7", Wave::kPulse, 0.1, kC7, 0, LoopType::kForward},
    {"saw_c8", Wave::kSaw, 0.5, kC8, 0, LoopType::kForward},
    {"pulse25_c8", Wave::kPulse, 0.25, kC8, 0, LoopType::kNone},
    {"triangle_c7", Wave::kTriangle, 0.5, kC7, 0, LoopType::kForward},
    {"table_c7", Wave::kTable, 0.5, kC7, 0, LoopType::kForward},
    {"saw_sweep_down", Wave::kSaw, 0.5, kC7, kC6, LoopType::kNone},
    {"square_sweep_up", Wave::kPulse, 0.5, kC6, kC7, LoopType::kNone},
    {"pulse25_sweep_down", Wave::kPulse, 0.25, kC7, kC5, LoopType::kNone},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

SampleRecipe Recipe(const Case& c, bool sixteen_bit) {
    SampleRecipe r;
    r.wave = c.wave;
    r.pulse_width = c.width;
    r.pitch = c.note;
    r.rate = kRate;
    r.length = c.sweep_to ? 1.0 : 0.5;
    r.sixteen_bit = sixteen_bit;
    r.loop = c.loop;
    r.table = {0, 100, 127, 60, -20, -127, -90, -40};  // an uneven cycle with a jump
    if (c.sweep_to) {
        r.sweep_from = NoteFrequency(c.note);
        r.sweep_to = NoteFrequency(c.sweep_to);
        r.sweep_time = r.length;
    }
    return r;
}

// The fundamental's frequency at frame i of the rendered sample.
double FundamentalAt(const Case& c, const Sample& s, size_t i) {
    if (!c.sweep_to) return kRate * NoteFrequency(kC5) / s.c5_rate;
    const double from = NoteFrequency(c.note), to = NoteFrequency(c.sweep_to);
    return from * std::pow(to / from, std::min(1.0, i / kRate));
}

// Power of the strongest bin that lies off every harmonic, over the fundamental's, in dB, for
// the window of frames starting at `start`.
double InharmonicLevel(const Case& c, const Sample& s, size_t start) {
    std::vector<std::complex<double>> bins(kWindow);
    for (size_t i = 0; i < kWindow; ++i) {
        // 4-term Blackman-Harris: side lobes 92 dB down, so leakage cannot pass as an alias.
        const double a = 2.0 * kPi * static_cast<double>(i) / kWindow;
        const double w =
            0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a);
        bins[i] = w * s.frames[start + i];
    }
    trackcheck::Fft(bins);
    const double bin_hz = kRate / kWindow;
    const double f_a = FundamentalAt(c, s, start), f_b = FundamentalAt(c, s, start + kWindow);
    const double lo = std::min(f_a, f_b), hi = std::max(f_a, f_b);
    constexpr double kGuardBins = 6.0;  // the window's main lobe and a little more
    std::vector<bool> harmonic(kWindow / 2 + 1, false);
    for (int h = 0; h * lo < kRate / 2; ++h) {
        const double first = h * lo / bin_hz - kGuardBins, last = h * hi / bin_hz + kGuardBins;
        for (double b = std::max(0.0, std::ceil(first)); b <= last && b <= kWindow / 2; ++b) {
            harmonic[static_cast<size_t>(b)] = true;
        }
    }
    double fundamental = 0.0, alias = 1e-30;
    const size_t f_first = static_cast<size_t>(lo / bin_hz - kGuardBins);
    const size_t f_last = static_cast<size_t>(hi / bin_hz + kGuardBins);
    for (size_t b = 0; b <= kWindow / 2; ++b) {
        const double p = std::norm(bins[b]);
        if (b >= f_first && b <= f_last) fundamental = std::max(fundamental, p);
        if (!harmonic[b]) alias = std::max(alias, p);
    }
    return 10.0 * std::log10(alias / fundamental);
}

class CleanWaves : public ::testing::TestWithParam<Case> {};

// The mean of what is heard of the sample (its loop, or all of it), of full scale.
double Dc(const Sample& s) {
    const bool looped = s.loop != LoopType::kNone;
    const size_t from = looped ? s.loop_start : 0, to = looped ? s.loop_end : s.frames.size();
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += s.frames[i];
    return sum / static_cast<double>(to - from) / (s.sixteen_bit ? 32768.0 : 128.0);
}

// The alias floor is the oscillator's, measured at 16 bits: 8-bit steps add their own
// quantisation noise about 50 dB down. The mean must hold at both depths.
TEST_P(CleanWaves, HaveNoAliasesAndNoDc) {
    const Case& c = GetParam();
    const Sample s = RenderSample(Recipe(c, true), 1);
    ASSERT_GT(s.frames.size(), 3 * kWindow);
    // Past the attack, and short of the unlooped sample's fade.
    for (size_t start = 1024; start + kWindow + 1024 <= s.frames.size(); start += kWindow) {
        EXPECT_LT(InharmonicLevel(c, s, start), -60.0) << "frames from " << start;
    }
    EXPECT_LE(std::abs(Dc(s)), 0.001) << "16 bits";
    EXPECT_LE(std::abs(Dc(RenderSample(Recipe(c, false), 1))), 0.001) << "8 bits";
}

INSTANTIATE_TEST_SUITE_P(Table, CleanWaves, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace vantrel::modwriter
