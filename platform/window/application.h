// The application object: the message loop with its idle event. One pass dispatches one
// pending event, or, when none is pending, raises the idle event with `Done` preset to true;
// `Done` false goes straight on to the next pass, `Done` true blocks until the next event. A
// repaint request is handled after every other pending event, so it falls once between two
// frames. While the window is hidden or minimised the loop raises no idle event and copies
// nothing: it blocks until the next event, so no frame is drawn until the window shows again.
// Main thread only.
#pragma once

#include <functional>

#include "platform/window/window.h"

namespace vantrel::window {

class Application {
  public:
    using IdleHandler = std::function<void(bool& done)>;
    using KeyDownHandler = std::function<void(uint16_t& key, ShiftState shift, bool repeat)>;
    using PassHandler = std::function<void()>;

    explicit Application(WindowBackend& backend) : backend_(backend) {}

    // The paint box whose area a repaint copies to the window.
    void SetPaintBox(paint::PaintBox32* paint_box) { paint_box_ = paint_box; }

    void SetIdleHandler(IdleHandler handler) { on_idle_ = std::move(handler); }
    void SetKeyDownHandler(KeyDownHandler handler) { on_key_down_ = std::move(handler); }
    // Runs at the start of every pass: serves another source of work on the loop's thread. A
    // blocked loop learns of that work from a Wake event, which ends the wait.
    void SetPassHandler(PassHandler handler) { on_pass_ = std::move(handler); }

    // Work that goes on whether or not frames are drawn (continuous play following the music):
    // runs on every pass that raises the idle event, just before it, and while the window is
    // hidden on every pass before the loop rests; while it returns true, that rest lasts at most
    // kWatchMilliseconds, so it runs at least that often.
    using WatchHandler = std::function<bool()>;
    static constexpr int kWatchMilliseconds = 200;
    void SetWatchHandler(WatchHandler handler) { on_watch_ = std::move(handler); }

    // Asks for the paint box to be copied to the window once no other event is pending.
    void Invalidate() { repaint_pending_ = true; }
    // Ends the loop: what is still pending is handled, then the loop returns without
    // another idle pass or repaint.
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    // False between a Hidden event and the next Shown event.
    bool WindowSeen() const { return window_seen_; }

    // Runs passes until terminated.
    void Run();
    // Runs passes until the first frame has been presented, the window is hidden or the loop
    // has ended, so that what the first frame does not need can start after it.
    void RunUntilFirstPresent();
    // One pass of the loop; false once the loop has ended.
    bool RunOnePass();

  private:
    void Dispatch(const Event& event);

    WindowBackend& backend_;
    paint::PaintBox32* paint_box_ = nullptr;
    IdleHandler on_idle_;
    KeyDownHandler on_key_down_;
    PassHandler on_pass_;
    WatchHandler on_watch_;
    bool repaint_pending_ = false;
    bool presented_ = false;
    bool terminated_ = false;
    bool window_seen_ = true;
};

}  // namespace vantrel::window
