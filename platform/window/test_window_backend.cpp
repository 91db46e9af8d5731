/*
 * The display-less backend works by recording and replaying: each form operation appends its name
 * to Calls, with its argument where there is one, before it changes the public field a test reads.
 * Events are taken from the front of the Pending and ArrivingBeforePresent deques, and Present
 * paints the whole paint box into LastPresented.
 */
#include "platform/window/test_window_backend.h"

#include "platform/paint/paint_box32.h"

namespace vantrel::window {

bool TestWindowBackend::CreateMainWindow(std::string_view caption, int, int) {
    Calls.push_back("CreateMainWindow");
    // The call is logged before the refusal, so a failed attempt still shows in Calls while
    // Created and Caption keep their earlier values.
    if (FailCreate) return false;
    Created = true;
    Caption = caption;
    return true;
}

bool TestWindowBackend::Show() {
    Calls.push_back("Show");
    Shown = true;
    return true;
}

void TestWindowBackend::Raise() {
    Calls.push_back("Raise");
}

void TestWindowBackend::SetCaption(std::string_view caption) {
    Calls.push_back("SetCaption");
    Caption = caption;
}

bool TestWindowBackend::PollEvent(Event& event) {
    if (Pending.empty()) return false;
    event = Pending.front();
    Pending.pop_front();
    return true;
}

void TestWindowBackend::WaitEvent(Event& event) {
    if (!PollEvent(event)) event = Event{Event::Type::Close};
}

bool TestWindowBackend::WaitEventTimeout(Event& event, int) {
    if (PollEvent(event)) return true;
    ++TimedOutWaits;
    return false;
}

bool TestWindowBackend::WaitEventBeforePresent(Event& event) {
    if (ArrivingBeforePresent.empty()) return false;
    event = ArrivingBeforePresent.front();
    ArrivingBeforePresent.pop_front();
    return true;
}

void TestWindowBackend::Present(paint::PaintBox32& paint_box) {
    ++PresentCount;
    // The buffer is refilled with zeros at Width times Height before Paint writes into it; the
    // product is taken in size_t, so 400 x 300 gives 120000 entries with no int overflow.
    LastPresented.assign(static_cast<std::size_t>(paint_box.Width()) * paint_box.Height(), 0);
    paint_box.Paint(LastPresented.data(), paint_box.Width());
}

void TestWindowBackend::ShowWarning(std::string_view text) {
    Calls.push_back("ShowWarning");
    Warnings.emplace_back(text);
}

void TestWindowBackend::SetLeft(int left) {
    Calls.push_back("SetLeft " + std::to_string(left));
    left_ = left;
}

void TestWindowBackend::SetTop(int top) {
    Calls.push_back("SetTop " + std::to_string(top));
    top_ = top;
}

void TestWindowBackend::SetBorderStyle(BorderStyle style) {
    // Any style other than None is recorded as Dialog.
    Calls.push_back(style == BorderStyle::None ? "SetBorderStyle None" : "SetBorderStyle Dialog");
    Border = style;
}

void TestWindowBackend::SetCursorVisible(bool visible) {
    Calls.push_back(visible ? "SetCursorVisible true" : "SetCursorVisible false");
    CursorVisible = visible;
}

}  // namespace vantrel::window
