/*
 * Measures one module and judges a set of them. Measure loads the bytes with libopenmpt and scans
 * the patterns for channels that never get a note. It then renders with endless repeat, so the
 * AudioAnalyser hears the first pass and kAfterSeamSeconds past the seam, while an optional
 * SpectrogramWriter gets only the first pass. TrackProblems, SetProblems and DiskProblems turn the
 * TrackStats into failure lines against the limits in track_stats.h, and Problems joins them in
 * that order. TableHeading and Describe print one aligned row per track.
 */
#include "tools/trackcheck/track_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <libopenmpt/libopenmpt.hpp>
#include <memory>
#include <optional>
#include <stdexcept>

#include "tools/trackcheck/spectrogram.h"

namespace vantrel::trackcheck {
namespace {

constexpr double kMaxRenderSeconds = 30.0 * 60.0;  // a song that never ends stops here
constexpr size_t kChunkFrames = 4096;

std::vector<int> SilentChannels(openmpt::module& mod) {
    const int channels = mod.get_num_channels();
    std::vector<bool> heard(channels, false);
    for (int o = 0; o < mod.get_num_orders(); ++o) {
        const int pattern = mod.get_order_pattern(o);
        if (pattern < 0 || pattern >= mod.get_num_patterns()) continue;  // skip and end markers
        for (int row = 0; row < mod.get_pattern_num_rows(pattern); ++row) {
            for (int c = 0; c < channels; ++c) {
                const int note = mod.get_pattern_row_channel_command(pattern, row, c,
                                                                     openmpt::module::command_note);
                // Only note values 1 to 120 count as heard; 0 and any value above 120 leave the
                // channel silent.
                if (note >= 1 && note <= 120) heard[c] = true;
            }
        }
    }
    std::vector<int> silent;
    for (int c = 0; c < channels; ++c) {
        // Channels are reported counting from 1, not 0.
        if (!heard[c]) silent.push_back(c + 1);
    }
    return silent;
}

// One reported line, from a printf format with the measured value and its limit.
std::string Line(const char* format, double value, double limit) {
    char line[256];
    // Output longer than 255 characters is cut off, not overflowed.
    std::snprintf(line, sizeof line, format, value, limit);
    return line;
}

}  // namespace

TrackStats Measure(const std::string& name, const std::vector<uint8_t>& module,
                   const std::string& spectrogram_png) {
    std::unique_ptr<openmpt::module> mod;
    try {
        // libopenmpt throws when it cannot read the bytes; the rethrow puts the module name in
        // front of its message.
        mod = std::make_unique<openmpt::module>(module);
    } catch (const std::exception& e) {
        throw std::runtime_error(name + ": libopenmpt cannot read it: " + e.what());
    }
    TrackStats stats;
    stats.name = name;
    stats.title = mod->get_metadata("title");
    stats.duration_seconds = mod->get_duration_seconds();
    stats.channels = mod->get_num_channels();
    stats.silent_channels = SilentChannels(*mod);

    // Played on past its end, the way the disk loops it, to hear the seam.
    mod->set_repeat_count(-1);
    // The seam in frames: a 95.5 s song rendered at 44100 Hz gives 4211550.
    const size_t seam = static_cast<size_t>(
        std::llround(std::min(stats.duration_seconds, kMaxRenderSeconds) * kRenderRate));
    // With the repeat count of -1 set above, playback does not stop at the seam, so this total is
    // what ends the render: 441000 frames more in the 44100 Hz example.
    const size_t total = seam + static_cast<size_t>(kAfterSeamSeconds * kRenderRate);
    AudioAnalyser analyser(kRenderRate, seam);
    std::optional<SpectrogramWriter> picture;
    if (!spectrogram_png.empty()) {
        // The picture spans only up to the seam, so its width covers the first pass.
        picture.emplace(spectrogram_png, kRenderRate, stats.title,
                        static_cast<double>(seam) / kRenderRate);
    }
    std::vector<float> buffer(2 * kChunkFrames);
    for (size_t done = 0; done < total;) {
        const size_t want = std::min(kChunkFrames, total - done);
        const size_t frames = mod->read_interleaved_stereo(kRenderRate, want, buffer.data());
        // A render that ends early leaves total unreached; the analyser then sees fewer frames
        // after the seam.
        if (frames == 0) break;
        analyser.Add(buffer.data(), frames);
        // Only the part of a chunk before the seam is drawn: with seam - done = 1000 and 4096
        // frames read, the first 1000 go to sox.
        if (picture && done < seam) picture->Add(buffer.data(), std::min(frames, seam - done));
        done += frames;
    }
    // Throws when sox failed, before any stats are returned.
    if (picture) picture->Finish();
    stats.sound = analyser.Finish();
    return stats;
}

std::vector<std::string> TrackProblems(const TrackStats& t) {
    std::vector<std::string> problems;
    const auto fault = [&](const char* format, double value, double limit) {
        problems.push_back(t.name + ": " + Line(format, value, limit));
    };
    const AudioStats& s = t.sound;
    // Every check runs on its own, so one track can yield several lines.
    if (t.duration_seconds < kMinDurationSeconds) {
        fault("plays %.1f s, less than %.0f s", t.duration_seconds, kMinDurationSeconds);
    }
    if (t.duration_seconds > kMaxDurationSeconds) {
        fault("plays %.1f s, more than %.0f s", t.duration_seconds, kMaxDurationSeconds);
    }
    if (s.peak_dbfs > kMaxPeakDbfs) {
        fault("peak %.2f dBFS, above %.1f dBFS", s.peak_dbfs, kMaxPeakDbfs);
    }
    if (s.loudness_range_lu < kMinLoudnessRangeLu) {
        fault("loudness range %.1f LU, less than %.0f LU", s.loudness_range_lu,
              kMinLoudnessRangeLu);
    }
    if (s.section_dip_lu < kMinSectionDipLu) {
        fault("its quietest section lies %.1f LU under its loudest, less than %.0f LU",
              s.section_dip_lu, kMinSectionDipLu);
    }
    if (s.width < kMinWidth) fault("width %.3f, less than %.2f", s.width, kMinWidth);
    if (s.dc > kMaxDc) fault("DC %.4f, more than %.3f", s.dc, kMaxDc);
    if (s.seam_gap_seconds > kMaxSeamGapSeconds) {
        fault("silent for %.2f s at the loop seam, more than %.2f s", s.seam_gap_seconds,
              kMaxSeamGapSeconds);
    }
    // Unlike the other limits, reaching this one already fails.
    if (s.seam_click_db >= kMaxSeamClickDb) {
        fault(
            "clicks at the loop seam: %.1f dB above 4 kHz against its 99th percentile, "
            "not under %.0f dB",
            s.seam_click_db, kMaxSeamClickDb);
    }
    if (!t.silent_channels.empty()) {
        std::string list;
        for (int c : t.silent_channels) list += (list.empty() ? "" : ", ") + std::to_string(c);
        // Plural only for more than one channel, as in "no note in channels 3, 7".
        problems.push_back(t.name + ": no note in channel" +
                           (t.silent_channels.size() > 1 ? "s " : " ") + list);
    }
    return problems;
}

std::vector<std::string> SetProblems(const std::vector<TrackStats>& tracks) {
    // A single track, or none, has no spread.
    if (tracks.size() < 2) return {};
    // minmax_element gives the first of equal minima and the last of equal maxima, so ties name
    // those tracks.
    auto [quiet, loud] = std::minmax_element(
        tracks.begin(), tracks.end(), [](const TrackStats& a, const TrackStats& b) {
            return a.sound.loudness_lufs < b.sound.loudness_lufs;
        });
    const double spread = loud->sound.loudness_lufs - quiet->sound.loudness_lufs;
    // A spread equal to the limit passes.
    if (spread <= kMaxLoudnessSpreadLu) return {};
    char line[256];
    std::snprintf(line, sizeof line,
                  "loudness spread %.2f LU, more than %.0f LU: %s is loudest (%.1f LUFS), "
                  "%s quietest (%.1f LUFS)",
                  spread, kMaxLoudnessSpreadLu, loud->name.c_str(), loud->sound.loudness_lufs,
                  quiet->name.c_str(), quiet->sound.loudness_lufs);
    return {line};
}

std::vector<std::string> DiskProblems(const std::vector<TrackStats>& tracks) {
    // Returns early on no tracks: the median below needs at least one centroid.
    if (tracks.empty()) return {};
    std::vector<std::string> problems;
    double disk_seconds = 0.0;
    std::vector<double> centroids;
    size_t airy = 0;
    for (const TrackStats& t : tracks) {
        disk_seconds += t.duration_seconds;
        centroids.push_back(t.sound.centroid_hz);
        if (t.sound.air_db >= kMinAirDb) ++airy;
    }
    if (disk_seconds < 60.0 * kMinDiskMinutes) {
        problems.push_back(Line("the disk plays %.1f min, less than %.0f min", disk_seconds / 60.0,
                                kMinDiskMinutes));
    }
    std::sort(centroids.begin(), centroids.end());
    const size_t n = centroids.size();
    // Mean of the two middle values: with four, of the second and third; with an odd count both
    // indices meet on the middle one.
    const double median = 0.5 * (centroids[(n - 1) / 2] + centroids[n / 2]);
    if (median < kMinDiskCentroidHz) {
        problems.push_back(Line("the disk's median centroid is %.0f Hz, under %.0f Hz", median,
                                kMinDiskCentroidHz));
    }
    if (airy < kMinAiryTracks) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "%zu tracks have air (power above 11 kHz at %.0f dB or more), fewer than %zu",
                      airy, kMinAirDb, kMinAiryTracks);
        problems.push_back(line);
    }
    return problems;
}

std::vector<std::string> Problems(const std::vector<TrackStats>& tracks, bool whole_disk) {
    std::vector<std::string> problems;
    const auto add = [&](std::vector<std::string> more) {
        problems.insert(problems.end(), more.begin(), more.end());
    };
    // Failures come per track in input order, then for the set, then for the disk only when asked.
    for (const TrackStats& t : tracks) add(TrackProblems(t));
    add(SetProblems(tracks));
    if (whole_disk) add(DiskProblems(tracks));
    return problems;
}

std::string TableHeading() {
    char line[320];
    // Widths match those in Describe so the headings sit over their columns.
    std::snprintf(line, sizeof line,
                  "%-8s %-20s %7s %3s %7s %6s %5s %5s %5s %5s %6s %6s %5s %6s %5s %5s %6s  %s",
                  "track", "title", "length", "ch", "peak", "LUFS", "LRA", "dip", "crest", "width",
                  "centr", "bandw", "air", "DC", "gap", "jump", "click", "channels");
    return line;
}

std::string Describe(const TrackStats& t) {
    // Whole minutes, then the rest in seconds: 95.5 s prints as " 1:35.5".
    const int minutes = static_cast<int>(t.duration_seconds / 60.0);
    const AudioStats& s = t.sound;
    char line[320];
    // %-20.20s cuts the title to 20 characters so each row keeps its columns; jump and click
    // always show a sign.
    std::snprintf(line, sizeof line,
                  "%-8s %-20.20s %2d:%04.1f %3d %7.2f %6.1f %5.1f %5.1f %5.1f %5.2f %6.0f %6.0f "
                  "%5.0f %6.4f %5.2f %+5.1f %+6.1f  %s",
                  t.name.c_str(), t.title.c_str(), minutes, t.duration_seconds - 60.0 * minutes,
                  t.channels, s.peak_dbfs, s.loudness_lufs, s.loudness_range_lu, s.section_dip_lu,
                  s.crest_db, s.width, s.centroid_hz, s.bandwidth_hz, s.air_db, s.dc,
                  s.seam_gap_seconds, s.seam_jump_lu, s.seam_click_db,
                  t.silent_channels.empty() ? "all play" : "SILENT CHANNELS");
    return line;
}

}  // namespace vantrel::trackcheck
