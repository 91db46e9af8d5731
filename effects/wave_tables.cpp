#include "effects/wave_tables.h"

#include <cmath>
#include <numbers>

namespace vantrel::effects {

namespace {

int32_t SineEntry(int k, int amplitude) {
    // Extended precision as the tables were first computed; no product lies near a half, so
    // the nearest integer is the same in double.
    long double angle = static_cast<long double>(2 * k) * std::numbers::pi_v<long double> / 410.0L;
    return static_cast<int32_t>(std::lround(std::sin(angle) * amplitude)) + amplitude;
}

}  // namespace

void WaveTables::InitWaveTables() {
    SineSmall.Fill(0);
    SineLarge.Fill(0);
    for (int k = 0; k <= kPeriod; ++k) {
        SineSmall[k] = SineEntry(k, 30);
        SineLarge[k] = SineEntry(k, 60);
    }
    WavePhase1 = 0;
    WavePhase2 = 0;
}

void WaveTables::UpdateWave() {
    for (int k = kFirstComputed; k <= kLastComputed; ++k) {
        // C++'s % truncates toward zero: a sum between -30 and -1 stays itself and reads one
        // of the zero entries below index 0.
        Wave[k] = SineSmall[(WavePhase1 + k) % kPeriod] + SineLarge[(WavePhase2 + k) % kPeriod];
    }
    WavePhase1 = WavePhase1 % kPeriod + 2;
    WavePhase2 = WavePhase2 % kPeriod + 4;
}

}  // namespace vantrel::effects
