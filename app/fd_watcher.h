// Watches a file descriptor for a loop that may block elsewhere (in the window layer's wait):
// a thread of its own waits with poll() until the descriptor is ready, calls `wake` once and
// then waits again only after the loop's thread has served the descriptor and called Rearm.
// The thread touches nothing but the descriptor's readiness and `wake`, which must be safe to
// call from any thread. The descriptor stays the caller's and must outlive the watcher.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vantrel::app {

class FdWatcher {
  public:
    // Starts fired: the first Serve of the caller finds out what is already pending.
    FdWatcher(int fd, std::function<void()> wake);
    ~FdWatcher();
    FdWatcher(const FdWatcher&) = delete;
    FdWatcher& operator=(const FdWatcher&) = delete;

    // True when the descriptor has been ready since the last Rearm (or none was made yet).
    bool Fired();
    // Watches again for `events` (poll's bits, e.g. POLLIN); also while it watches already, as
    // when output was queued meanwhile.
    void Rearm(short events);

  private:
    void Watch();
    void InterruptPoll();  // ends a poll under way, for a stop or new events

    const int fd_;
    const std::function<void()> wake_;
    int stop_fd_ = -1;  // an eventfd that ends the thread's poll: at shutdown or for new events

    std::mutex mutex_;
    std::condition_variable armed_changed_;
    bool armed_ = false;  // guarded by mutex_, as are the two below
    short events_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace vantrel::app
