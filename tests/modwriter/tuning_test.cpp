// C-5 is middle C (261.63 Hz) and A-5 is 440 Hz.
// Notes must sound at their written pitch whatever the instrument's render pitch and rate,
// in XM with either frequency table and in IT; and the frequency table itself must reach both
// readers, which is heard in a pitch slide (linear: one semitone; Amiga: a period step).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/modwriter/module_readers.h"
#include "tools/modwriter/song_compiler.h"

namespace vantrel::modwriter {
namespace {

using testing::MeasureFrequency;
using testing::RenderOpenmpt;
using testing::XmpModule;

constexpr int kRate = 44100;

double Cents(double got, double want) {
    return 1200.0 * std::log2(got / want);
}

struct Tone {
    const char* what;
    const char* format;       // "xm" or "it"
    const char* frequencies;  // "linear" or "amiga"
    const char* instrument;   // sample settings
    const char* note;         // note played
    double hz;
};

const Tone kTones[] = {
    {"xm_saw_low_render", "xm", "linear", "wave saw\npitch C-3\nbits 16", "A-3", 110.0},
    {"xm_sine_played_high", "xm", "linear", "wave sine\npitch C-4\nrate 11025", "A-6", 880.0},
    {"xm_amiga_pulse", "xm", "amiga", "wave pulse 0.3\npitch G-4\nrate 16000", "A-5", 440.0},
    {"xm_amiga_fm", "xm", "amiga", "wave fm\nfm 2 1.5\npitch C-5", "C-4", 130.8128},
    {"xm_table", "xm", "linear", "wave table\ntable 0 90 127 90 0 -90 -127 -90\npitch E-5", "E-5",
     329.6276},
    {"xm_saw_full_band", "xm", "linear", "wave saw\npitch C-5\nrate 44100\nbits 16", "A-5", 440.0},
    {"xm_amiga_square_full_band", "xm", "amiga", "wave square\npitch C-6\nrate 44100", "C-6",
     523.2511},
    {"it_pulse_full_band", "it", "linear", "wave pulse 0.25\npitch C-4\nrate 44100", "G-4",
     195.9977},
    {"it_triangle", "it", "linear", "wave triangle\npitch C-6\nrate 44100", "E-6", 659.2551},
    {"it_sine_bass", "it", "linear", "wave sine\npitch C-2\nbits 16", "C-2", 32.70320},
    {"it_amiga_saw", "it", "amiga", "wave saw\npitch A-4", "A-4", 220.0},
};

void PrintTo(const Tone& t, std::ostream* os) {
    *os << t.what;
}

std::string ToneSong(const Tone& t) {
    return std::string("format ") + t.format + "\nchannels 4\nfrequencies " + t.frequencies +
           "\nspeed 31\ntempo 32\norders 0\ninstrument 1\nlength 0.3\nloop forward\n" +
           t.instrument + "\npattern 0 rows 2\n00 | " + t.note + " 01\n";
}

class Tuning : public ::testing::TestWithParam<Tone> {};

TEST_P(Tuning, NoteSoundsAtItsPitchInBothReaders) {
    const Tone& t = GetParam();
    const std::vector<uint8_t> bytes = CompileSong(ToneSong(t)).bytes;
    const std::vector<float> mpt = RenderOpenmpt(bytes, kRate, kRate, testing::Render::kLinear);
    XmpModule xmp(bytes);
    ASSERT_TRUE(xmp.loaded());
    const std::vector<float> xm = xmp.Render(kRate, kRate);
    // The Amiga table is made of whole periods, which leaves a few cents of error.
    const double tolerance = std::string(t.frequencies) == "amiga" ? 8.0 : 1.0;
    EXPECT_NEAR(Cents(MeasureFrequency(mpt, kRate, kRate / 5, kRate), t.hz), 0.0, tolerance)
        << "libopenmpt";
    EXPECT_NEAR(Cents(MeasureFrequency(xm, kRate, kRate / 5, kRate), t.hz), 0.0, tolerance)
        << "libxmp";
}

INSTANTIATE_TEST_SUITE_P(Tones, Tuning, ::testing::ValuesIn(kTones));

// C-5 slid up by 1x10 within the first row: one semitone on the linear table, a step of the
// period on the Amiga table. Both readers must hear the same.
class FrequencyTable : public ::testing::TestWithParam<const char*> {};

TEST_P(FrequencyTable, BothReadersSlideTheSameWay) {
    const std::string format = GetParam();
    double heard[2][2] = {};  // [amiga?][reader]
    for (int amiga = 0; amiga < 2; ++amiga) {
        const std::string text =
            "format " + format + "\nchannels 4\nfrequencies " + (amiga ? "amiga" : "linear") +
            "\nspeed 2\ntempo 125\norders 0\ninstrument 1\nlength 0.2\n"
            "loop forward\nwave sine\npattern 0 rows 64\n00 | C-5 01 ... 110\n";
        const std::vector<uint8_t> bytes = CompileSong(text).bytes;
        const std::vector<float> mpt = RenderOpenmpt(bytes, kRate, kRate, testing::Render::kLinear);
        XmpModule xmp(bytes);
        ASSERT_TRUE(xmp.loaded());
        const std::vector<float> xm = xmp.Render(kRate, kRate);
        heard[amiga][0] = MeasureFrequency(mpt, kRate, kRate / 10, kRate);
        heard[amiga][1] = MeasureFrequency(xm, kRate, kRate / 10, kRate);
    }
    const double c_sharp = 277.1826;
    for (int reader = 0; reader < 2; ++reader) {
        SCOPED_TRACE(reader == 0 ? "libopenmpt" : "libxmp");
        EXPECT_NEAR(Cents(heard[0][reader], c_sharp), 0.0, 1.0);
        EXPECT_GT(std::abs(Cents(heard[1][reader], c_sharp)), 30.0) << heard[1][reader];
    }
    EXPECT_NEAR(Cents(heard[1][0], heard[1][1]), 0.0, 5.0) << "the readers' Amiga slides differ";
}

INSTANTIATE_TEST_SUITE_P(Formats, FrequencyTable, ::testing::Values("xm", "it"));

}  // namespace
}  // namespace vantrel::modwriter
