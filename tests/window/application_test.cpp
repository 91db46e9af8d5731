#include "platform/window/application.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/paint/paint_box32.h"
#include "platform/window/test_window_backend.h"

namespace vantrel::window {
namespace {

Event Key(uint16_t key) {
    Event event(Event::Type::KeyDown);
    event.key = key;
    return event;
}

// An application whose idle handler draws a "frame" (and asks for a repaint) and whose key
// handler notes the key, all into one trace of what happened in which order.
struct Loop {
    Loop() : application(backend) {
        paint_box.SetSize(4, 3);
        application.SetPaintBox(&paint_box);
        application.SetIdleHandler([this](bool& done) {
            trace.push_back("frame");
            done = keep_waiting;
            application.Invalidate();
        });
        application.SetKeyDownHandler([this](uint16_t& key, ShiftState, bool) {
            trace.push_back("key " + std::to_string(key));
            if (key == kVkEscape) application.Terminate();
        });
    }

    // Runs passes, noting each present, until the loop ends or `passes` have run.
    void Run(int passes) {
        for (int i = 0; i < passes; ++i) {
            const int presents = backend.PresentCount;
            if (!application.RunOnePass()) {
                trace.push_back("end");
                return;
            }
            if (backend.PresentCount != presents) trace.push_back("present");
        }
    }

    TestWindowBackend backend;
    paint::PaintBox32 paint_box;
    Application application;
    std::vector<std::string> trace;
    bool keep_waiting = false;
};

TEST(ApplicationTest, FramesAlternateWithRepaints) {
    Loop loop;
    loop.Run(6);
    EXPECT_EQ(loop.trace, (std::vector<std::string>{"frame", "present", "frame", "present", "frame",
                                                    "present"}));
}

TEST(ApplicationTest, PendingEventsComeBeforeTheRepaint) {
    Loop loop;
    loop.Run(1);  // a frame, which asks for a repaint
    loop.backend.Pending = {Key(kVkDown), Key(kVkUp), Event(Event::Type::Expose)};
    loop.Run(6);
    // The expose merges with the repaint already asked for: one present between two frames.
    EXPECT_EQ(loop.trace, (std::vector<std::string>{"frame", "key 40", "key 38", "present", "frame",
                                                    "present"}));
}

TEST(ApplicationTest, EventsArrivingBeforeThePresentComeBeforeIt) {
    Loop loop;
    loop.Run(1);
    loop.backend.ArrivingBeforePresent = {Key(kVkReturn), Key(kVkDown)};
    loop.Run(4);
    // The frame already drawn is still presented, once, after them.
    EXPECT_EQ(loop.trace,
              (std::vector<std::string>{"frame", "key 13", "key 40", "present", "frame"}));
}

TEST(ApplicationTest, RunUntilFirstPresentStopsAfterIt) {
    struct Case {
        const char* name;
        std::deque<Event> pending;
        std::vector<std::string> trace;
    };
    const Case cases[] = {
        {"a frame and its present", {Key(kVkDown)}, {"key 40", "frame", "present"}},
        {"hidden: nothing to wait for", {Event(Event::Type::Hidden)}, {}},
        {"ended first", {Key(kVkEscape)}, {"key 27"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loop loop;
        loop.backend.Pending = c.pending;
        const int presents = loop.backend.PresentCount;
        loop.application.RunUntilFirstPresent();
        if (loop.backend.PresentCount != presents) loop.trace.push_back("present");
        EXPECT_EQ(loop.trace, c.trace);
    }
}

TEST(ApplicationTest, DoneTrueWaitsForTheNextEvent) {
    Loop loop;
    loop.keep_waiting = true;
    loop.Run(1);
    // The frame asked for a repaint, so the loop did not block; the repaint follows.
    loop.Run(1);
    EXPECT_EQ(loop.trace, (std::vector<std::string>{"frame", "present"}));
    loop.application.SetIdleHandler([&loop](bool&) { loop.trace.push_back("idle"); });
    loop.backend.Pending = {};
    // Nothing pending: the idle pass blocks for the next event, which the test backend
    // delivers as a close; the loop then ends.
    loop.Run(3);
    EXPECT_EQ(loop.trace, (std::vector<std::string>{"frame", "present", "idle", "end"}));
}

// Another source of work (a bus connection) is served at the start of every pass; a Wake
// event ends a blocked wait and does nothing else, so the pass after it serves the source.
TEST(ApplicationTest, WakeEndsTheWaitForThePassHandler) {
    Loop loop;
    bool woken = false;
    // The wake comes while the first idle pass runs, so the wait that follows receives it.
    loop.application.SetIdleHandler([&](bool&) {
        loop.trace.push_back("idle");
        if (!woken) loop.backend.Pending = {Event(Event::Type::Wake)};
        woken = true;
    });
    loop.application.SetPassHandler([&loop] { loop.trace.push_back("serve"); });
    loop.Run(5);
    // The second wait finds nothing and gets the test backend's close.
    EXPECT_EQ(loop.trace,
              (std::vector<std::string>{"serve", "idle", "serve", "idle", "serve", "end"}));
}

TEST(ApplicationTest, TerminateHandlesWhatIsPendingWithoutAnotherFrame) {
    Loop loop;
    loop.Run(1);
    loop.backend.Pending = {Key(kVkEscape), Key(kVkReturn), Event(Event::Type::Expose)};
    loop.Run(10);
    EXPECT_EQ(loop.trace, (std::vector<std::string>{"frame", "key 27", "key 13", "end"}));
    EXPECT_EQ(loop.backend.PresentCount, 0);
}

TEST(ApplicationTest, CloseEndsTheLoop) {
    Loop loop;
    loop.backend.Pending = {Event(Event::Type::Close)};
    loop.Run(5);
    EXPECT_EQ(loop.trace, (std::vector<std::string>{"end"}));
    EXPECT_TRUE(loop.application.Terminated());
}

TEST(ApplicationTest, HiddenWindowGetsNoFrameAndNoRepaint) {
    Loop loop;
    loop.Run(1);  // a frame, which asks for a repaint
    loop.backend.Pending = {Event(Event::Type::Hidden)};
    loop.Run(4);
    // Nothing pending while hidden: instead of drawing, the pass blocks for the next event,
    // which the test backend delivers as a close.
    EXPECT_EQ(loop.trace, (std::vector<std::string>{"frame", "end"}));
    EXPECT_EQ(loop.backend.PresentCount, 0);
}

TEST(ApplicationTest, ShownAgainRepaintsThenDrawsOn) {
    Loop loop;
    loop.Run(1);
    loop.backend.Pending = {Event(Event::Type::Hidden), Key(kVkDown), Event(Event::Type::Shown)};
    loop.Run(6);
    // Keys still arrive while hidden; once shown, the last frame is copied, then frames go on.
    EXPECT_EQ(loop.trace,
              (std::vector<std::string>{"frame", "key 40", "present", "frame", "present"}));
    EXPECT_TRUE(loop.application.WindowSeen());
}

// The watch runs before every frame, and while the window is hidden on every pass: a watch
// that asks for more keeps a hidden loop from resting longer than the limit, one that does not
// lets it rest until the next event.
TEST(ApplicationTest, WatchRunsBeforeFramesAndKeepsAHiddenLoopAwake) {
    Loop loop;
    int wanted_looks = 4;
    loop.application.SetWatchHandler([&] {
        loop.trace.push_back("watch");
        return --wanted_looks > 0;
    });
    loop.Run(1);
    loop.backend.Pending = {Event(Event::Type::Hidden)};
    loop.Run(6);
    EXPECT_EQ(loop.trace,
              (std::vector<std::string>{"watch", "frame", "watch", "watch", "watch", "end"}));
    EXPECT_EQ(loop.backend.TimedOutWaits, 2) << "the rests with a limit";
    EXPECT_EQ(loop.backend.PresentCount, 0);
}

TEST(ApplicationTest, RepaintCopiesThePaintBox) {
    Loop loop;
    loop.paint_box.Buffer().Clear(0xFF123456);
    loop.Run(2);
    EXPECT_EQ(loop.backend.LastPresented, std::vector<uint32_t>(12, 0xFF123456));
}

}  // namespace
}  // namespace vantrel::window
