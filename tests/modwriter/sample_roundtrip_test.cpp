// Crafted sample signals written into XM (delta coded) and IT (2.14 compressed) modules must
// come back frame for frame from both readers: libxmp hands over its decoded frames, and
// libopenmpt plays the sample at the output rate without interpolation, so its output is the
// frames times one gain, loop included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/modwriter/module_readers.h"
#include "tools/modwriter/it_compress.h"
#include "tools/modwriter/song_compiler.h"

namespace vantrel::modwriter {
namespace {

using testing::HoldNoteSong;
using testing::RenderOpenmpt;
using testing::XmpModule;

constexpr int kRate = 8363;  // C-5 plays every sample here at exactly this rate

uint32_t Step(uint32_t& state) {
    state = state * 1103515245u + 12345u;
    return state >> 8;
}

struct Signal {
    const char* name;
    bool sixteen_bit;
    size_t length;
    LoopType loop;
    std::vector<int16_t> (*make)(size_t length, bool sixteen_bit);
};

int Low(bool sixteen_bit) {
    return sixteen_bit ? -32768 : -128;
}
int High(bool sixteen_bit) {
    return sixteen_bit ? 32767 : 127;
}

std::vector<int16_t> Silence(size_t n, bool) {
    return std::vector<int16_t>(n, 0);
}

std::vector<int16_t> FullSquare(size_t n, bool sixteen) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<int16_t>((i / 37) % 2 ? Low(sixteen) : High(sixteen));
    return s;
}

std::vector<int16_t> WhiteNoise(size_t n, bool sixteen) {
    std::vector<int16_t> s(n);
    uint32_t state = 7;
    const int span = High(sixteen) - Low(sixteen) + 1;
    for (auto& v : s) v = static_cast<int16_t>(Low(sixteen) + static_cast<int>(Step(state) % span));
    return s;
}

// Stretches of noise at every amplitude from one step to full scale: every bit width and
// every change between widths turns up.
std::vector<int16_t> Bursts(size_t n, bool sixteen) {
    std::vector<int16_t> s(n);
    uint32_t state = 99;
    const int bits = sixteen ? 16 : 8;
    int level = 0, amplitude = 1;
    for (size_t i = 0; i < n; ++i) {
        if (i % 29 == 0) amplitude = 1 << (Step(state) % bits);
        level += static_cast<int>(Step(state) % (2 * amplitude + 1)) - amplitude;
        level = std::clamp(level, Low(sixteen), High(sixteen));
        s[i] = static_cast<int16_t>(level);
    }
    return s;
}

// The extremes next to each other: deltas of the whole range that wrap in the coder.
std::vector<int16_t> Extremes(size_t n, bool sixteen) {
    const int pattern[] = {Low(sixteen), High(sixteen), 0,  -1,           1, Low(sixteen),
                           Low(sixteen), High(sixteen), -1, High(sixteen)};
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(pattern[i % 10]);
    return s;
}

std::vector<int16_t> SlowSine(size_t n, bool sixteen) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<int16_t>(std::lround(High(sixteen) * 0.9 * std::sin(i * 0.01)));
    return s;
}

const Signal kSignals[] = {
    {"silence8", false, 1000, LoopType::kNone, Silence},
    {"square8_three_blocks", false, 70000, LoopType::kForward, FullSquare},
    {"noise8", false, 40000, LoopType::kNone, WhiteNoise},
    {"bursts8", false, 32768 + 5, LoopType::kForward, Bursts},
    {"three_frames8", false, 3, LoopType::kNone, Extremes},
    {"silence16", true, 20000, LoopType::kNone, Silence},
    {"square16", true, 16384 * 2, LoopType::kNone, FullSquare},
    {"extremes16_odd_length", true, 16384 * 2 + 123, LoopType::kForward, Extremes},
    {"noise16", true, 20000, LoopType::kNone, WhiteNoise},
    {"bursts16", true, 16384 + 1, LoopType::kNone, Bursts},
    {"sine16", true, 30000, LoopType::kForward, SlowSine},
    {"extremes8", false, 777, LoopType::kForward, Extremes},
};

Sample MakeSample(const Signal& signal) {
    Sample s;
    s.sixteen_bit = signal.sixteen_bit;
    s.frames = signal.make(signal.length, signal.sixteen_bit);
    s.loop = signal.loop;
    if (s.loop != LoopType::kNone) {
        s.loop_start = static_cast<uint32_t>(signal.length / 3);
        s.loop_end = static_cast<uint32_t>(signal.length - signal.length / 5);
    }
    s.c5_rate = kRate;
    return s;
}

// What a player plays from the sample's start: the loop repeats; no loop ends in silence.
std::vector<double> Expected(const Sample& s, size_t frames) {
    std::vector<double> out(frames, 0.0);
    const double full = s.sixteen_bit ? 32768.0 : 128.0;
    for (size_t i = 0; i < frames; ++i) {
        size_t k = i;
        if (s.loop == LoopType::kForward && k >= s.loop_end) {
            k = s.loop_start + (k - s.loop_start) % (s.loop_end - s.loop_start);
        }
        if (k < s.frames.size()) out[i] = s.frames[k] / full;
    }
    return out;
}

class SampleRoundTrip : public ::testing::TestWithParam<std::tuple<Signal, Format>> {};

TEST_P(SampleRoundTrip, BothReadersGiveBackTheFrames) {
    const auto& [signal, format] = GetParam();
    const Sample sample = MakeSample(signal);
    const std::vector<uint8_t> bytes = WriteModule(HoldNoteSong(format, {sample}, kNoteC5, 64));

    XmpModule xmp(bytes);
    ASSERT_TRUE(xmp.loaded());
    ASSERT_EQ(xmp.mod().smp, 1);
    const xmp_sample& xs = xmp.mod().xxs[0];
    EXPECT_EQ((xs.flg & XMP_SAMPLE_16BIT) != 0, signal.sixteen_bit);
    ASSERT_EQ(xs.len, static_cast<int>(signal.length));
    ASSERT_NE(xs.data, nullptr);
    EXPECT_EQ((xs.flg & XMP_SAMPLE_LOOP) != 0, signal.loop != LoopType::kNone);
    if (signal.loop != LoopType::kNone) {
        EXPECT_EQ(xs.lps, static_cast<int>(sample.loop_start));
        EXPECT_EQ(xs.lpe, static_cast<int>(sample.loop_end));
    }
    // libxmp copies the loop's first frames over those after its end (for its interpolator).
    const size_t decoded = signal.loop != LoopType::kNone ? sample.loop_end : signal.length;
    size_t differing = 0;
    for (size_t i = 0; i < decoded; ++i) {
        const int got = signal.sixteen_bit ? reinterpret_cast<const int16_t*>(xs.data)[i]
                                           : reinterpret_cast<const int8_t*>(xs.data)[i];
        if (got != sample.frames[i]) ++differing;
    }
    EXPECT_EQ(differing, 0u) << "frames that libxmp decoded differently";

    // A loop shows when playing goes on past the end; without a loop, libopenmpt lets the
    // last level die away after the end instead of dropping to zero, so stop there.
    const size_t frames =
        signal.loop != LoopType::kNone ? signal.length + signal.length / 2 + 100 : signal.length;
    const std::vector<float> heard = RenderOpenmpt(bytes, kRate, frames, testing::Render::kExact);
    ASSERT_EQ(heard.size(), frames);
    const std::vector<double> want = Expected(sample, frames);
    double dot = 0, norm = 0;
    for (size_t i = 0; i < frames; ++i) {
        dot += heard[i] * want[i];
        norm += want[i] * want[i];
    }
    const double gain = norm > 0 ? dot / norm : 0.0;
    if (norm > 0) {
        EXPECT_GT(gain, 0.05);
    }
    double worst = 0;
    size_t worst_at = 0;
    for (size_t i = 0; i < frames; ++i) {
        const double error = std::abs(heard[i] - gain * want[i]);
        if (error > worst) {
            worst = error;
            worst_at = i;
        }
    }
    EXPECT_LT(worst, 2e-4) << "libopenmpt plays something else at frame " << worst_at;
}

std::string Name(const ::testing::TestParamInfo<SampleRoundTrip::ParamType>& info) {
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) == Format::kXm ? "_xm" : "_it");
}

INSTANTIATE_TEST_SUITE_P(Signals, SampleRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(kSignals),
                                            ::testing::Values(Format::kXm, Format::kIt)),
                         Name);

TEST(It214Coder, SilenceTakesTheNarrowestWidth) {
    // One bit a frame plus one change of width: a coder stuck at the full width would need
    // nine times as much.
    const std::vector<uint8_t> packed = CompressIt214(std::vector<int16_t>(32768, 0), false);
    EXPECT_LE(packed.size(), 2 + 32768 / 8 + 4);
    const std::vector<uint8_t> packed16 = CompressIt214(std::vector<int16_t>(16384, 0), true);
    EXPECT_LE(packed16.size(), 2 + 16384 / 8 + 4);
}

}  // namespace
}  // namespace vantrel::modwriter
