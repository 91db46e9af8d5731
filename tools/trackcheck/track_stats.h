// Measures a finished module the way the disk will play it: libopenmpt with its default
// settings at 44100 Hz stereo, once through until the order list would start again. Also
// judges a set of modules against the disk's limits (length, peak, silent channels, loudness
// spread). Plain functions; each call owns its libopenmpt module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::trackcheck {

struct TrackStats {
    std::string name;  // how the module is named in reports (its file name)
    std::string title;
    double duration_seconds = 0.0;
    int channels = 0;
    double peak_dbfs = -200.0;
    double rms_dbfs = -200.0;
    std::vector<int> silent_channels;  // 1-based channels with no note in any played pattern
};

constexpr int kRenderRate = 44100;
constexpr double kMinDurationSeconds = 90.0;
constexpr double kMaxPeakDbfs = -0.5;
constexpr double kMaxRmsSpreadDb = 3.0;

// Throws std::runtime_error when libopenmpt cannot read the bytes.
TrackStats Measure(const std::string& name, const std::vector<uint8_t>& module);

// One line per fault; empty when every module and the set as a whole are within the limits.
std::vector<std::string> Problems(const std::vector<TrackStats>& tracks);

// "01.xm  Neon Drift  2:31.5  16 ch  peak -1.3 dBFS  RMS -17.9 dBFS"
std::string Describe(const TrackStats& track);

}  // namespace vantrel::trackcheck
