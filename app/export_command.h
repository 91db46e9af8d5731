// The --export command: writes the disk's tracks into a folder as files (the modules as
// embedded and tagged FLAC renderings, see music/track_export.h), with one progress line per
// track and the outcome on standard error. Needs neither a display nor a sound device. Main
// thread; it renders on as many threads as the machine has cores.
#pragma once

#include <filesystem>

namespace vantrel::app {

// Runs the export; returns the exit code: 0 when every file was written, 1 when files exist
// (nothing is written then), a file or the folder cannot be written, or the export was
// interrupted (nothing of it is kept in these cases).
int RunExport(const std::filesystem::path& folder);

}  // namespace vantrel::app
