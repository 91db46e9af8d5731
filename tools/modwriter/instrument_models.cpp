#include "tools/modwriter/instrument_models.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <iterator>
#include <numbers>

#include "tools/modwriter/oscillator.h"

namespace vantrel::modwriter {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * kPi;

// Phase delay in frames, at angular frequency w, of the string's loop low-pass
// (1 - s) + s z^-1 and of the all-pass (c + z^-1) / (1 + c z^-1).
double LowPassDelay(double s, double w) {
    return -std::arg(std::complex<double>(1.0 - s) + s * std::polar(1.0, -w)) / w;
}
double AllPassDelay(double c, double w) {
    const std::complex<double> z = std::polar(1.0, -w);
    return -std::arg((c + z) / (1.0 + c * z)) / w;
}

// The all-pass coefficient whose phase delay at w is `delay` (0.1..1.1 frames), by bisection:
// the delay falls as the coefficient rises.
double AllPassFor(double delay, double w) {
    double lo = -0.999, hi = 0.999;
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        (AllPassDelay(mid, w) > delay ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// A single cycle of a band-limited wave, to be read with linear interpolation: at 4096 points
// the interpolation's error stays some 90 dB under the wave.
constexpr size_t kCycleTable = 4096;

std::vector<double> CycleTable(const SampleRecipe& r, double hz, double rate) {
    const BandLimitedWave wave(r, hz, rate);
    std::vector<double> table(kCycleTable + 1);
    for (size_t i = 0; i <= kCycleTable; ++i) {
        table[i] = wave.Value(static_cast<double>(i) / kCycleTable, hz);
    }
    return table;
}

double ReadCycle(const std::vector<double>& table, double phase) {
    const double pos = phase * kCycleTable;
    const size_t i = static_cast<size_t>(pos);
    const double f = pos - static_cast<double>(i);
    return table[i] * (1.0 - f) + table[i + 1] * f;
}

// Windowed-sinc low-pass for coming down from `factor` times the rate: passes to 0.45 of the
// lower rate, and the Blackman window puts its stop band some 75 dB down.
std::vector<double> Decimate(const std::vector<double>& high, size_t factor, size_t count) {
    const int half = 16 * static_cast<int>(factor);
    std::vector<double> taps(2 * half + 1);
    double sum = 0.0;
    for (int k = -half; k <= half; ++k) {
        const double x = 0.9 * k / static_cast<double>(factor);
        const double sinc = k == 0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
        const double a = kPi * (k + half) / half;
        const double window = 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2 * a);
        taps[k + half] = sinc * window;
        sum += taps[k + half];
    }
    std::vector<double> out(count);
    for (size_t i = 0; i < count; ++i) {
        const long centre = static_cast<long>(i * factor);
        double y = 0.0;
        for (int k = -half; k <= half; ++k) {
            const long j = centre - k;
            if (j >= 0 && j < static_cast<long>(high.size())) y += taps[k + half] * high[j];
        }
        out[i] = y / sum;
    }
    return out;
}

double Seconds(size_t frame, double rate) {
    return static_cast<double>(frame) / rate;
}

// A sine that falls in pitch from `from` to `to` Hz along an exponential glide of `glide`
// seconds, then holds; and a drumstick's or beater's click of level `click` over it: bright
// noise (differenced white noise) that dies within a few milliseconds.
std::vector<double> FallingSine(double from, double to, double glide, double click, double rate,
                                size_t count, Noise& noise) {
    constexpr double kClickSeconds = 0.01;
    constexpr double kClickFall = 0.0015;  // time constant of the click's level
    std::vector<double> out(count, 0.0);
    double phase = 0.0;
    for (size_t n = 0; n < count; ++n) {
        const double f = from * std::pow(to / from, std::min(1.0, Seconds(n, rate) / glide));
        out[n] = std::sin(kTwoPi * phase);
        AdvancePhase(phase, f / rate);
    }
    double previous = 0.0;
    for (size_t n = 0; n < count && Seconds(n, rate) < kClickSeconds; ++n) {
        const double white = noise.Next();
        out[n] += click * (white - previous) * std::exp(-Seconds(n, rate) / kClickFall);
        previous = white;
    }
    return out;
}

// The kick: its `sweep`, or the classic fall from 160 to 50 Hz, with the beater's full click.
std::vector<double> KickSource(const SampleRecipe& r, double rate, size_t count, Noise& noise) {
    constexpr double kFromHz = 160.0, kToHz = 50.0, kGlideSeconds = 0.05;
    if (r.sweep_from > 0) {
        return FallingSine(r.sweep_from, r.sweep_to, r.sweep_time, r.click, rate, count, noise);
    }
    return FallingSine(kFromHz, kToHz, kGlideSeconds, r.click, rate, count, noise);
}

// The tom: its `sweep`, or a short way down onto its note, with a stick's softer click.
std::vector<double> TomSource(const SampleRecipe& r, double hz, double rate, size_t count,
                              Noise& noise) {
    constexpr double kStartRatio = 1.6;  // of the note: the head's pitch when first struck
    constexpr double kGlideSeconds = 0.08;
    constexpr double kClickShare = 0.5;  // of the kick's click at the same setting
    const double click = kClickShare * r.click;
    if (r.sweep_from > 0) {
        return FallingSine(r.sweep_from, r.sweep_to, r.sweep_time, click, rate, count, noise);
    }
    return FallingSine(kStartRatio * hz, hz, kGlideSeconds, click, rate, count, noise);
}

// The snare: a drum-head tone of two modes, band-passed noise for the wires, and a snap of
// high-passed noise at the hit.
std::vector<double> SnareSource(const SampleRecipe& r, double hz, double rate, size_t count,
                                Noise& noise) {
    constexpr double kWiresLevel = 0.8, kWiresFall = 0.15;  // when `noise` gives none
    constexpr double kWiresHz = 3500.0, kSnapHz = 6000.0;
    constexpr double kHighestCutoff = 0.4;  // of the rate: under the Nyquist frequency at low rates
    constexpr double kFilterQ = 0.7;
    constexpr double kWiresGain = 2.0;  // makes up what the band-pass takes from white noise
    constexpr double kSnapFall = 0.004;
    // The head's second mode, above its fundamental, and its level beside it.
    constexpr double kModeRatio = 1.6, kModeLevel = 0.6;
    const double noise_level = r.noise_mix > 0 ? r.noise_mix : kWiresLevel;
    const double noise_decay = r.noise_decay > 0 ? r.noise_decay : kWiresFall;
    ResonantFilter wires(FilterType::kBandPass, rate, kFilterQ);
    wires.SetCutoff(std::min(kWiresHz, kHighestCutoff * rate));
    ResonantFilter snap(FilterType::kHighPass, rate, kFilterQ);
    snap.SetCutoff(std::min(kSnapHz, kHighestCutoff * rate));
    std::vector<double> out(count, 0.0);
    for (size_t n = 0; n < count; ++n) {
        const double t = Seconds(n, rate);
        const double tone =
            std::sin(kTwoPi * hz * t) + kModeLevel * std::sin(kTwoPi * kModeRatio * hz * t);
        const double white = noise.Next();
        out[n] = r.tone_level * tone * std::exp(-t / r.tone_decay) +
                 noise_level * wires.Process(white) * kWiresGain * std::exp(-t / noise_decay) +
                 r.snap * snap.Process(white) * std::exp(-t / kSnapFall);
    }
    return out;
}

// The six square partials of a metallic hat or cymbal, as multiples of the base frequency:
// no two in a simple ratio, so the sum has no pitch.
constexpr double kMetalRatios[] = {1.0, 1.4827, 1.8003, 2.5460, 2.6303, 3.8967};

// Hats and cymbals: the partials at equal level, each from a random phase; a partial that
// would lie near the Nyquist frequency is left out rather than folded back.
std::vector<double> MetalSource(double hz, double rate, size_t count, Noise& noise) {
    constexpr double kHighestPartial = 0.45;  // of the rate
    constexpr double kPartials = static_cast<double>(std::size(kMetalRatios));
    SampleRecipe square;
    square.wave = Wave::kPulse;
    std::vector<double> out(count, 0.0);
    for (double ratio : kMetalRatios) {
        const double f = hz * ratio;
        if (f >= kHighestPartial * rate) continue;
        const std::vector<double> table = CycleTable(square, f, rate);
        double phase = 0.5 + 0.5 * noise.Next();
        for (size_t n = 0; n < count; ++n) {
            out[n] += ReadCycle(table, phase) / kPartials;
            AdvancePhase(phase, f / rate);
        }
    }
    return out;
}

// The clap: hands that do not meet at once, `bursts` short bursts of noise `burst_spacing`
// apart, the last of them ringing on as the room's tail.
std::vector<double> ClapSource(const SampleRecipe& r, double rate, size_t count, Noise& noise) {
    constexpr double kBurstFalls = 3.0;  // time constants of a burst's fall in one spacing
    constexpr double kTailFall = 0.08;
    const int bursts = std::max(1, r.bursts);
    std::vector<double> out(count, 0.0);
    for (size_t n = 0; n < count; ++n) {
        const double t = Seconds(n, rate);
        const int burst = std::min(bursts - 1, static_cast<int>(t / r.burst_spacing));
        const double since = t - burst * r.burst_spacing;
        const double level = burst < bursts - 1 ? std::exp(-since / (r.burst_spacing / kBurstFalls))
                                                : std::exp(-since / kTailFall);
        out[n] = noise.Next() * level;
    }
    return out;
}

}  // namespace

double EnvelopeLevel(double attack, double decay, double sustain, double t) {
    if (t < attack) return t / attack;
    t -= attack;
    if (decay <= 0.0 || t >= decay) return sustain;
    // The fall is e^-(kDecayFall t / decay), shifted and scaled to go from 1 to 0 over the
    // decay; e^-4.6 is 0.01, so the bare exponential would stand 40 dB down at its end.
    constexpr double kDecayFall = 4.6;
    const double k = std::exp(-kDecayFall * t / decay) - std::exp(-kDecayFall);
    return sustain + (1.0 - sustain) * k / (1.0 - std::exp(-kDecayFall));
}

std::vector<double> StringSource(const SampleRecipe& r, double hz, double rate, size_t count,
                                 Noise& noise) {
    const double period = rate / hz;
    const double w = kTwoPi * hz / rate;
    const double s = 0.5 * (1.0 - r.brightness);  // 0: no loss of highs, 0.5: the plain average
    const double filter_delay = LowPassDelay(s, w);
    const size_t length =
        static_cast<size_t>(std::max(2.0, std::floor(period - filter_delay - 0.1)));
    const double c = AllPassFor(period - filter_delay - static_cast<double>(length), w);
    // Round-trip gain: the loss that makes 60 dB in `ring` seconds, less what the low-pass
    // already takes at the fundamental.
    const double filter_gain = std::abs(std::complex<double>(1.0 - s) + s * std::polar(1.0, -w));
    const double gain = std::min(0.99999, std::pow(10.0, -3.0 / (hz * r.ring)) / filter_gain);

    std::vector<double> line(length);
    if (r.strike) {
        // A hammer: one smooth bump, narrower for a brighter strike.
        const double width = std::max(2.0, (0.08 + 0.4 * (1.0 - r.brightness)) * length);
        for (size_t i = 0; i < length && i < width; ++i) {
            line[i] = 0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(i) / width);
        }
    } else {
        // A pick: noise, darkened for a duller string.
        double y = 0.0;
        const double keep = 0.9 * (1.0 - r.brightness);
        for (double& v : line) v = y = keep * y + (1.0 - keep) * noise.Next();
    }
    // Plucked at a point of the string: the harmonics with a node there are missing.
    const size_t pick = static_cast<size_t>(std::round(r.pick * static_cast<double>(length)));
    if (pick > 0 && pick < length) {
        for (size_t i = length; i-- > pick;) line[i] -= line[i - pick];
    }
    double mean = 0.0;
    for (double v : line) mean += v;
    mean /= static_cast<double>(length);
    for (double& v : line) v -= mean;

    std::vector<double> out(count);
    double previous = 0.0, ap_in = 0.0, ap_out = 0.0;
    size_t at = 0;
    for (size_t n = 0; n < count; ++n) {
        const double x = line[at];
        out[n] = x;
        const double lp = (1.0 - s) * x + s * previous;
        previous = x;
        const double ap = c * lp + ap_in - c * ap_out;
        ap_in = lp;
        ap_out = ap;
        line[at] = gain * ap;
        at = (at + 1) % length;
    }
    return out;
}

std::vector<double> FmOperatorSource(const SampleRecipe& r, double hz, double rate, size_t count) {
    constexpr size_t kOversample = 4;
    const double high_rate = rate * kOversample;
    const size_t ops = r.operators.size();
    std::vector<double> phase(ops, 0.0), last(ops, 0.0), before_last(ops, 0.0), input(ops);
    std::vector<double> high(count * kOversample);
    for (size_t n = 0; n < high.size(); ++n) {
        const double t = static_cast<double>(n) / high_rate;
        std::fill(input.begin(), input.end(), 0.0);
        double sum = 0.0;
        for (size_t k = 0; k < ops; ++k) {
            const Operator& op = r.operators[k];
            const double level = op.level * EnvelopeLevel(op.attack, op.decay, op.sustain, t);
            const double feedback = op.feedback * 0.5 * (last[k] + before_last[k]);
            const double wave = std::sin(kTwoPi * phase[k] + input[k] + feedback);
            const double y = wave * level;
            before_last[k] = last[k];
            last[k] = wave;
            AdvancePhase(phase[k], op.ratio * hz / high_rate);
            // The last operator always sounds; the others modulate the next unless they sound.
            if (op.carrier || k + 1 == ops) {
                sum += y;
            } else {
                input[k + 1] += y;
            }
        }
        high[n] = sum;
    }
    return Decimate(high, kOversample, count);
}

std::vector<double> UnisonSource(const SampleRecipe& r, double hz, double rate, size_t count,
                                 Noise& noise) {
    const int voices = std::max(1, r.unison_voices);
    std::vector<double> step(voices), phase(voices);
    for (int v = 0; v < voices; ++v) {
        const double spread = voices > 1 ? static_cast<double>(v) / (voices - 1) - 0.5 : 0.0;
        step[v] = hz * std::pow(2.0, spread * r.unison_cents / 1200.0) / rate;
        phase[v] = 0.5 + 0.5 * noise.Next();
    }
    // Band-limited for the highest voice, so no voice's harmonics reach the Nyquist frequency.
    const std::vector<double> table =
        CycleTable(r, *std::max_element(step.begin(), step.end()) * rate, rate);
    std::vector<double> out(count);
    for (size_t n = 0; n < count; ++n) {
        double x = 0.0;
        for (int v = 0; v < voices; ++v) {
            x += ReadCycle(table, phase[v]);
            AdvancePhase(phase[v], step[v]);
        }
        out[n] = x / voices;
    }
    return out;
}

std::vector<double> NoiseSource(NoiseColour colour, size_t count, Noise& noise) {
    std::vector<double> out(count);
    double b0 = 0, b1 = 0, b2 = 0, brown = 0;
    for (double& x : out) {
        const double white = noise.Next();
        switch (colour) {
            case NoiseColour::kWhite:
                x = white;
                break;
            case NoiseColour::kPink:  // three one-pole bands: close to -3 dB an octave
                b0 = 0.99765 * b0 + white * 0.0990460;
                b1 = 0.96300 * b1 + white * 0.2965164;
                b2 = 0.57000 * b2 + white * 1.0526913;
                x = 0.25 * (b0 + b1 + b2 + white * 0.1848);
                break;
            case NoiseColour::kBrown:  // leaky integration: -6 dB an octave
                brown = 0.995 * brown + 0.1 * white;
                x = brown;
                break;
        }
    }
    return out;
}

std::vector<double> DrumSource(const SampleRecipe& r, double hz, double rate, size_t count,
                               Noise& noise) {
    switch (r.wave) {
        case Wave::kKick:
            return KickSource(r, rate, count, noise);
        case Wave::kTom:
            return TomSource(r, hz, rate, count, noise);
        case Wave::kSnare:
            return SnareSource(r, hz, rate, count, noise);
        case Wave::kMetal:
            return MetalSource(hz, rate, count, noise);
        case Wave::kClap:
            return ClapSource(r, rate, count, noise);
        default:
            return std::vector<double>(count, 0.0);
    }
}

}  // namespace vantrel::modwriter
