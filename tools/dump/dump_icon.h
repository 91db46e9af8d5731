// Writes the program's icon as a PNG for the desktop's icon theme. Sizes are in pixels.
#pragma once

#include <filesystem>

namespace vantrel::dump {

// The icon at size x size pixels; false (with a message on stderr) on error.
bool DumpIcon(int size, const std::filesystem::path& file);

}  // namespace vantrel::dump
