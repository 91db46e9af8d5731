// vantrel-songc INPUT.song OUTPUT.xm|OUTPUT.it: compiles one song source into one module file.
// On any fault it prints "file:line: what is wrong" (or "file: what is wrong"), exits with 1 and
// writes no module. The only file it ever removes is its own temporary one, so a mistyped or
// swapped command line cannot destroy a song source, an earlier module or a folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tools/modwriter/song_compiler.h"

namespace {

using vantrel::modwriter::Format;

int Fail(const std::string& where, int line, const std::string& what) {
    std::cerr << where;
    if (line > 0) std::cerr << ':' << line;
    std::cerr << ": " << what << '\n';
    return 1;
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now and reports whether the close succeeded (a full disk may show only here).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

  private:
    int fd_;
};

// Reads at most `limit` bytes: enough for the compiler to see that a source is too large,
// without reading an endless input such as /dev/zero to its end.
std::optional<std::string> ReadUpTo(int fd, size_t limit) {
    std::string text;
    char buffer[65536];
    while (text.size() < limit) {
        const ssize_t got = read(fd, buffer, std::min(sizeof buffer, limit - text.size()));
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

// Writes the module to a new temporary file beside `output` and renames it into place, so a
// reader never sees half a module and no other file is ever truncated. Returns 0, or the errno
// of the step that failed, with the temporary file gone and `output` untouched.
int WriteModuleFile(const std::string& output, const std::vector<uint8_t>& bytes) {
    std::string partial = output + ".partial-XXXXXX";
    FileDescriptor fd(mkstemp(partial.data()));
    if (fd.get() < 0) return errno;
    // mkstemp makes the file private; a module is as readable as any file the user creates.
    const mode_t mask = umask(0);
    umask(mask);
    int error = 0;
    if (fchmod(fd.get(), 0666 & ~mask) != 0 || !WriteAll(fd.get(), bytes)) error = errno;
    if (!fd.Close() && error == 0) error = errno;
    if (error == 0 && rename(partial.c_str(), output.c_str()) != 0) error = errno;
    if (error != 0) unlink(partial.c_str());
    return error;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: vantrel-songc INPUT.song OUTPUT.xm|OUTPUT.it\n";
        return 2;
    }
    const std::string input = argv[1];
    const std::string output = argv[2];

    FileDescriptor in(open(input.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat source {};
    if (in.get() < 0 || fstat(in.get(), &source) != 0) {
        return Fail(input, 0, std::string("cannot open the song source: ") + strerror(errno));
    }
    if (S_ISDIR(source.st_mode)) return Fail(input, 0, "is a directory");
    // Links included: a module written over its own source would destroy the song.
    struct stat target {};
    if (stat(output.c_str(), &target) == 0) {
        if (S_ISDIR(target.st_mode)) return Fail(output, 0, "is a directory");
        if (target.st_dev == source.st_dev && target.st_ino == source.st_ino) {
            return Fail(output, 0, "is the song source itself; the module needs a name of its own");
        }
    }

    const std::optional<std::string> text =
        ReadUpTo(in.get(), vantrel::modwriter::kMaxSourceBytes + 1);
    if (!text)
        return Fail(input, 0, std::string("cannot read the song source: ") + strerror(errno));

    vantrel::modwriter::CompiledSong song;
    try {
        song = vantrel::modwriter::CompileSong(*text);
    } catch (const vantrel::modwriter::SongError& e) {
        return Fail(input, e.line(), e.what());
    }
    const std::string want = song.format == Format::kXm ? ".xm" : ".it";
    const std::filesystem::path name = std::filesystem::path(output).filename();
    if (name.extension() != want) {
        return Fail(
            input, 0,
            "the song is '" + want.substr(1) + "' but the output is named " + name.string());
    }
    if (const int error = WriteModuleFile(output, song.bytes); error != 0) {
        return Fail(output, 0, std::string("cannot write the module: ") + strerror(error));
    }
    return 0;
}
