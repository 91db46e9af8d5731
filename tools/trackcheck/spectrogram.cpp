#include "tools/trackcheck/spectrogram.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace vantrel::trackcheck {
namespace {

// Wide enough to see bars and drum hits, tall enough to read where the sound stops.
constexpr const char* kWidth = "1200";
constexpr const char* kHeight = "257";

}  // namespace

SpectrogramWriter::SpectrogramWriter(const std::string& png_path, int rate,
                                     const std::string& title, double seconds)
    : png_path_(png_path) {
    // sox reports a picture it cannot write only on its error output, with exit status 0, so
    // the picture's existence afterwards is the test: none may be left from an earlier run.
    std::error_code ignored;
    std::filesystem::remove(png_path_, ignored);
    // A socket rather than a pipe: sent to with MSG_NOSIGNAL, a sox that stops early shows up
    // as EPIPE and then as its exit status, without a SIGPIPE that would end the whole process.
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        throw std::runtime_error("cannot make a socket for sox");
    }
    const std::string rate_text = std::to_string(rate);
    // Fed through a stream, sox cannot know the length and would draw 100 pixels a second,
    // showing only the first 12 s: tell it how long the track is.
    const std::string seconds_text = std::to_string(std::max(seconds, 0.1));
    std::vector<std::string> args = {
        "sox", "-q",    "-t", "raw",        "-r", rate_text, "-e",  "floating-point", "-b", "32",
        "-c",  "2",     "-L", "-",          "-n", "remix",   "1,2", "spectrogram",    "-x", kWidth,
        "-y",  kHeight, "-d", seconds_text, "-t", title,     "-o",  png_path};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    const int failed = posix_spawnp(&sox_, "sox", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    if (failed) {
        close(ends[1]);
        sox_ = -1;
        throw std::runtime_error("cannot start sox for " + png_path + ": " + std::strerror(failed));
    }
    input_ = ends[1];
}

SpectrogramWriter::~SpectrogramWriter() {
    if (input_ >= 0) close(input_);
    if (sox_ > 0) {
        int status = 0;
        waitpid(sox_, &status, 0);
    }
}

void SpectrogramWriter::Add(const float* stereo, size_t frames) {
    const char* bytes = reinterpret_cast<const char*>(stereo);
    size_t left = frames * 2 * sizeof(float);
    while (left > 0 && input_ >= 0) {
        const ssize_t n = send(input_, bytes, left, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // sox went away; Finish reports how it ended.
            close(input_);
            input_ = -1;
            return;
        }
        bytes += n;
        left -= static_cast<size_t>(n);
    }
}

void SpectrogramWriter::Finish() {
    if (input_ >= 0) close(input_);
    input_ = -1;
    int status = 0;
    const pid_t waited = waitpid(sox_, &status, 0);
    sox_ = -1;
    std::error_code missing;
    if (waited < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::filesystem::file_size(png_path_, missing) == 0 || missing) {
        throw std::runtime_error("sox could not draw " + png_path_);
    }
}

}  // namespace vantrel::trackcheck
