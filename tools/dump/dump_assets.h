// Writes the data embedded in the program exactly as the program holds it.
#pragma once

#include <filesystem>

namespace vantrel::dump {

// DIR/tracks/NN.xm or NN.it for each track, DIR/menu.txt and DIR/scrolltext.bin (the scroll
// text's 3336 bytes); false (with a message on stderr)
// when a file cannot be written.
bool DumpAssets(const std::filesystem::path& dir);

}  // namespace vantrel::dump
