// Writes 32-bit pixels (Color32) as 8-bit RGB PNG files through libpng, for looking at images
// and frames. The alpha byte is dropped, as the screen ignores it. Callers keep their pixels;
// safe from any thread.
#pragma once

#include <filesystem>

#include "platform/paint/bitmap32.h"

namespace vantrel::dump {

// width x height pixels, row y starting at pixels + y * pitch. False (with a message on
// stderr) when the file cannot be written.
bool WritePng(const std::filesystem::path& path, const paint::Color32* pixels, int width,
              int height, int pitch);
bool WritePng(const std::filesystem::path& path, const paint::Bitmap32& bitmap);

}  // namespace vantrel::dump
