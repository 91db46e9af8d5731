// Writing vantrel-dump's output: folders and whole files, each failure said on stderr once.
#pragma once

#include <cstddef>
#include <filesystem>

namespace vantrel::dump {

// Creates dir and its parents; false (with a message) when it cannot.
bool CreateFolder(const std::filesystem::path& dir);
// Writes size bytes to path, replacing it; false (with a message) when it cannot.
bool WriteFile(const std::filesystem::path& path, const void* data, std::size_t size);

}  // namespace vantrel::dump
