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
    InterruptPoll();
    thread_.join();
    close(stop_fd_);
}

bool FdWatcher::Fired() {
    std::lock_guard lock(mutex_);
    return !armed_;
}

void FdWatcher::Rearm(short events) {
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        // Armed already: a poll may be under way with the old events.
        changed = armed_ && events_ != events;
        armed_ = true;
        events_ = events;
    }
    armed_changed_.notify_all();
    if (changed) InterruptPoll();
}

void FdWatcher::InterruptPoll() {
    const uint64_t one = 1;
    // The counter cannot overflow: the thread reads it back after every poll it ends.
    [[maybe_unused]] const ssize_t written = write(stop_fd_, &one, sizeof one);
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
        if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = read(stop_fd_, &count, sizeof count);
            // Only told to poll again, with the events as they are now.
            if (fds[0].revents == 0) continue;
        }
        // Ready, or poll itself failed: either way the loop's thread must look at the
        // descriptor, and it is not watched again until it has.
        armed_ = false;
        lock.unlock();
        wake_();
        lock.lock();
    }
}

}  // namespace vantrel::app
