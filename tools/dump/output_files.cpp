/*
 * Creates folders and writes whole files for the dump tool. Each failure prints one stderr line
 * and returns false.
 */
#include "tools/dump/output_files.h"

#include <cstdio>
#include <fstream>

namespace vantrel::dump {

bool CreateFolder(const std::filesystem::path& dir) {
    std::error_code error;
    // The error_code overload reports failure instead of throwing. A folder that already exists is
    // not an error.
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "vantrel-dump: cannot create %s: %s\n", dir.string().c_str(),
                     error.message().c_str());
    }
    return !error;
}

bool WriteFile(const std::filesystem::path& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    // If opening failed, the stream is already failed and write does nothing, so the single check
    // below covers both open and write.
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::fprintf(stderr, "vantrel-dump: cannot write %s\n", path.string().c_str());
    return static_cast<bool>(out);
}

}  // namespace vantrel::dump
