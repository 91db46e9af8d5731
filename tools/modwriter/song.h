// The song as the compiler holds it between the text source and the module file: header
// fields, instruments with their sample recipes and rendered samples, and patterns of cells.
// Notes are numbered 1..120 for C-0..B-9; C-5 (61) plays a sample at its C-5 rate.
// Plain values, no threading; the Song owns everything it holds.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/dsp/biquad.h"

namespace vantrel::modwriter {

enum class Format { kXm, kIt };
enum class LoopType { kNone, kForward, kPingPong };
enum class Wave {
    kSine,
    kPulse,
    kSaw,
    kTriangle,
    kNoise,
    kFm,
    kTable,
    kString,  // plucked or struck string
    kKick,
    kSnare,
    kMetal,  // hats and cymbals
    kClap,
    kTom,
};
enum class NoiseColour { kWhite, kPink, kBrown };
using dsp::FilterType;

// One FM operator: a sine at `ratio` times the note, its level shaped by its own envelope.
// A modulator's level is its modulation index (radians), a carrier's its share of the output.
struct Operator {
    double ratio = 1.0, level = 1.0;
    double attack = 0.0, decay = 0.0, sustain = 1.0;  // seconds, seconds, 0..1
    double feedback = 0.0;                            // its own output fed back to its phase
    bool carrier = false;  // sounds itself instead of modulating the next operator
};

// A fault in a song, with the source line it comes from (0 when no line applies).
class SongError : public std::runtime_error {
  public:
    SongError(int line, const std::string& what) : std::runtime_error(what), line_(line) {}
    int line() const { return line_; }

  private:
    int line_;
};

constexpr int kNoteC5 = 61;
constexpr uint8_t kNoteOff = 255;
constexpr uint8_t kNoteCut = 254;
constexpr uint8_t kNoteFade = 253;

// How the synthesiser makes one sample; times in seconds, frequencies in Hz.
struct SampleRecipe {
    int line = 0;  // where the recipe starts, for error messages
    std::string name;
    Wave wave = Wave::kSine;
    double pulse_width = 0.5;
    int pitch = kNoteC5;    // the note the rendered sound stands for
    double rate = 22050.0;  // synthesis rate
    double length = 0.5;
    double attack = 0.002;
    double decay = 0.0;
    double sustain = 1.0;   // level after the decay, 0..1
    double release = -1.0;  // fade at the end of an unlooped sample; < 0: a short default
    FilterType filter = FilterType::kLowPass;
    double filter_hz = 0.0;      // cutoff or centre; 0: no filter
    double filter_end_hz = 0.0;  // reached after filter_time; 0: no sweep
    double filter_time = 0.0;
    double resonance = 0.707;
    double sweep_from = 0.0, sweep_to = 0.0, sweep_time = 0.0;  // pitch sweep; from 0: none
    double fm_ratio = 1.0, fm_index = 0.0, fm_decay = 0.0;
    std::vector<int> table;  // one cycle, -128..127
    double noise_mix = 0.0, noise_decay = 0.0;
    NoiseColour noise_colour = NoiseColour::kWhite;
    // String: seconds to fall 60 dB, loop brightness 0..1, pick point 0..0.5 of the string,
    // and a hammer instead of a pick.
    double ring = 1.0, brightness = 0.5, pick = 0.13;
    bool strike = false;
    std::vector<Operator> operators;  // FM operators; empty: the single `fm` modulator
    int unison_voices = 1;            // detuned copies of the wave, spread over unison_cents
    double unison_cents = 0.0;
    // Drums: the kick's click, the snare's tone and snap, the clap's bursts.
    double click = 0.3;
    double tone_level = 0.5, tone_decay = 0.06, snap = 0.5;
    int bursts = 4;
    double burst_spacing = 0.011;
    // Effects baked into the sample, in this order after the envelope.
    double drive = 0.0;  // 0: clean
    int crush_bits = 0;  // 0: off
    int decimate = 1;    // hold every Nth frame
    double chorus_depth_ms = 0.0, chorus_rate = 0.0, chorus_mix = 0.0;
    double echo_delay = 0.0, echo_feedback = 0.0, echo_mix = 0.0;
    double reverb_size = 0.0, reverb_mix = 0.0;
    double crossfade = -1.0;  // seconds blended at the loop's seam; < 0: by the sound
    uint32_t seed = 0;        // 0: derived from the instrument and sample numbers
    double gain = 1.0;        // peak level after normalising, 0..1
    bool sixteen_bit = false;
    LoopType loop = LoopType::kNone;
    bool explicit_loop = false;
    uint32_t loop_start = 0, loop_end = 0;
    int volume = 64;
    int pan = -1;  // 0..255; -1: centre (XM) / not set (IT)
};

// A sample as it goes into the module. Frames hold -128..127 for 8-bit samples.
struct Sample {
    std::string name;
    bool sixteen_bit = false;
    std::vector<int16_t> frames;
    LoopType loop = LoopType::kNone;
    uint32_t loop_start = 0, loop_end = 0;  // end exclusive
    int volume = 64;
    int pan = -1;
    double c5_rate = 8363.0;  // playback rate at note C-5
};

struct Envelope {
    std::vector<std::array<int, 2>> points;  // tick, value
    int sustain = -1;                        // point index or -1
    int loop_start = -1, loop_end = -1;
    bool enabled() const { return !points.empty(); }
};

enum class VibratoType { kSine, kSquare, kRampDown, kRampUp, kRandom };

struct Instrument {
    int line = 0;
    std::string name;
    std::vector<SampleRecipe> recipes;
    std::vector<Sample> samples;        // filled by the synthesiser (or directly)
    std::array<uint8_t, 120> keymap{};  // per note 1..120 (index note-1): sample index in samples
    Envelope volume_envelope, panning_envelope;
    int fadeout = 0;  // XM units, 0..4095
    VibratoType vibrato_type = VibratoType::kSine;
    int vibrato_sweep = 0, vibrato_depth = 0, vibrato_rate = 0;
    int nna = 0;              // IT: 0 cut, 1 continue, 2 note off, 3 note fade
    int global_volume = 128;  // IT, 0..128
    int pan = -1;             // IT default pan 0..64, -1: none
};

struct Cell {
    uint8_t note = 0;         // 0 none, 1..120, or kNoteOff / kNoteCut / kNoteFade
    uint8_t instrument = 0;   // 0 none
    char volume_command = 0;  // 0 none, else the letter as written (v, p, a, b, ...)
    uint8_t volume_value = 0;
    char effect = 0;  // 0 none, else '0'..'9' or 'A'..'Z' in the XM notation
    uint8_t parameter = 0;
    bool empty() const {
        return note == 0 && instrument == 0 && volume_command == 0 && effect == 0;
    }
};

struct Pattern {
    int line = 0;
    int rows = 64;
    std::vector<Cell> cells;     // rows x channels, row-major
    std::vector<int> row_lines;  // source line of each row (0 for rows not written)
};

struct Song {
    Format format = Format::kXm;
    std::string title;
    int channels = 4;
    bool linear_frequencies = true;
    int speed = 6, tempo = 125;
    int global_volume = 128, mix_volume = 48, separation = 128;  // IT
    std::vector<int> channel_pan;                                // IT, 0..64 per channel
    std::vector<int> orders;
    int restart = 0;
    std::vector<Instrument> instruments;
    std::vector<Pattern> patterns;
};

}  // namespace vantrel::modwriter
