#include "tools/trackcheck/track_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <libopenmpt/libopenmpt.hpp>
#include <memory>
#include <stdexcept>

namespace vantrel::trackcheck {
namespace {

constexpr double kMaxRenderSeconds = 30.0 * 60.0;  // a song that never ends stops here

double Dbfs(double level) {
    return level > 0.0 ? 20.0 * std::log10(level) : -200.0;
}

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
                if (note >= 1 && note <= 120) heard[c] = true;
            }
        }
    }
    std::vector<int> silent;
    for (int c = 0; c < channels; ++c) {
        if (!heard[c]) silent.push_back(c + 1);
    }
    return silent;
}

}  // namespace

TrackStats Measure(const std::string& name, const std::vector<uint8_t>& module) {
    std::unique_ptr<openmpt::module> mod;
    try {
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

    std::vector<float> buffer(2 * 4096);
    double peak = 0.0, sum = 0.0;
    size_t count = 0;
    const size_t limit = static_cast<size_t>(kMaxRenderSeconds * kRenderRate);
    while (count / 2 < limit) {
        const size_t frames = mod->read_interleaved_stereo(kRenderRate, 4096, buffer.data());
        if (frames == 0) break;
        for (size_t i = 0; i < 2 * frames; ++i) {
            const double v = buffer[i];
            peak = std::max(peak, std::abs(v));
            sum += v * v;
        }
        count += 2 * frames;
    }
    stats.peak_dbfs = Dbfs(peak);
    stats.rms_dbfs = count ? Dbfs(std::sqrt(sum / static_cast<double>(count))) : -200.0;
    return stats;
}

std::vector<std::string> Problems(const std::vector<TrackStats>& tracks) {
    std::vector<std::string> problems;
    char line[256];
    for (const TrackStats& t : tracks) {
        if (t.duration_seconds < kMinDurationSeconds) {
            std::snprintf(line, sizeof line, "%s: plays %.1f s, less than %.0f s", t.name.c_str(),
                          t.duration_seconds, kMinDurationSeconds);
            problems.push_back(line);
        }
        if (t.peak_dbfs > kMaxPeakDbfs) {
            std::snprintf(line, sizeof line, "%s: peak %.2f dBFS, above %.1f dBFS", t.name.c_str(),
                          t.peak_dbfs, kMaxPeakDbfs);
            problems.push_back(line);
        }
        if (!t.silent_channels.empty()) {
            std::string list;
            for (int c : t.silent_channels) list += (list.empty() ? "" : ", ") + std::to_string(c);
            problems.push_back(t.name + ": no note in channel" +
                               (t.silent_channels.size() > 1 ? "s " : " ") + list);
        }
    }
    if (tracks.size() > 1) {
        auto [quiet, loud] = std::minmax_element(
            tracks.begin(), tracks.end(),
            [](const TrackStats& a, const TrackStats& b) { return a.rms_dbfs < b.rms_dbfs; });
        const double spread = loud->rms_dbfs - quiet->rms_dbfs;
        if (spread > kMaxRmsSpreadDb) {
            std::snprintf(line, sizeof line,
                          "RMS spread %.2f dB, more than %.0f dB: %s is loudest (%.1f dBFS), "
                          "%s quietest (%.1f dBFS)",
                          spread, kMaxRmsSpreadDb, loud->name.c_str(), loud->rms_dbfs,
                          quiet->name.c_str(), quiet->rms_dbfs);
            problems.push_back(line);
        }
    }
    return problems;
}

std::string Describe(const TrackStats& t) {
    const int minutes = static_cast<int>(t.duration_seconds / 60.0);
    char line[256];
    std::snprintf(line, sizeof line,
                  "%-8s %-26s %2d:%04.1f  %2d ch  peak %6.2f dBFS  RMS %6.2f dBFS  %s",
                  t.name.c_str(), t.title.c_str(), minutes, t.duration_seconds - 60.0 * minutes,
                  t.channels, t.peak_dbfs, t.rms_dbfs,
                  t.silent_channels.empty() ? "notes in every channel" : "SILENT CHANNELS");
    return line;
}

}  // namespace vantrel::trackcheck
