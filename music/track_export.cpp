/*
 * Exports tracks in three steps: ExportTracks refuses when any target file exists, makes the
 * folder, and hands the work to an ExportRun. The run's threads share one atomic index and each
 * takes the next track, writing its module file, rendering and encoding the FLAC, writing that,
 * then reporting under the mutex. A failure or a stop sets a flag that every worker checks between
 * steps; once all have joined, Run removes every file it recorded as written. A folder made by
 * this call is removed again unless the export completed.
 */
#include "music/track_export.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "music/flac_encoding.h"
#include "music/new_file.h"

namespace vantrel::music {

namespace fs = std::filesystem;

namespace {

// An error in the lookup leaves a status that exists() reads as absent.
bool Exists(const fs::path& path) {
    std::error_code error;
    // A dangling symbolic link counts: writing through it would create a file elsewhere.
    return fs::exists(fs::symlink_status(path, error));
}

// One export in progress: the workers take the tracks in order, and the first failure, or a
// stop request, makes every worker leave at its next step.
class ExportRun {
  public:
    // Holds references only; ExportTracks blocks until Run returns, so its arguments outlive the
    // run.
    ExportRun(const std::vector<ExportTrack>& tracks, const AlbumTags& album,
              const fs::path& folder, const ExportSettings& settings,
              const std::function<void(const ExportedTrack&)>& on_track_done,
              const std::atomic<bool>& stop)
        : tracks_(tracks),
          album_(album),
          folder_(folder),
          settings_(settings),
          on_track_done_(on_track_done),
          stop_(stop) {}

    ExportOutcome Run(int threads) {
        std::vector<std::thread> workers;
        // The calling thread is one of the workers: threads = 3 starts two more.
        for (int i = 1; i < threads; ++i) workers.emplace_back([this] { Work(); });
        Work();
        for (auto& worker : workers) worker.join();

        ExportOutcome outcome;
        // Checked after every worker has joined, so written_ is complete; a stop seen here removes
        // everything even when every track finished.
        if (!failed_ && !stop_.load()) return outcome;
        // All or nothing: what this export wrote goes again.
        std::error_code error;
        // Removal errors are ignored; a file that cannot be removed stays.
        for (const auto& file : written_) fs::remove(file, error);
        if (failed_) {
            outcome.result = ExportOutcome::Result::kFailed;
            outcome.files = {failed_file_};
            outcome.reason = reason_;
        } else {
            outcome.result = ExportOutcome::Result::kInterrupted;
        }
        return outcome;
    }

  private:
    bool Stopped() const { return abort_.load() || stop_.load(); }

    void Work() {
        for (;;) {
            if (Stopped()) return;
            // fetch_add hands each index to exactly one worker; with 5 tracks, indices from 5 up
            // end the worker.
            const size_t index = next_.fetch_add(1);
            if (index >= tracks_.size()) return;
            // Fail has set abort_, so the other workers leave at their next check.
            if (!ExportOne(tracks_[index])) return;
        }
    }

    bool ExportOne(const ExportTrack& track) {
        const std::string stem = ExportFileStem(track.number, track.title);
        ExportedTrack done;
        done.track = &track;
        done.module_file = folder_ / (stem + "." + track.extension);
        done.flac_file = folder_ / (stem + ".flac");
        if (!Write(done.module_file, track.module)) return false;

        std::optional<std::vector<int16_t>> stereo =
            RenderOnePass(track.module, settings_.render, [this] { return Stopped(); });
        if (!stereo) {
            // A null rendering after a stop is an interruption, not a failure, so no reason is
            // recorded.
            if (Stopped()) return false;
            return Fail(done.flac_file, "the module cannot be played");
        }
        // Interleaved stereo holds two samples per frame: 2,646,000 samples at 44100 Hz give 30
        // seconds.
        done.seconds = static_cast<double>(stereo->size() / 2) / settings_.render.rate;
        std::vector<std::byte> flac;
        try {
            flac = EncodeFlac(*stereo, settings_.render.rate, ExportTags(track, album_));
        } catch (const std::exception& error) {
            return Fail(done.flac_file, error.what());
        }
        // Frees the samples before the write, leaving only the encoded bytes in memory.
        stereo.reset();
        done.flac_bytes = flac.size();
        if (!Write(done.flac_file, flac)) return false;

        const std::lock_guard lock(mutex_);
        // Numbered in the order tracks complete, not track order; the lock also keeps the
        // callbacks one at a time.
        done.done = ++done_count_;
        if (on_track_done_) on_track_done_(done);
        return true;
    }

    bool Write(const fs::path& file, std::span<const std::byte> bytes) {
        // A stop seen here ends the track without a failure.
        if (Stopped()) return false;
        const std::string reason = WriteNewFile(file, bytes);
        if (!reason.empty()) return Fail(file, reason);
        const std::lock_guard lock(mutex_);
        // Recorded only after WriteNewFile succeeded; on failure it has left nothing behind.
        written_.push_back(file);
        return true;
    }

    // Keeps the first failure: the ones after it are mostly its consequences.
    bool Fail(const fs::path& file, const std::string& reason) {
        const std::lock_guard lock(mutex_);
        if (!failed_) {
            failed_ = true;
            failed_file_ = file;
            reason_ = reason;
        }
        // Set on every failure, not only the first, so that no worker starts another step.
        abort_.store(true);
        return false;
    }

    const std::vector<ExportTrack>& tracks_;
    const AlbumTags& album_;
    const fs::path& folder_;
    const ExportSettings& settings_;
    const std::function<void(const ExportedTrack&)>& on_track_done_;
    const std::atomic<bool>& stop_;

    // The next index of tracks_ to claim; it grows past the size as workers look for more.
    std::atomic<size_t> next_{0};
    std::atomic<bool> abort_{false};
    std::mutex mutex_;  // everything below, and the calls of on_track_done_
    std::vector<fs::path> written_;
    int done_count_ = 0;
    bool failed_ = false;
    fs::path failed_file_;
    std::string reason_;
};

}  // namespace

std::string ExportFileStem(int number, std::string_view title) {
    char prefix[16];
    // Pads to two digits: 3 gives "03 ", 123 gives "123 "; 16 bytes hold any int.
    std::snprintf(prefix, sizeof prefix, "%02d ", number);
    std::string stem = prefix;
    for (const char c : title) {
        // The unsigned cast keeps bytes from 0x80 up, as in UTF-8 titles; "AC/DC: Live?" as track
        // 7 gives "07 AC-DC- Live-".
        const bool forbidden = static_cast<unsigned char>(c) < 0x20 ||
                               std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        stem += forbidden ? '-' : c;
    }
    return stem;
}

// Builds the same names as ExportOne, so the existence check covers exactly the files written.
std::vector<fs::path> ExportFiles(const std::vector<ExportTrack>& tracks, const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& track : tracks) {
        const std::string stem = ExportFileStem(track.number, track.title);
        files.push_back(folder / (stem + "." + track.extension));
        files.push_back(folder / (stem + ".flac"));
    }
    return files;
}

std::vector<std::pair<std::string, std::string>> ExportTags(const ExportTrack& track,
                                                            const AlbumTags& album) {
    // Numbers are written as decimal text; the order here is the order in the file.
    return {
        {"TITLE", track.title},
        {"ARTIST", track.artist},
        {"ALBUM", album.album},
        {"TRACKNUMBER", std::to_string(track.number)},
        {"TRACKTOTAL", std::to_string(album.track_total)},
        {"DATE", album.date},
        {"LICENSE", album.license},
    };
}

ExportOutcome ExportTracks(const std::vector<ExportTrack>& tracks, const AlbumTags& album,
                           const fs::path& folder, const ExportSettings& settings,
                           const std::function<void(const ExportedTrack&)>& on_track_done,
                           const std::atomic<bool>& stop) {
    ExportOutcome outcome;
    // Every existing target is collected, so the caller can list them all.
    for (const auto& file : ExportFiles(tracks, folder))
        if (Exists(file)) outcome.files.push_back(file);
    if (!outcome.files.empty()) {
        outcome.result = ExportOutcome::Result::kFilesExist;
        return outcome;
    }
    std::error_code error;
    const bool folder_was_there = Exists(folder);
    if (!folder_was_there) fs::create_directories(folder, error);
    // A path that exists but is not a folder fails as not_a_directory; the second error test keeps
    // a failed lookup's own reason.
    if (!error && !fs::is_directory(folder, error) && !error)
        error = std::make_error_code(std::errc::not_a_directory);
    if (error) {
        outcome.result = ExportOutcome::Result::kFailed;
        outcome.files = {folder};
        outcome.reason = error.message();
        return outcome;
    }
    // Between 1 and the track count: 8 threads with 3 tracks give 3, and no tracks give 1.
    const int threads =
        std::clamp(settings.threads, 1, std::max(1, static_cast<int>(tracks.size())));
    outcome = ExportRun(tracks, album, folder, settings, on_track_done, stop).Run(threads);
    // A folder made for this export goes too when nothing is left in it.
    if (outcome.result != ExportOutcome::Result::kDone && !folder_was_there)
        fs::remove(folder, error);
    return outcome;
}

}  // namespace vantrel::music
