// Writes 32-bit pixels (Color32) as 8-bit PNG through libpng, for looking at images and
// frames: RGB files, the alpha byte dropped as the screen ignores it, or RGBA in memory.
// Callers keep their pixels; safe from any thread.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/paint/bitmap32.h"

namespace vantrel::dump {

enum class PngChannels { Rgb, Rgba };

// Encodes width x height pixels (row y at pixels + y * pitch) as PNG into `png`; false when
// there is nothing to encode or libpng fails.
bool EncodePng(const paint::Color32* pixels, int width, int height, int pitch, PngChannels channels,
               std::vector<unsigned char>& png);

// width x height pixels, row y starting at pixels + y * pitch. False (with a message on
// stderr) when the file cannot be written.
bool WritePng(const std::filesystem::path& path, const paint::Color32* pixels, int width,
              int height, int pitch);
bool WritePng(const std::filesystem::path& path, const paint::Bitmap32& bitmap);

}  // namespace vantrel::dump
