/*
 * Runs the --export command. It collects each track's number, title, composer, module bytes and
 * extension from a newly initialised track table. It passes them, with the album's tags and the
 * render settings, to music::ExportTracks, then turns the outcome into a message and an exit code.
 * While the export runs, SIGINT and SIGTERM only set stop_requested, which ExportTracks is given.
 * Its callback prints one progress line per finished track and adds up the bytes written.
 */
#include "app/export_command.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/main_form.h"
#include "music/playback.h"
#include "music/track_export.h"
#include "music/track_table.h"

namespace vantrel::app {

namespace {

// The songs' licence, as LICENSE states it for them.
constexpr const char* kMusicLicense = "CC BY 4.0";

// Set by Ctrl+C or a termination request: the export then removes what it wrote and ends.
std::atomic<bool> stop_requested{false};
// A signal handler may touch only lock-free atomics, so the build fails if this flag would need a
// lock.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void RequestStop(int) {
    stop_requested.store(true);
}

std::string Name(const std::filesystem::path& path) {
    return path.filename().string();
}

void Say(const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", std::string(kProgramName).c_str(), line.c_str());
}

// Rounds to the nearest second before splitting into minutes and seconds: 125.6 s becomes 126 and
// prints "2:06".
std::string Minutes(double seconds) {
    char text[32];
    const long whole = static_cast<long>(seconds + 0.5);
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

// Uses decimal megabytes: 1,500,000 bytes print as "1.5 MB".
std::string Megabytes(std::uintmax_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

}  // namespace

int RunExport(const std::filesystem::path& folder) {
    music::TrackTable table;
    table.InitTrackTable();
    std::vector<music::ExportTrack> tracks;
    for (int n = 1; n <= music::kTrackCount; ++n) {
        const assets::EmbeddedModule module = table.Module(n);
        tracks.push_back({n, std::string(table.Title(n)), std::string(table.Composer(n)),
                          module.Bytes(), module.extension});
    }
    const music::AlbumTags album{std::string(kTitle), music::kTrackCount, VANTREL_RELEASE_DATE,
                                 kMusicLicense};
    music::ExportSettings settings;
    // The rendering mixes as the disk plays: at its output rate, with the load's start ramp.
    settings.render.rate = music::kOutputRate;
    settings.render.ramp = (music::kLoadFlags & VANTREL_MUSIC_RAMP) != 0;
    // hardware_concurrency may report 0 when it cannot tell, so at least one thread is asked for.
    settings.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    const auto start = std::chrono::steady_clock::now();
    std::uintmax_t total_bytes = 0;
    const music::ExportOutcome outcome = music::ExportTracks(
        tracks, album, folder, settings,
        [&](const music::ExportedTrack& done) {
            // Counts the module as embedded plus its FLAC, the two files each track writes.
            total_bytes += done.track->module.size() + done.flac_bytes;
            char count[16];
            // The done count is padded to two places so that the progress lines stay aligned.
            std::snprintf(count, sizeof count, "[%2d/%d]", done.done, music::kTrackCount);
            Say(std::string(count) + " " + Name(done.flac_file) + " (" + Minutes(done.seconds) +
                ", " + Megabytes(done.flac_bytes) + ") and " + Name(done.module_file));
        },
        stop_requested);
    // The default handlers come back once the export has returned, so a later Ctrl+C ends the
    // program as usual.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    switch (outcome.result) {
        case music::ExportOutcome::Result::kDone: {
            char summary[64];
            std::snprintf(summary, sizeof summary, " in %.1f s", seconds);
            // Two files per track: the module and its FLAC.
            Say("wrote " + std::to_string(2 * tracks.size()) + " files (" + Megabytes(total_bytes) +
                ") to " + folder.string() + summary);
            return 0;
        }
        case music::ExportOutcome::Result::kFilesExist:
            Say("not overwriting what is there; nothing was written. These files exist:");
            for (const auto& file : outcome.files)
                std::fprintf(stderr, "  %s\n", file.string().c_str());
            return 1;
        case music::ExportOutcome::Result::kFailed:
            // When the first file named is the folder itself, it was the folder that could not be
            // made.
            Say((outcome.files.front() == folder ? "cannot make the folder " : "cannot write ") +
                outcome.files.front().string() + ": " + outcome.reason +
                "; nothing of this export was kept");
            return 1;
        case music::ExportOutcome::Result::kInterrupted:
            Say("export interrupted; nothing of it was kept");
            return 1;
    }
    // Reached only for a result outside the enum's listed values.
    return 1;
}

}  // namespace vantrel::app
