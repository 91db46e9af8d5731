#include "music/new_file.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace vantrel::music {

namespace {

// The system's reason for the last failed stream operation, where the C library gave one.
std::string LastError(const char* fallback) {
    return errno != 0 ? std::generic_category().message(errno) : fallback;
}

// Hidden, in the same folder, ending in ".part".
std::filesystem::path TemporaryName(const std::filesystem::path& target) {
    // Joined as paths, not as narrow strings, so that any name the system allows survives.
    std::filesystem::path name(".");
    name += target.filename();
    name += ".part";
    std::filesystem::path temporary = target;
    temporary.replace_filename(name);
    return temporary;
}

}  // namespace

std::string WriteNewFile(const std::filesystem::path& target, std::span<const std::byte> bytes) {
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, error)))
        return "the file exists";
    const std::filesystem::path temporary = TemporaryName(target);
    std::string reason;
    {
        errno = 0;
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return LastError("cannot be created");
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // A full disk may show only when the last buffer goes out, so the close is checked too.
        if (out) out.close();
        if (!out) reason = LastError("cannot be written");
    }
    // The target may have appeared while the bytes were written; a rename would replace it.
    if (reason.empty() && std::filesystem::exists(std::filesystem::symlink_status(target, error)))
        reason = "the file exists";
    if (reason.empty()) {
        std::filesystem::rename(temporary, target, error);
        if (error) reason = error.message();
    }
    if (!reason.empty()) std::filesystem::remove(temporary, error);
    return reason;
}

}  // namespace vantrel::music
