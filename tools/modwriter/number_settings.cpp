/*
 * Lists every keyword setting that takes numbers, one entry per number, binding each to an int or
 * double field of the song, instrument or sample recipe, with its inclusive range, unit and
 * formats. A keyword with several numbers, such as sweep (start frequency, end frequency, time),
 * has consecutive entries in the order the numbers are written. The fm and noise decays are
 * flagged optional as those settings' last numbers. channels has one entry per format because XM
 * allows 4..32 and IT 1..64.
 */
#include "tools/modwriter/number_settings.h"

namespace vantrel::modwriter {
namespace {

using S = SampleRecipe;
using F = Formats;

// In the order the format's description lists them: the song, the instrument, the sample, the
// instrument models, the baked effects.
const NumberSetting kNumberSettings[] = {
    {"channels", &Song::channels, 4, 32, "", F::kXm, "channels"},
    {"channels", &Song::channels, 1, 64, "", F::kIt, "channels"},
    {"speed", &Song::speed, 1, 31, "", F::kBoth, "speed"},
    {"tempo", &Song::tempo, 32, 255, "BPM", F::kBoth, "tempo"},
    {"restart", &Song::restart, 0, 255, "", F::kBoth, "restart position"},
    {"global-volume", &Song::global_volume, 0, 128, "", F::kIt, "global-volume"},
    {"mix-volume", &Song::mix_volume, 0, 128, "", F::kIt, "mix-volume"},
    {"separation", &Song::separation, 0, 128, "", F::kIt, "separation"},

    {"fadeout", &Instrument::fadeout, 0, 4095, "", F::kBoth, "fadeout"},
    {"instrument-volume", &Instrument::global_volume, 0, 128, "", F::kIt, "instrument volume"},
    {"instrument-pan", &Instrument::pan, 0, 64, "", F::kIt, "instrument pan"},

    {"width", &S::pulse_width, 0.01, 0.99, "", F::kBoth, "pulse width"},
    {"rate", &S::rate, 2000, 44100, "Hz", F::kBoth, "rate"},
    {"length", &S::length, 0.001, 10, "s", F::kBoth, "length"},
    {"attack", &S::attack, 0, 10, "s", F::kBoth, "attack"},
    {"decay", &S::decay, 0, 10, "s", F::kBoth, "decay"},
    {"sustain", &S::sustain, 0, 1, "", F::kBoth, "sustain"},
    {"release", &S::release, 0, 10, "s", F::kBoth, "release"},
    {"resonance", &S::resonance, 0.5, 20, "", F::kBoth, "resonance"},
    {"sweep", &S::sweep_from, 1, 20000, "Hz", F::kBoth, "start frequency"},
    {"sweep", &S::sweep_to, 1, 20000, "Hz", F::kBoth, "end frequency"},
    {"sweep", &S::sweep_time, 0.001, 10, "s", F::kBoth, "sweep time"},
    {"fm", &S::fm_ratio, 0.125, 16, "", F::kBoth, "modulator ratio"},
    {"fm", &S::fm_index, 0, 32, "", F::kBoth, "modulation index"},
    {"fm", &S::fm_decay, 0, 10, "s", F::kBoth, "index decay", true},
    {"noise", &S::noise_mix, 0, 1, "", F::kBoth, "noise level"},
    {"noise", &S::noise_decay, 0, 10, "s", F::kBoth, "noise decay", true},
    {"seed", &S::seed, 1, 2147483647, "", F::kBoth, "seed"},
    {"gain", &S::gain, 0, 1, "", F::kBoth, "gain"},
    {"volume", &S::volume, 0, 64, "", F::kBoth, "volume"},
    {"pan", &S::pan, 0, 255, "", F::kBoth, "pan"},

    {"ring", &S::ring, 0.01, 30, "s", F::kBoth, "ring time"},
    {"brightness", &S::brightness, 0, 1, "", F::kBoth, "brightness"},
    {"pick", &S::pick, 0, 0.5, "", F::kBoth, "pick position"},
    {"unison", &S::unison_voices, 1, 16, "", F::kBoth, "unison voices"},
    {"unison", &S::unison_cents, 0, 100, "cents", F::kBoth, "unison spread"},
    {"click", &S::click, 0, 1, "", F::kBoth, "click level"},
    {"tone", &S::tone_level, 0, 1, "", F::kBoth, "tone level"},
    {"tone", &S::tone_decay, 0.001, 10, "s", F::kBoth, "tone decay"},
    {"snap", &S::snap, 0, 1, "", F::kBoth, "snap level"},
    {"bursts", &S::bursts, 1, 8, "", F::kBoth, "bursts"},
    {"bursts", &S::burst_spacing, 0.002, 0.05, "s", F::kBoth, "burst spacing"},

    {"drive", &S::drive, 0.1, 50, "", F::kBoth, "drive"},
    {"crush", &S::crush_bits, 1, 16, "bits", F::kBoth, "crush depth"},
    {"decimate", &S::decimate, 1, 64, "", F::kBoth, "decimation"},
    {"chorus", &S::chorus_depth_ms, 0, 10, "ms", F::kBoth, "chorus depth"},
    {"chorus", &S::chorus_rate, 0.01, 20, "Hz", F::kBoth, "chorus rate"},
    {"chorus", &S::chorus_mix, 0, 1, "", F::kBoth, "chorus mix"},
    {"echo", &S::echo_delay, 0.005, 2, "s", F::kBoth, "echo delay"},
    {"echo", &S::echo_feedback, 0, 0.95, "", F::kBoth, "echo feedback"},
    {"echo", &S::echo_mix, 0, 1, "", F::kBoth, "echo mix"},
    {"reverb", &S::reverb_size, 0, 1, "", F::kBoth, "reverb size"},
    {"reverb", &S::reverb_mix, 0, 1, "", F::kBoth, "reverb mix"},
    {"crossfade", &S::crossfade, 0, 2, "s", F::kBoth, "crossfade"},
};

}  // namespace

// Returns a view of the whole static table in declaration order, so consecutive entries of a
// keyword stay adjacent and the view is valid for the life of the program.
std::span<const NumberSetting> NumberSettings() {
    return kNumberSettings;
}

}  // namespace vantrel::modwriter
