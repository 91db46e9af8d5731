#include "tools/modwriter/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "tools/modwriter/baked_effects.h"
#include "tools/modwriter/dsp.h"
#include "tools/modwriter/instrument_models.h"
#include "tools/modwriter/oscillator.h"

namespace vantrel::modwriter {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Seconds blended at the seam of a loop that is not made of whole periods.
constexpr double kDefaultCrossfade = 0.05;

// FM: a sine carrier whose phase a sine modulator at fm_ratio times its frequency moves.
double FmOscillator(const SampleRecipe& r, double phase, double t) {
    const double index = r.fm_decay > 0 ? r.fm_index * std::exp(-t / r.fm_decay) : r.fm_index;
    return std::sin(kTwoPi * phase + index * std::sin(kTwoPi * r.fm_ratio * phase));
}

// A pitched sound repeats `cycles` waves in `frames` frames, a whole number so that its loop
// is seamless. The C-5 rate that the period implies is kept on a grid of 1/16 semitone from
// 8363 Hz: XM players read the finetune only to that step, so every reader tunes alike.
struct Cycle {
    uint32_t frames = 1;
    uint32_t cycles = 1;
};

// The C-5 rate on that grid nearest to the one a sound of `pitch` rendered at `rate` implies.
double GridC5Rate(double rate, int pitch) {
    const double ideal = NoteFrequency(kNoteC5) * rate / NoteFrequency(pitch);
    return 8363.0 * std::pow(2.0, std::round(192.0 * std::log2(ideal / 8363.0)) / 192.0);
}

Cycle PickCycle(double rate, int pitch) {
    const double period = GridC5Rate(rate, pitch) / NoteFrequency(kNoteC5);  // frames per wave
    Cycle best;
    double best_error = 1.0;
    for (uint32_t k = 1; k <= 64; ++k) {
        const double frames = std::max(2.0, std::round(k * period));
        const double error = std::abs(frames - k * period) / (k * period);
        if (error < best_error) {
            best_error = error;
            best = {static_cast<uint32_t>(frames), k};
        }
        if (error < 1e-4) break;  // under 0.2 cent
    }
    return best;
}

// Removes the offset that rides on the sound's envelope: x -= c * envelope, with c chosen so
// that the frames [from, to) average zero. Where the envelope is silent nothing moves, so the
// sample still starts and ends at zero.
void RemoveDc(std::vector<double>& x, const std::vector<double>& envelope, size_t from, size_t to) {
    double sum = 0.0, weight = 0.0;
    for (size_t i = from; i < to; ++i) {
        sum += x[i];
        weight += envelope[i];
    }
    if (weight <= 0.0) return;
    const double c = sum / weight;
    for (size_t i = 0; i < x.size(); ++i) x[i] -= c * envelope[i];
}

// Rounds to whole steps so that the frames [from, to) keep their sum, to the nearest step:
// there the frames whose fractions lie nearest the step above go up and the rest go down, so
// rounding cannot add an offset that 8 bits would make audible. Elsewhere plain rounding.
std::vector<int16_t> Quantise(const std::vector<double>& x, size_t from, size_t to, long full) {
    std::vector<long> q(x.size());
    for (size_t i = 0; i < x.size(); ++i) q[i] = std::lround(x[i]);
    double sum = 0.0;
    long rounded_sum = 0;
    std::vector<size_t> order;
    for (size_t i = from; i < to; ++i) {
        sum += x[i];
        q[i] = static_cast<long>(std::floor(x[i]));
        rounded_sum += q[i];
        order.push_back(i);
    }
    const long ups =
        std::clamp(std::lround(sum) - rounded_sum, 0L, static_cast<long>(order.size()));
    std::partial_sort(order.begin(), order.begin() + ups, order.end(), [&](size_t a, size_t b) {
        return x[a] - std::floor(x[a]) > x[b] - std::floor(x[b]);
    });
    for (long k = 0; k < ups; ++k) ++q[order[k]];
    std::vector<int16_t> frames(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        frames[i] = static_cast<int16_t>(std::clamp(q[i], -full - 1, full));
    }
    return frames;
}

// Blends the last `fade` frames of the loop [start, end) into the frames just before its start,
// so that playing on from the loop's end into its start continues the sound as it ran there:
// equal power for noisy sounds, whose two stretches do not correlate, straight for the rest.
void CrossfadeLoop(std::vector<double>& x, size_t start, size_t end, size_t fade, bool noisy) {
    fade = std::min({fade, start, (end - start) / 2});
    for (size_t i = 0; i < fade; ++i) {
        const double w = (static_cast<double>(i) + 1.0) / static_cast<double>(fade);
        const double keep = noisy ? std::cos(0.5 * std::numbers::pi * w) : 1.0 - w;
        const double take = noisy ? std::sin(0.5 * std::numbers::pi * w) : w;
        x[end - fade + i] = keep * x[end - fade + i] + take * x[start - fade + i];
    }
}

// The sound's own level, followed forwards and backwards (so it neither lags nor leads) over
// about 10 ms: the shape an offset riding on the sound takes.
std::vector<double> LevelFollower(const std::vector<double>& x, double rate) {
    const double keep = std::exp(-1.0 / (0.01 * rate));
    std::vector<double> level(x.size());
    double y = 0.0;
    for (size_t i = 0; i < x.size(); ++i) level[i] = y = keep * y + (1.0 - keep) * std::abs(x[i]);
    y = 0.0;
    for (size_t i = x.size(); i-- > 0;)
        level[i] = std::max(level[i], y = keep * y + (1.0 - keep) * std::abs(x[i]));
    return level;
}

// A plain wave (sine, saw, pulse, triangle, table, or the single-modulator FM), steady and
// periodic or swept, with the recipe's noise mixed in.
std::vector<double> PlainWaveSource(const SampleRecipe& r, const Cycle& cycle, bool periodic,
                                    double note_hz, double rate, size_t count, Noise& noise) {
    std::vector<double> out(count);
    // The frequency the wave has in the rendered frames, and the lowest it ever has.
    const double periodic_hz = rate * cycle.cycles / cycle.frames;
    const double lowest_hz = periodic             ? periodic_hz
                             : r.sweep_from > 0.0 ? std::min(r.sweep_from, r.sweep_to)
                                                  : note_hz;
    std::optional<BandLimitedWave> wave;
    if (r.wave != Wave::kFm) wave.emplace(r, lowest_hz, rate);
    // A periodic wave, tabulated once: entry k holds phase k / frames.
    std::vector<double> one_period;
    if (wave && periodic) {
        one_period.resize(cycle.frames);
        for (uint32_t k = 0; k < cycle.frames; ++k) {
            one_period[k] = wave->Value(static_cast<double>(k) / cycle.frames, periodic_hz);
        }
    }
    double phase = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        if (periodic) {
            // Exactly `cycles` waves every `frames` frames, computed without drift.
            const uint64_t step = (static_cast<uint64_t>(i) * cycle.cycles) % cycle.frames;
            out[i] = wave ? one_period[step]
                          : FmOscillator(r, static_cast<double>(step) / cycle.frames, t);
            continue;
        }
        double hz = note_hz;
        if (r.sweep_from > 0.0) {
            hz =
                r.sweep_from * std::pow(r.sweep_to / r.sweep_from, std::min(1.0, t / r.sweep_time));
        }
        out[i] = wave ? wave->Value(phase, hz) : FmOscillator(r, phase, t);
        AdvancePhase(phase, hz / rate);
    }
    if (r.noise_mix > 0.0) {
        for (size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double level = r.noise_decay > 0 ? std::exp(-t / r.noise_decay) : 1.0;
            out[i] += r.noise_mix * level * noise.Next();
        }
    }
    return out;
}

}  // namespace

double NoteFrequency(int note) {
    return 261.6255653005986 * std::pow(2.0, (note - kNoteC5) / 12.0);
}

Sample RenderSample(const SampleRecipe& recipe, uint32_t default_seed) {
    SampleRecipe r = recipe;
    // Hats and claps sound through their own filter unless the composer gives one.
    if (r.filter_hz <= 0.0 && r.wave == Wave::kMetal) {
        r.filter = FilterType::kHighPass;
        r.filter_hz = 7000.0;
    } else if (r.filter_hz <= 0.0 && r.wave == Wave::kClap) {
        r.filter = FilterType::kBandPass;
        r.filter_hz = 1200.0;
        r.resonance = std::max(r.resonance, 1.5);
    }
    const double rate = r.rate;
    const bool classic = r.wave == Wave::kSine || r.wave == Wave::kPulse || r.wave == Wave::kSaw ||
                         r.wave == Wave::kTriangle || r.wave == Wave::kTable || r.wave == Wave::kFm;
    const bool operators = r.wave == Wave::kFm && !r.operators.empty();
    const bool unison = classic && r.wave != Wave::kFm && r.unison_voices > 1;
    const bool periodic =
        classic && !operators && !unison && r.sweep_from <= 0.0 && r.noise_mix <= 0.0;
    // Strings, FM operators and unison keep to their note without being periodic: rendered at
    // the frequency that the grid's C-5 rate plays at their pitch, so every reader tunes them.
    const bool pitched = r.wave == Wave::kString || operators || unison;
    const bool drum = r.wave == Wave::kKick || r.wave == Wave::kSnare || r.wave == Wave::kMetal ||
                      r.wave == Wave::kClap || r.wave == Wave::kTom;
    const bool noisy = r.wave == Wave::kNoise || r.noise_mix > 0.0 || drum;
    const Cycle cycle = periodic ? PickCycle(rate, r.pitch) : Cycle{};
    const double grid_c5 = GridC5Rate(rate, r.pitch);
    const double note_hz =
        pitched ? NoteFrequency(kNoteC5) * rate / grid_c5 : NoteFrequency(r.pitch);
    size_t count = static_cast<size_t>(std::max(1.0, std::round(r.length * rate)));
    if (periodic && r.loop != LoopType::kNone && !r.explicit_loop) {
        const size_t span = static_cast<size_t>(cycle.frames);
        count = std::max(span, (count + span - 1) / span * span);
    }

    Noise noise(r.seed ? r.seed : default_seed);
    std::vector<double> out(count);
    if (r.wave == Wave::kString) {
        out = StringSource(r, note_hz, rate, count, noise);
    } else if (operators) {
        out = FmOperatorSource(r, note_hz, rate, count);
    } else if (unison) {
        out = UnisonSource(r, note_hz, rate, count, noise);
    } else if (r.wave == Wave::kNoise) {
        out = NoiseSource(r.noise_colour, count, noise);
    } else if (drum) {
        out = DrumSource(r, note_hz, rate, count, noise);
    } else {
        out = PlainWaveSource(r, cycle, periodic, note_hz, rate, count, noise);
    }

    ResonantFilter filter(r.filter, rate, r.resonance);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        if (r.filter_hz > 0.0) {
            double hz = r.filter_hz;
            if (r.filter_end_hz > 0.0) {
                hz *= std::pow(r.filter_end_hz / r.filter_hz, std::min(1.0, t / r.filter_time));
            }
            filter.SetCutoff(hz);
            out[i] = filter.Process(out[i]);
        }
        out[i] *= EnvelopeLevel(r.attack, r.decay, r.sustain, t);
    }
    ApplyEffects(r, rate, out);

    Sample s;
    s.name = r.name;
    s.sixteen_bit = r.sixteen_bit;
    s.volume = r.volume;
    s.pan = r.pan;
    s.loop = r.loop;
    if (r.loop == LoopType::kNone) {
        // An unlooped sample fades out so that its end does not click.
        const double release = r.release >= 0 ? r.release : std::min(0.01, r.length / 4);
        const size_t fade = std::min(count, static_cast<size_t>(std::round(release * rate)));
        for (size_t i = 0; i < fade; ++i) {
            out[count - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
        }
    } else if (r.explicit_loop) {
        if (r.loop_end > count) {
            throw SongError(r.line, "the loop ends at frame " + std::to_string(r.loop_end) +
                                        " but the sample has " + std::to_string(count) + " frames");
        }
        s.loop_start = r.loop_start;
        s.loop_end = r.loop_end;
    } else if (periodic) {
        // The last whole periods, at least 32 frames, where the sound has settled.
        const size_t period = static_cast<size_t>(cycle.frames);
        const size_t span = std::min(count, (32 + period - 1) / period * period);
        s.loop_start = static_cast<uint32_t>(count - span);
        s.loop_end = static_cast<uint32_t>(count);
    } else {
        // Other sounds loop over their sustain part, leaving room before it for the crossfade
        // and for coloured noise and filters to reach their steady level.
        const size_t settled = static_cast<size_t>(std::round((r.attack + r.decay) * rate));
        const size_t room =
            std::min(count / 3, static_cast<size_t>(3.0 * kDefaultCrossfade * rate));
        const size_t start = std::max(settled, room);
        s.loop_start = static_cast<uint32_t>(start + 16 < count ? start : count / 2);
        s.loop_end = static_cast<uint32_t>(count);
    }
    if (r.loop != LoopType::kNone) {
        // A loop of whole periods already meets itself; anything else is blended at the seam.
        const double seconds = r.crossfade >= 0.0 ? r.crossfade
                               : periodic         ? 0.0
                                                  : kDefaultCrossfade;
        CrossfadeLoop(out, s.loop_start, s.loop_end, static_cast<size_t>(seconds * rate), noisy);
    }
    // A looped sample is heard as its loop; an unlooped one as a whole.
    const size_t heard_from = r.loop == LoopType::kNone ? 0 : s.loop_start;
    const size_t heard_to = r.loop == LoopType::kNone ? count : s.loop_end;
    RemoveDc(out, LevelFollower(out, rate), heard_from, heard_to);

    double peak = 0.0;
    for (double x : out) peak = std::max(peak, std::abs(x));
    const double full = r.sixteen_bit ? 32767.0 : 127.0;
    const double scale = peak > 0.0 ? r.gain * full / peak : 0.0;
    for (double& x : out) x *= scale;
    s.frames = Quantise(out, heard_from, heard_to, static_cast<long>(full));
    s.c5_rate = periodic  ? NoteFrequency(kNoteC5) * cycle.frames / cycle.cycles
                : pitched ? grid_c5
                          : rate * NoteFrequency(kNoteC5) / NoteFrequency(r.pitch);
    return s;
}

void SynthesiseInstruments(Song& song) {
    for (size_t i = 0; i < song.instruments.size(); ++i) {
        Instrument& ins = song.instruments[i];
        if (ins.recipes.empty()) continue;
        ins.samples.clear();
        for (size_t k = 0; k < ins.recipes.size(); ++k) {
            ins.samples.push_back(
                RenderSample(ins.recipes[k], static_cast<uint32_t>((i + 1) * 1000 + k + 1)));
        }
    }
}

}  // namespace vantrel::modwriter
