#include "platform/window/application.h"

namespace vantrel::window {

void Application::Run() {
    while (RunOnePass()) {
    }
}

void Application::RunUntilFirstPresent() {
    while (!presented_ && window_seen_ && RunOnePass()) {
    }
}

bool Application::RunOnePass() {
    if (on_pass_) on_pass_();
    Event event;
    if (backend_.PollEvent(event)) {
        Dispatch(event);
        return true;
    }
    if (terminated_) return false;
    if (!window_seen_) {
        // Nothing to show the frames to: rest until something happens, or until the watch
        // is due. A pending repaint waits for the window to show again.
        if (!(on_watch_ && on_watch_())) {
            backend_.WaitEvent(event);
        } else if (!backend_.WaitEventTimeout(event, kWatchMilliseconds)) {
            return true;
        }
        Dispatch(event);
        return true;
    }
    if (repaint_pending_) {
        // A message that arrives while the frame waits for its present is handled before it,
        // as one that was pending: a key acts at once, not one frame later.
        if (backend_.WaitEventBeforePresent(event)) {
            Dispatch(event);
            return true;
        }
        repaint_pending_ = false;
        if (paint_box_ != nullptr) backend_.Present(*paint_box_);
        presented_ = true;
        return true;
    }
    if (on_watch_) on_watch_();
    bool done = true;
    if (on_idle_) on_idle_(done);
    if (done && !repaint_pending_ && !terminated_) {
        backend_.WaitEvent(event);
        Dispatch(event);
    }
    return true;
}

void Application::Dispatch(const Event& event) {
    switch (event.type) {
        case Event::Type::KeyDown:
            if (on_key_down_) {
                uint16_t key = event.key;
                on_key_down_(key, event.shift, event.repeat);
            }
            break;
        case Event::Type::Close:
            Terminate();
            break;
        case Event::Type::Expose:
            Invalidate();
            break;
        case Event::Type::Hidden:
            window_seen_ = false;
            break;
        case Event::Type::Shown:
            window_seen_ = true;
            Invalidate();
            break;
        case Event::Type::Wake:
            break;  // the next pass serves what woke the loop
    }
}

}  // namespace vantrel::window
