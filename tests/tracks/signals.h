// Test signals with known measurements: stretches of stereo sine at a level in dBFS, silence
// and white noise, as interleaved stereo float frames.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace vantrel::trackcheck::testing {

struct Stretch {
    double seconds;
    double dbfs;  // peak level of the sine on each channel; below -190: silence
};

// A sine of `hz` through the stretches, the same on both channels (right scaled by `right`),
// phase continuous; plus `offset` on both channels.
inline std::vector<float> Tone(int rate, double hz, const std::vector<Stretch>& stretches,
                               double right = 1.0, double offset = 0.0) {
    std::vector<float> out;
    size_t n = 0;
    for (const Stretch& s : stretches) {
        const double amplitude = s.dbfs < -190.0 ? 0.0 : std::pow(10.0, s.dbfs / 20.0);
        const size_t frames = static_cast<size_t>(std::llround(s.seconds * rate));
        for (size_t i = 0; i < frames; ++i, ++n) {
            const double x =
                amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(n) / rate);
            out.push_back(static_cast<float>(x + offset));
            out.push_back(static_cast<float>(right * x + offset));
        }
    }
    return out;
}

// Uniform white noise in [-level, level], independent on the two channels.
inline std::vector<float> WhiteNoise(size_t frames, double level) {
    std::vector<float> out(2 * frames);
    uint32_t state = 12345;
    for (float& v : out) {
        state = state * 1664525u + 1013904223u;
        v = static_cast<float>(level * (static_cast<int32_t>(state) / 2147483648.0));
    }
    return out;
}

}  // namespace vantrel::trackcheck::testing
