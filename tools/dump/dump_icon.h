// Writes the program's icon: a PNG for the desktop's icon theme, or a Windows icon file holding
// several sizes. Sizes are in pixels.
#pragma once

#include <filesystem>
#include <vector>

namespace vantrel::dump {

// The icon at size x size pixels; false (with a message on stderr) on error.
bool DumpIcon(int size, const std::filesystem::path& file);

// An .ico entry's width and height are one byte each (0 standing for 256).
inline constexpr int kMaxWindowsIconSize = 256;

// A Windows .ico file with the icon at each of `sizes` (16 to kMaxWindowsIconSize), each entry a
// 32-bit PNG as Windows reads them; false (with a message on stderr) on error.
bool DumpWindowsIcon(const std::vector<int>& sizes, const std::filesystem::path& file);

}  // namespace vantrel::dump
