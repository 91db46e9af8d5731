#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/window/message_box.h"

namespace vantrel::window {

namespace {

constexpr char kStop = 0;  // any other byte on the pipe is a signal's number
constexpr int kKillAgainMs = 50;

// The write end of the pipe the signal handler reports to; -1 while no box is up.
volatile sig_atomic_t signal_pipe = -1;

void ReportSignal(int number) {
    const int saved_errno = errno;
    const int fd = signal_pipe;
    if (fd >= 0) {
        const char byte = static_cast<char>(number);
        (void)!write(fd, &byte, 1);
    }
    errno = saved_errno;
}

// Kills every child process of this one. The program starts none of its own; a child that
// lives while a box is up is the one that shows it.
void KillChildren() {
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return;
    const pid_t self = getpid();
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0) continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        FILE* stat = std::fopen(path, "r");
        if (stat == nullptr) continue;
        char line[512] = {};
        const bool read = std::fgets(line, sizeof line, stat) != nullptr;
        std::fclose(stat);
        // "pid (name) state ppid ...": the name may hold spaces and parentheses itself.
        const char* name_end = read ? std::strrchr(line, ')') : nullptr;
        char state = 0;
        long parent = 0;
        if (name_end != nullptr && std::sscanf(name_end + 1, " %c %ld", &state, &parent) == 2 &&
            parent == self) {
            kill(static_cast<pid_t>(pid), SIGKILL);
        }
    }
    closedir(proc);
}

// While it lives, SIGTERM and SIGINT are reported through a pipe to a thread that ends the
// box's process; the signal handlers that were there before (SDL's) come back afterwards.
class SignalsCloseBox {
  public:
    SignalsCloseBox() {
        if (pipe2(fds_, O_CLOEXEC) != 0) return;
        signal_pipe = fds_[1];
        Take(SIGTERM, old_term_);
        Take(SIGINT, old_int_);
        watcher_ = std::thread([this] { Watch(); });
    }
    ~SignalsCloseBox() { Finish(); }
    SignalsCloseBox(const SignalsCloseBox&) = delete;
    SignalsCloseBox& operator=(const SignalsCloseBox&) = delete;

    // Gives the signals back to the handlers they had before; true when one came meanwhile.
    bool Finish() {
        if (!watcher_.joinable()) return interrupted_;
        sigaction(SIGTERM, &old_term_, nullptr);
        sigaction(SIGINT, &old_int_, nullptr);
        signal_pipe = -1;
        (void)!write(fds_[1], &kStop, 1);
        watcher_.join();
        close(fds_[0]);
        close(fds_[1]);
        return interrupted_;
    }

  private:
    // A signal the process was started to ignore (SIGINT in a script's background job) stays
    // ignored.
    static void Take(int number, struct sigaction& old) {
        sigaction(number, nullptr, &old);
        if ((old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_IGN) return;
        struct sigaction action {};
        action.sa_handler = ReportSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(number, &action, nullptr);
    }

    void Watch() {
        for (;;) {
            pollfd wake{fds_[0], POLLIN, 0};
            // Once interrupted, the box's process is killed again until the box returns: the
            // signal may have come before SDL started that process.
            const int ready = poll(&wake, 1, interrupted_ ? kKillAgainMs : -1);
            if (ready > 0) {
                char bytes[16];
                const ssize_t count = read(fds_[0], bytes, sizeof bytes);
                for (ssize_t i = 0; i < count; ++i) {
                    if (bytes[i] == kStop) return;
                    interrupted_ = true;
                }
            } else if (ready < 0 && errno != EINTR) {
                return;
            }
            if (interrupted_) KillChildren();
        }
    }

    int fds_[2] = {-1, -1};
    struct sigaction old_term_ {};
    struct sigaction old_int_ {};
    bool interrupted_ = false;  // written by the watcher, read after its join
    std::thread watcher_;
};

}  // namespace

MessageBoxOutcome ShowMessageBox(Uint32 kind, const std::string& caption, const std::string& text,
                                 SDL_Window* parent) {
    SignalsCloseBox signals;
    const int result = SDL_ShowSimpleMessageBox(kind, caption.c_str(), text.c_str(), parent);
    if (signals.Finish()) return MessageBoxOutcome::Interrupted;
    return result == 0 ? MessageBoxOutcome::Dismissed : MessageBoxOutcome::Failed;
}

}  // namespace vantrel::window
