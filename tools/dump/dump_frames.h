// Runs the program's own start-up state and frame code without a window or a sound device,
// and writes the back buffer of chosen frames.
#pragma once

#include <filesystem>
#include <vector>

namespace vantrel::dump {

// Writes DIR/frame_<N>.raw (width and height as 32-bit little-endian integers, then the pixels
// as bytes blue, green, red, alpha, top row first) and DIR/frame_<N>.png for each N in
// `frames`, N = 0 being the first frame after start-up, with the menu cursor on
// `selected_track` from the start. False (with a message on stderr) on a write error.
bool DumpFrames(const std::filesystem::path& dir, const std::vector<long>& frames,
                int selected_track);

}  // namespace vantrel::dump
