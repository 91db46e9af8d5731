// The instrument models as a composer writes them: every example instrument in the song
// format's description compiles, sounds, is centred and compiles to the same bytes every time;
// sounds that loop without whole waves meet themselves at the seam without a step or a change
// of level; and strings sound at their note.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "tools/modwriter/song_compiler.h"
#include "tools/modwriter/song_parser.h"
#include "tools/modwriter/synth.h"
#include "tools/trackcheck/spectrum.h"

namespace vantrel::modwriter {
namespace {

std::string SongAround(const std::string& instrument) {
    return "format xm\nchannels 4\norders 0\n" + instrument + "\npattern 0 rows 4\n00 | C-5 01\n";
}

Sample RenderFirst(const std::string& instrument) {
    Song song = ParseSong(SongAround(instrument));
    SynthesiseInstruments(song);
    return song.instruments.at(0).samples.at(0);
}

double FullScale(const Sample& s) {
    return s.sixteen_bit ? 32768.0 : 128.0;
}

// The mean of what is heard of the sample (its loop, or all of it), of full scale.
double Dc(const Sample& s) {
    const bool looped = s.loop != LoopType::kNone;
    const size_t from = looped ? s.loop_start : 0, to = looped ? s.loop_end : s.frames.size();
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += s.frames[i];
    return sum / static_cast<double>(to - from) / FullScale(s);
}

double Rms(const Sample& s, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s.frames[i]) * s.frames[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Where the player jumps from the loop's last frame back to its first, the step must be one
// the sound makes anyway (within its 99th percentile of steps), and the level just before the
// jump must match the level just after it (within 3 dB, over 30 ms).
void ExpectSeamless(const Sample& s, double rate) {
    ASSERT_NE(s.loop, LoopType::kNone);
    std::vector<double> steps;
    for (size_t i = s.loop_start + 1; i < s.loop_end; ++i) {
        steps.push_back(std::abs(s.frames[i] - s.frames[i - 1]));
    }
    std::sort(steps.begin(), steps.end());
    const double usual = steps[steps.size() * 99 / 100];
    const double seam = std::abs(s.frames[s.loop_start] - s.frames[s.loop_end - 1]);
    EXPECT_LE(seam, std::max(1.0, 1.5 * usual)) << "step at the seam";
    const size_t span = static_cast<size_t>(0.03 * rate);
    const double before = Rms(s, s.loop_end - span, s.loop_end);
    const double after = Rms(s, s.loop_start, s.loop_start + span);
    EXPECT_NEAR(20.0 * std::log10(before / after), 0.0, 3.0) << "level across the seam";
}

// The example instruments of the song format's description, each in its own fenced block.
std::vector<std::string> FormatExamples() {
    std::ifstream in(VANTREL_FORMAT_MD);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> examples;
    size_t at = 0;
    while ((at = text.find("```\ninstrument 1", at)) != std::string::npos) {
        const size_t end = text.find("```", at + 4);
        examples.push_back(text.substr(at + 4, end - at - 4));
        at = end + 3;
    }
    return examples;
}

TEST(FormatExamples, CompileSoundCentredAndAlikeEveryTime) {
    const std::vector<std::string> examples = FormatExamples();
    ASSERT_GE(examples.size(), 9u) << "the examples are in " << VANTREL_FORMAT_MD;
    for (const std::string& example : examples) {
        SCOPED_TRACE(example.substr(0, example.find('\n')));
        const std::vector<uint8_t> bytes = CompileSong(SongAround(example)).bytes;
        EXPECT_EQ(bytes, CompileSong(SongAround(example)).bytes);
        const Sample s = RenderFirst(example);
        const int16_t peak = *std::max_element(s.frames.begin(), s.frames.end(), [](int a, int b) {
            return std::abs(a) < std::abs(b);
        });
        EXPECT_GE(std::abs(peak), FullScale(s) - 2.0) << "a sound at full level";
        EXPECT_LE(std::abs(Dc(s)), 0.001);
    }
}

struct Looped {
    const char* what;
    const char* instrument;
};

const Looped kLooped[] = {
    {"supersaw",
     "instrument 1\nwave saw\npitch C-4\nrate 44100\nlength 0.6\nunison 7 25\n"
     "loop forward\nbits 16"},
    {"string_held",
     "instrument 1\nwave string\npitch E-4\nring 4\nlength 1\nloop forward\n"
     "bits 16"},
    {"fm_pad",
     "instrument 1\nwave fm\npitch C-5\nlength 1\noperator 2.01 1.5 decay 0.8 "
     "sustain 0.4\noperator 1 1\nloop forward\nbits 16"},
    {"pink_noise", "instrument 1\nwave noise pink\nlength 0.5\nloop forward"},
    {"brown_noise", "instrument 1\nwave noise brown\nlength 0.5\nloop forward\nbits 16"},
    {"ride_cymbal",
     "instrument 1\nwave metal\npitch C-4\nfilter highpass 3000\nlength 0.8\n"
     "loop forward\nbits 16"},
    {"swept_triangle",
     "instrument 1\nwave triangle\nsweep 400 200 0.5\nlength 0.8\n"
     "loop forward\nbits 16"},
    {"filtered_noise_loop",
     "instrument 1\nwave noise\nlowpass 500 4000 0.8\nresonance 5\n"
     "length 0.8\nloop forward"},
};

void PrintTo(const Looped& l, std::ostream* os) {
    *os << l.what;
}

class LoopSeams : public ::testing::TestWithParam<Looped> {};

TEST_P(LoopSeams, AreContinuousAndCentred) {
    const std::string text = GetParam().instrument;
    const Sample s = RenderFirst(text);
    const double rate = text.find("rate 44100") != std::string::npos ? 44100.0 : 22050.0;
    ExpectSeamless(s, rate);
    EXPECT_LE(std::abs(Dc(s)), 0.001);
}

INSTANTIATE_TEST_SUITE_P(Sounds, LoopSeams, ::testing::ValuesIn(kLooped));

// The frequency of the strongest partial within half a semitone of `near`, from a Hann-windowed
// spectrum of the first 32768 frames, placed between bins by a parabola through the log levels.
double PartialNear(const Sample& s, double rate, double near) {
    constexpr size_t kSize = 32768;
    std::vector<std::complex<double>> bins(kSize);
    for (size_t i = 0; i < kSize && i < s.frames.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kSize);
        bins[i] = w * s.frames[i];
    }
    trackcheck::Fft(bins);
    const double bin_hz = rate / kSize;
    const size_t lo = static_cast<size_t>(near * 0.97 / bin_hz);
    const size_t hi = static_cast<size_t>(near * 1.03 / bin_hz);
    size_t best = lo;
    for (size_t b = lo; b <= hi; ++b) {
        if (std::abs(bins[b]) > std::abs(bins[best])) best = b;
    }
    const double a = std::log(std::abs(bins[best - 1])), b = std::log(std::abs(bins[best])),
                 c = std::log(std::abs(bins[best + 1]));
    return (static_cast<double>(best) + 0.5 * (a - c) / (a - 2.0 * b + c)) * bin_hz;
}

struct StringNote {
    const char* what;
    const char* note;
    int rate;
    const char* shape;  // further settings
};

const StringNote kStrings[] = {
    {"low_pluck", "A-2", 22050, "brightness 0.5"},
    {"bright_pluck_near_the_middle", "E-4", 44100, "brightness 0.9\npick 0.3"},
    {"dull_strike", "C-6", 44100, "brightness 0.2\nexcite strike"},
    {"high_pluck_short_string", "G-6", 22050, "brightness 0.7"},
    {"struck_bass", "C-3", 44100, "excite strike\nring 3"},
};

void PrintTo(const StringNote& n, std::ostream* os) {
    *os << n.what;
}

class Strings : public ::testing::TestWithParam<StringNote> {};

// Played on its own note, the string sounds within 3 cents of it: the frames' pitch scaled by
// the playback rate the module gives that note.
TEST_P(Strings, SoundAtTheirNote) {
    const StringNote& n = GetParam();
    const Sample s =
        RenderFirst(std::string("instrument 1\nwave string\nlength 2\nbits 16\npitch ") + n.note +
                    "\nrate " + std::to_string(n.rate) + "\n" + n.shape);
    const int note = ParseNoteName(n.note);
    const double want = NoteFrequency(note);
    const double playback = s.c5_rate * std::pow(2.0, (note - kNoteC5) / 12.0);
    const double in_frames = PartialNear(s, n.rate, want * n.rate / playback);
    const double heard = in_frames * playback / n.rate;
    EXPECT_NEAR(1200.0 * std::log2(heard / want), 0.0, 3.0);
}

INSTANTIATE_TEST_SUITE_P(Notes, Strings, ::testing::ValuesIn(kStrings));

}  // namespace
}  // namespace vantrel::modwriter
