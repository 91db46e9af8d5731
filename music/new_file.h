// Writing a file that must not exist yet, so that it appears whole or not at all: the bytes go
// to a temporary name beside it, which is renamed to the file's name once written and closed.
// Plain functions; calls for different files may run on several threads at once.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

namespace vantrel::music {

// Writes `bytes` as the new file `target`, through a hidden temporary file beside it (".NAME.part",
// so that the rename stays within one file system). Empty on success; otherwise the reason (the
// system's words, or that the file exists), and neither the target nor the temporary file is left.
// Never replaces a file that exists.
std::string WriteNewFile(const std::filesystem::path& target, std::span<const std::byte> bytes);

}  // namespace vantrel::music
