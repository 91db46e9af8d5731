// Makes the desktop icon from the program's own logo: the logo rows of the top banner (image
// 0) cropped to their ink and scaled down by area averaging, aspect kept, onto a black square.
// Sizes are in pixels. Plain functions of their arguments, safe from any thread.
#pragma once

#include <filesystem>

#include "platform/paint/bitmap32.h"
#include "platform/paint/rect.h"

namespace vantrel::dump {

// The smallest rectangle holding every non-black pixel of the banner's logo rows; empty when
// those rows are all black.
paint::Rect LogoBounds(const paint::Bitmap32& banner);

// A size x size opaque icon: the logo centred, as wide as the square less a margin of size / 16
// on each side. An empty bitmap when the banner has no logo.
paint::Bitmap32 MakeIcon(const paint::Bitmap32& banner, int size);

// Writes the icon of the program's banner as a PNG; false (with a message on stderr) on error.
bool DumpIcon(int size, const std::filesystem::path& file);

}  // namespace vantrel::dump
