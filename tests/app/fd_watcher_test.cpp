// The watcher that wakes a blocked loop for a descriptor's traffic: one wake per readiness,
// none again until the loop has served and re-armed it, and a prompt stop while it polls.
#include "app/fd_watcher.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vantrel::app {
namespace {

using namespace std::chrono_literals;

// Counts wakes from the watcher's thread; the test waits for them with a limit.
class WakeCounter {
  public:
    void Wake() {
        std::lock_guard lock(mutex_);
        ++wakes_;
        changed_.notify_all();
    }
    // True when the count reaches `count` within `limit`.
    bool WaitFor(int count, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return wakes_ >= count; });
    }
    int Count() {
        std::lock_guard lock(mutex_);
        return wakes_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int wakes_ = 0;
};

class Pipe {
  public:
    Pipe() {
        if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
    }
    ~Pipe() {
        close(fds_[0]);
        close(fds_[1]);
    }
    int ReadEnd() const { return fds_[0]; }
    void Write() { ASSERT_EQ(write(fds_[1], "x", 1), 1); }
    void Drain() {
        char byte;
        ASSERT_EQ(read(fds_[0], &byte, 1), 1);
    }

  private:
    int fds_[2];
};

TEST(FdWatcherTest, WakesOncePerReadinessUntilRearmed) {
    Pipe pipe;
    ASSERT_GE(pipe.ReadEnd(), 0);
    WakeCounter counter;
    FdWatcher watcher(pipe.ReadEnd(), [&counter] { counter.Wake(); });
    EXPECT_TRUE(watcher.Fired()) << "the first serve must look at what is already pending";

    watcher.Rearm(POLLIN);
    EXPECT_FALSE(counter.WaitFor(1, 100ms)) << "woken with nothing to read";
    EXPECT_FALSE(watcher.Fired());

    pipe.Write();
    ASSERT_TRUE(counter.WaitFor(1, 5000ms)) << "no wake for a readable descriptor";
    EXPECT_TRUE(watcher.Fired());
    // Still readable, but not re-armed: the loop has not served it yet.
    EXPECT_FALSE(counter.WaitFor(2, 100ms)) << "woken again before the loop served";

    watcher.Rearm(POLLIN);  // re-armed without serving: still readable, so at once again
    ASSERT_TRUE(counter.WaitFor(2, 5000ms));
    pipe.Drain();
    watcher.Rearm(POLLIN);
    EXPECT_FALSE(counter.WaitFor(3, 100ms)) << "woken after the traffic was served";
}

// The loop may queue output while the watcher waits for input: watching for writability from
// then on must not wait for the input first.
TEST(FdWatcherTest, NewEventsTakeEffectWhilePolling) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    WakeCounter counter;
    {
        FdWatcher watcher(ends[0], [&counter] { counter.Wake(); });
        watcher.Rearm(POLLIN);
        std::this_thread::sleep_for(50ms);  // let the thread reach its poll
        EXPECT_FALSE(counter.WaitFor(1, 50ms)) << "woken with nothing to read";
        watcher.Rearm(POLLIN | POLLOUT);  // the socket takes writes at once
        EXPECT_TRUE(counter.WaitFor(1, 5000ms)) << "the poll under way kept the old events";
    }
    close(ends[0]);
    close(ends[1]);
}

TEST(FdWatcherTest, StopsWhilePolling) {
    Pipe pipe;
    ASSERT_GE(pipe.ReadEnd(), 0);
    WakeCounter counter;
    {
        FdWatcher watcher(pipe.ReadEnd(), [&counter] { counter.Wake(); });
        watcher.Rearm(POLLIN);
        std::this_thread::sleep_for(50ms);  // let the thread reach its poll
    }  // a destructor that cannot end the poll hangs here, and the test's timeout fails it
    EXPECT_EQ(counter.Count(), 0) << "stopping woke the loop";
}

}  // namespace
}  // namespace vantrel::app
