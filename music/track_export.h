// Writes the disk's tracks into a folder as files: each module exactly as embedded, and a
// tagged FLAC rendering of one pass of it (see one_pass_render.h). The tracks are rendered on
// several threads at once; every file is written under a temporary name and renamed when
// complete. An export is all or nothing: it starts only when none of its files exists, and on
// any failure, or when asked to stop, it removes the files it had already written.
// ExportTracks blocks until the export has ended; `on_track_done` is called from the worker
// threads, one call at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "music/one_pass_render.h"

namespace vantrel::music {

struct ExportTrack {
    int number = 0;  // 1 up, the place in the menu
    std::string title;
    std::string artist;                 // the composer
    std::span<const std::byte> module;  // the embedded bytes, written out unchanged
    std::string extension;              // of the module file: "xm" or "it"
};

// What every file of the album carries beside its own title, artist and number.
struct AlbumTags {
    std::string album;
    int track_total = 0;
    std::string date;     // ISO 8601
    std::string license;  // of the music
};

struct ExportSettings {
    RenderSettings render;
    int threads = 1;  // renderings at once, at least 1
};

// Reported once per track, when both of its files are in place.
struct ExportedTrack {
    const ExportTrack* track = nullptr;
    int done = 0;  // tracks complete so far, this one included
    std::filesystem::path module_file;
    std::filesystem::path flac_file;
    double seconds = 0.0;  // length of the rendering
    std::uintmax_t flac_bytes = 0;
};

struct ExportOutcome {
    enum class Result {
        kDone,         // every file written
        kFilesExist,   // nothing written: `files` lists the targets that exist
        kFailed,       // `files` holds the one file (or the folder) that failed, `reason` why
        kInterrupted,  // stopped on request; what was written is removed again
    };
    Result result = Result::kDone;
    std::vector<std::filesystem::path> files;
    std::string reason;
};

// "NN Title": the two-digit track number and the title, with the characters that cannot stand
// in a file name on the desktops the disk runs on (/ \ : * ? " < > | and control characters)
// replaced by "-".
std::string ExportFileStem(int number, std::string_view title);

// The files an export of `tracks` writes into `folder`: per track the module, then the FLAC file.
std::vector<std::filesystem::path> ExportFiles(const std::vector<ExportTrack>& tracks,
                                               const std::filesystem::path& folder);

// The Vorbis comments of one track's FLAC file.
std::vector<std::pair<std::string, std::string>> ExportTags(const ExportTrack& track,
                                                            const AlbumTags& album);

// Creates `folder` when it does not exist, then writes every file of ExportFiles. `stop` may be
// set from any thread, or from a signal handler, to end the export early.
ExportOutcome ExportTracks(const std::vector<ExportTrack>& tracks, const AlbumTags& album,
                           const std::filesystem::path& folder, const ExportSettings& settings,
                           const std::function<void(const ExportedTrack&)>& on_track_done,
                           const std::atomic<bool>& stop);

}  // namespace vantrel::music
