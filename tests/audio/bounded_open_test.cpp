// The bounded open with a stand-in for the player: an open that hangs until the test lets it go,
// and an object whose release takes a while. Run under valgrind too, which sees a lock released
// in memory that was freed.
#include "platform/audio/bounded_open.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace vantrel::test {
namespace {

using namespace std::chrono_literals;

// Counts the releases of the objects it stands for; a release takes `release_time`.
struct Opened {
    Opened(std::chrono::milliseconds release_time, std::atomic<int>* released)
        : release_time(release_time), released(released) {}
    Opened(const Opened&) = delete;
    std::chrono::milliseconds release_time;
    std::atomic<int>* released;
    ~Opened() {
        std::this_thread::sleep_for(release_time);
        released->fetch_add(1);
    }
};

class Gate {
  public:
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

struct RetryCase {
    const char* name;
    std::chrono::milliseconds release_time;  // how long the abandoned object takes to go
    std::chrono::milliseconds retry_after;   // from the hung open's end to the first retry
};

class BoundedOpenRetryTest : public ::testing::TestWithParam<RetryCase> {};

// An open given up on, then let go, then retried: the retry must not begin before the abandoned
// object has been released, and nothing may touch the given-up open's state once it is freed.
TEST_P(BoundedOpenRetryTest, RetryBeginsOnlyAfterTheAbandonedObjectIsReleased) {
    const RetryCase& c = GetParam();
    audio::BoundedOpener<Opened> opener;
    std::atomic<int> released{0};
    Gate gate;
    auto hung = opener.Open(
        [&] {
            gate.Wait();
            return std::make_unique<Opened>(c.release_time, &released);
        },
        20ms);
    EXPECT_EQ(hung, nullptr) << "the hung open was not given up on";

    bool called = false;
    EXPECT_EQ(opener.Open(
                  [&] {
                      called = true;
                      return std::unique_ptr<Opened>();
                  },
                  1s),
              nullptr);
    EXPECT_FALSE(called) << "a second open began while the first one still hung";

    gate.Open();
    std::this_thread::sleep_for(c.retry_after);
    int released_when_retried = -1;
    std::unique_ptr<Opened> retried;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!retried && std::chrono::steady_clock::now() < deadline) {
        retried = opener.Open(
            [&] {
                released_when_retried = released.load();
                return std::make_unique<Opened>(0ms, &released);
            },
            5s);
        if (!retried) std::this_thread::sleep_for(2ms);
    }
    ASSERT_NE(retried, nullptr) << "the retry never got through";
    EXPECT_EQ(released_when_retried, 1) << "the retry began before the abandoned object was gone";
    retried.reset();
    EXPECT_EQ(released.load(), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundedOpenRetryTest,
                         ::testing::Values(RetryCase{"QuickReleaseRetriedLater", 0ms, 200ms},
                                           RetryCase{"SlowReleaseRetriedAtOnce", 300ms, 0ms},
                                           RetryCase{"SlowReleaseRetriedDuringIt", 300ms, 50ms}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BoundedOpenTest, AnOpenWithinTheLimitIsHandedOverAndAThrowIsAFailure) {
    audio::BoundedOpener<Opened> opener;
    std::atomic<int> released{0};
    auto opened = opener.Open([&] { return std::make_unique<Opened>(0ms, &released); }, 5s);
    EXPECT_NE(opened, nullptr);
    EXPECT_EQ(opener.Open([]() -> std::unique_ptr<Opened> { throw 1; }, 5s), nullptr);
    opened.reset();
    EXPECT_EQ(released.load(), 1);
}

}  // namespace
}  // namespace vantrel::test
