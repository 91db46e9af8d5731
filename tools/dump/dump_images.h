// Writes images as the program holds them: the stored data block (width and height as signed
// 32-bit little-endian integers, then the pixels as bytes blue, green, red, alpha, top row
// first) and a PNG picture to look at.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/paint/bitmap32.h"

namespace vantrel::dump {

// The data block of a bitmap: 8 + 4 * width * height bytes.
std::vector<std::uint8_t> ImageDataBlock(const paint::Bitmap32& bitmap);

// Writes the data block to path; false (with a message on stderr) on a write error.
bool WriteRawImage(const std::filesystem::path& path, const paint::Bitmap32& bitmap);

// DIR/image0.raw .. DIR/image6.raw and DIR/image0.png .. DIR/image6.png of the image list.
bool DumpImages(const std::filesystem::path& dir);

}  // namespace vantrel::dump
