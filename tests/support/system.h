// What tests need of the system that differs between Linux and Windows: a fresh scratch folder
// and changes to the environment. Header-only; main thread only.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vantrel::test {

// A new empty folder in the system's temporary folder, named `prefix` and a random number.
inline std::filesystem::path MakeScratchFolder(const std::string& prefix) {
    std::random_device random;
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::temp_directory_path(error);
    for (int attempt = 0; !error && attempt < 100; ++attempt) {
        std::filesystem::path folder = parent / (prefix + std::to_string(random()));
        if (std::filesystem::create_directory(folder, error)) return folder;
    }
    throw std::runtime_error("cannot make a scratch folder: " + error.message());
}

// Sets the variable, or removes it when `value` is null.
inline void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value != nullptr ? value : "");
#else
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
#endif
}

}  // namespace vantrel::test
