#include "app/fd_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace vantrel::app {

FdWatcher::FdWatcher(int fd, std::function<void()> wake) : fd_(fd), wake_(std::move(wake)) {
    stop_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop_fd_ < 0) throw std::runtime_error("no eventfd for the watcher");
    thread_ = std::thread(&FdWatcher::Watch, this);
}

FdWatcher::~FdWatcher() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    armed_changed_.notify_all();
    const uint64_t one = 1;
    // Ends a poll that is under way; the counter cannot overflow from one write.
    [[maybe_unused]] const ssize_t written = write(stop_fd_, &one, sizeof one);
    thread_.join();
    close(stop_fd_);
}

bool FdWatcher::Fired() {
    std::lock_guard lock(mutex_);
    return !armed_;
}

void FdWatcher::Rearm(short events) {
    {
        std::lock_guard lock(mutex_);
        armed_ = true;
        events_ = events;
    }
    armed_changed_.notify_all();
}

void FdWatcher::Watch() {
    std::unique_lock lock(mutex_);
    for (;;) {
        armed_changed_.wait(lock, [this] { return stopping_ || armed_; });
        if (stopping_) return;
        pollfd fds[2] = {{fd_, events_, 0}, {stop_fd_, POLLIN, 0}};
        lock.unlock();
        int ready = poll(fds, 2, -1);
        lock.lock();
        if (stopping_) return;
        if (ready < 0 && errno == EINTR) continue;
        // Ready, or poll itself failed: either way the loop's thread must look at the
        // descriptor, and it is not watched again until it has.
        armed_ = false;
        lock.unlock();
        wake_();
        lock.lock();
    }
}

}  // namespace vantrel::app
