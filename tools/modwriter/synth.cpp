#include "tools/modwriter/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "tools/modwriter/oscillator.h"

namespace vantrel::modwriter {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Linear congruential generator: the same noise on every machine.
class Noise {
  public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    double Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int32_t>(state_) / 2147483648.0;
    }

  private:
    uint32_t state_;
};

// Two-pole low-pass (the common biquad form), coefficients recomputed when the cutoff moves.
class LowPass {
  public:
    LowPass(double rate, double q) : rate_(rate), q_(q) {}
    void SetCutoff(double hz) {
        hz = std::clamp(hz, 10.0, 0.45 * rate_);
        if (hz == cutoff_) return;
        cutoff_ = hz;
        const double w = kTwoPi * hz / rate_;
        const double alpha = std::sin(w) / (2.0 * q_);
        const double cw = std::cos(w);
        const double a0 = 1.0 + alpha;
        b0_ = (1.0 - cw) / 2.0 / a0;
        b1_ = (1.0 - cw) / a0;
        b2_ = b0_;
        a1_ = -2.0 * cw / a0;
        a2_ = (1.0 - alpha) / a0;
    }
    double Process(double x) {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

  private:
    double rate_, q_, cutoff_ = -1.0;
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// FM: a sine carrier whose phase a sine modulator at fm_ratio times its frequency moves.
double FmOscillator(const SampleRecipe& r, double phase, double t) {
    const double index = r.fm_decay > 0 ? r.fm_index * std::exp(-t / r.fm_decay) : r.fm_index;
    return std::sin(kTwoPi * phase + index * std::sin(kTwoPi * r.fm_ratio * phase));
}

double Amplitude(const SampleRecipe& r, double t) {
    if (t < r.attack) return t / r.attack;
    t -= r.attack;
    if (r.decay <= 0.0) return r.sustain;
    if (t >= r.decay) return r.sustain;
    // Exponential fall that lands on the sustain level at the end of the decay.
    const double k = std::exp(-4.6 * t / r.decay) - std::exp(-4.6);
    return r.sustain + (1.0 - r.sustain) * k / (1.0 - std::exp(-4.6));
}

// A pitched sound repeats `cycles` waves in `frames` frames, a whole number so that its loop
// is seamless. The C-5 rate that the period implies is kept on a grid of 1/16 semitone from
// 8363 Hz: XM players read the finetune only to that step, so every reader tunes alike.
struct Cycle {
    uint32_t frames = 1;
    uint32_t cycles = 1;
};

Cycle PickCycle(double rate, int pitch) {
    const double c5 = NoteFrequency(kNoteC5);
    const double ideal = c5 * rate / NoteFrequency(pitch);
    const double grid =
        8363.0 * std::pow(2.0, std::round(192.0 * std::log2(ideal / 8363.0)) / 192.0);
    const double period = grid / c5;  // frames per wave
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

}  // namespace

double NoteFrequency(int note) {
    return 261.6255653005986 * std::pow(2.0, (note - kNoteC5) / 12.0);
}

Sample RenderSample(const SampleRecipe& r, uint32_t default_seed) {
    const double rate = r.rate;
    const bool periodic = r.wave != Wave::kNoise && r.sweep_from <= 0.0 && r.noise_mix <= 0.0;
    const Cycle cycle = periodic ? PickCycle(rate, r.pitch) : Cycle{};
    size_t count = static_cast<size_t>(std::max(1.0, std::round(r.length * rate)));
    if (periodic && r.loop != LoopType::kNone && !r.explicit_loop) {
        const size_t span = static_cast<size_t>(cycle.frames);
        count = std::max(span, (count + span - 1) / span * span);
    }

    // The frequency the wave has in the rendered frames, and the lowest it ever has.
    const double periodic_hz = rate * cycle.cycles / cycle.frames;
    const double lowest_hz = periodic             ? periodic_hz
                             : r.sweep_from > 0.0 ? std::min(r.sweep_from, r.sweep_to)
                                                  : NoteFrequency(r.pitch);
    std::optional<BandLimitedWave> wave;
    if (r.wave != Wave::kNoise && r.wave != Wave::kFm) wave.emplace(r, lowest_hz, rate);
    // A periodic wave, tabulated once: entry k holds phase k / frames.
    std::vector<double> one_period;
    if (wave && periodic) {
        one_period.resize(cycle.frames);
        for (uint32_t k = 0; k < cycle.frames; ++k) {
            one_period[k] = wave->Value(static_cast<double>(k) / cycle.frames, periodic_hz);
        }
    }

    Noise noise(r.seed ? r.seed : default_seed);
    LowPass filter(rate, r.resonance);
    std::vector<double> out(count), envelope(count);
    double phase = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        double x;
        if (r.wave == Wave::kNoise) {
            x = noise.Next();
        } else if (periodic) {
            // Exactly `cycles` waves every `frames` frames, computed without drift.
            const uint64_t step = (static_cast<uint64_t>(i) * cycle.cycles) % cycle.frames;
            x = wave ? one_period[step]
                     : FmOscillator(r, static_cast<double>(step) / cycle.frames, t);
        } else {
            double hz = NoteFrequency(r.pitch);
            if (r.sweep_from > 0.0) {
                const double k = std::min(1.0, t / r.sweep_time);
                hz = r.sweep_from * std::pow(r.sweep_to / r.sweep_from, k);
            }
            x = wave ? wave->Value(phase, hz) : FmOscillator(r, phase, t);
            phase += hz / rate;
            phase -= std::floor(phase);
        }
        if (r.noise_mix > 0.0 && r.wave != Wave::kNoise) {
            const double level = r.noise_decay > 0 ? std::exp(-t / r.noise_decay) : 1.0;
            x += r.noise_mix * level * noise.Next();
        }
        if (r.lowpass > 0.0) {
            double hz = r.lowpass;
            if (r.lowpass_end > 0.0) {
                hz *= std::pow(r.lowpass_end / r.lowpass, std::min(1.0, t / r.lowpass_time));
            }
            filter.SetCutoff(hz);
            x = filter.Process(x);
        }
        envelope[i] = Amplitude(r, t);
        out[i] = x * envelope[i];
    }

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
            const double gain = static_cast<double>(i) / static_cast<double>(fade);
            out[count - 1 - i] *= gain;
            envelope[count - 1 - i] *= gain;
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
        // Noise and swept sounds loop over their sustain part.
        const size_t settled = static_cast<size_t>(std::round((r.attack + r.decay) * rate));
        s.loop_start = static_cast<uint32_t>(settled + 16 < count ? settled : count / 2);
        s.loop_end = static_cast<uint32_t>(count);
    }
    // A looped sample is heard as its loop; an unlooped one as a whole.
    const size_t heard_from = r.loop == LoopType::kNone ? 0 : s.loop_start;
    const size_t heard_to = r.loop == LoopType::kNone ? count : s.loop_end;
    RemoveDc(out, envelope, heard_from, heard_to);

    double peak = 0.0;
    for (double x : out) peak = std::max(peak, std::abs(x));
    const double full = r.sixteen_bit ? 32767.0 : 127.0;
    const double scale = peak > 0.0 ? r.gain * full / peak : 0.0;
    for (double& x : out) x *= scale;
    s.frames = Quantise(out, heard_from, heard_to, static_cast<long>(full));
    s.c5_rate = periodic ? NoteFrequency(kNoteC5) * cycle.frames / cycle.cycles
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
