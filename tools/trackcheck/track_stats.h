// Measures a finished module the way the disk will play it: libopenmpt with its default
// settings at 44100 Hz stereo, once through until the order list would start again, and a
// few seconds past that seam. Also judges a set of modules against the disk's limits (length,
// peak, dynamics, width, DC, the loop seam, silent channels, loudness spread, the disk's total
// length). Plain functions; each call owns its libopenmpt
// module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/trackcheck/audio_analysis.h"

namespace vantrel::trackcheck {

struct TrackStats {
    std::string name;  // how the module is named in reports (its file name)
    std::string title;
    double duration_seconds = 0.0;  // until the order list repeats
    int channels = 0;
    AudioStats sound;
    std::vector<int> silent_channels;  // 1-based channels with no note in any played pattern
};

constexpr int kRenderRate = 44100;
constexpr double kMinDurationSeconds = 150.0;
constexpr double kMaxDurationSeconds = 270.0;
constexpr double kMaxPeakDbfs = -0.5;
constexpr double kMinLoudnessRangeLu = 3.0;
constexpr double kMinSectionDipLu = 6.0;  // a breakdown, bridge or solo that is heard as one
constexpr double kMinWidth = 0.03;
constexpr double kMaxDc = 0.005;
constexpr double kMaxSeamGapSeconds = 0.05;
constexpr double kMaxSeamClickDb = 0.0;
constexpr double kMaxLoudnessSpreadLu = 2.0;
constexpr double kMinDiskMinutes = 45.0;
// The disk as a whole must not sound dull: its median centroid, and enough tracks with air.
constexpr double kMinDiskCentroidHz = 550.0;
constexpr double kMinAirDb = -35.0;
constexpr size_t kMinAiryTracks = 8;

// Throws std::runtime_error when libopenmpt cannot read the bytes, or when the spectrogram
// (drawn when spectrogram_png is not empty) cannot be made.
TrackStats Measure(const std::string& name, const std::vector<uint8_t>& module,
                   const std::string& spectrogram_png = "");

// The verdicts, one line per fault and none when all is within the limits: of one track on its
// own (length, peak, dynamics, width, DC, the loop seam, silent channels); of a set of tracks
// (their loudness spread); of tracks that are the whole disk (its total length, its median
// centroid, its count of tracks with air).
std::vector<std::string> TrackProblems(const TrackStats& track);
std::vector<std::string> SetProblems(const std::vector<TrackStats>& tracks);
std::vector<std::string> DiskProblems(const std::vector<TrackStats>& tracks);

// All three: every track's, the set's, and with `whole_disk` the disk's.
std::vector<std::string> Problems(const std::vector<TrackStats>& tracks, bool whole_disk = false);

// The table's heading and one row per track, with the same columns.
std::string TableHeading();
std::string Describe(const TrackStats& track);

}  // namespace vantrel::trackcheck
