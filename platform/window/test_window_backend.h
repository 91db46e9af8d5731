// A window backend without a display, for tests and headless runs: events come from a queue
// the test fills, presents copy the frame into `LastPresented`, and every form operation is
// recorded in `Calls` so that tests can check their order.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace vantrel::window {

class TestWindowBackend : public WindowBackend {
  public:
    bool CreateMainWindow(std::string_view caption, int client_width, int client_height) override;
    bool Show() override;
    void Raise() override;
    void SetCaption(std::string_view caption) override;
    bool PollEvent(Event& event) override;
    void WaitEvent(Event& event) override;
    // On an empty queue the wait times out at once, counted in TimedOutWaits.
    bool WaitEventTimeout(Event& event, int milliseconds) override;
    void Present(paint::PaintBox32& paint_box) override;
    // Nothing paces the presents: delivers one of ArrivingBeforePresent, if any, and never
    // waits.
    bool WaitEventBeforePresent(Event& event) override;
    void ShowWarning(std::string_view text) override;
    int Left() const override { return left_; }
    int Top() const override { return top_; }
    void SetLeft(int left) override;
    void SetTop(int top) override;
    void SetBorderStyle(BorderStyle style) override;
    void SetCursorVisible(bool visible) override;
    const char* LastError() const override { return "test backend"; }

    // Events to deliver, oldest first. WaitEvent on an empty queue delivers a Close, so a
    // loop under test can never block for ever.
    std::deque<Event> Pending;
    // Events that arrive while a frame waits for its present, one a wait.
    std::deque<Event> ArrivingBeforePresent;
    std::vector<std::string> Calls;
    std::vector<std::string> Warnings;
    std::vector<uint32_t> LastPresented;  // the paint box's area, row by row
    int PresentCount = 0;
    int TimedOutWaits = 0;
    bool Created = false;
    bool Shown = false;
    std::string Caption;
    BorderStyle Border = BorderStyle::Dialog;
    bool CursorVisible = true;
    // Refuses window creation, to exercise that failure path.
    bool FailCreate = false;

  private:
    int left_ = 312;
    int top_ = 234;
};

}  // namespace vantrel::window
