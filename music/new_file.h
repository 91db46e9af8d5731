// Writing a file that must not exist yet, so that it appears whole or not at all: the bytes go
// to a temporary name beside it, which is renamed to the file's name once written and closed.
// Plain functions; calls for different files may run on several threads at once.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

namespace vantrel::music {

// The temporary name `WriteNewFile` uses for `target`: hidden, in the same folder (a rename
// within one file system), ending in ".part".
std::filesystem::path TemporaryName(const std::filesystem::path& target);

// Writes `bytes` as the new file `target`. Empty on success; otherwise the reason (the system's
// words, or that the file exists), and neither the target nor the temporary file is left. Never
// replaces a file that exists.
std::string WriteNewFile(const std::filesystem::path& target, std::span<const std::byte> bytes);

}  // namespace vantrel::music
