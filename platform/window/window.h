// The windowing layer: one main window with a 400 x 300 client area, its events, the copy of
// the back buffer to the screen, and the modal warning dialog. Portable code talks to the
// `WindowBackend` interface; `SdlWindowBackend` is the real one, `TestWindowBackend` runs
// without a display. Everything runs on the one thread of the message loop.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantrel::paint {
class PaintBox32;
}

namespace vantrel::window {

// Virtual-key codes of the keys the program knows.
inline constexpr uint16_t kVkReturn = 13;
inline constexpr uint16_t kVkEscape = 27;
inline constexpr uint16_t kVkUp = 38;
inline constexpr uint16_t kVkDown = 40;
// The keyboard's media keys.
inline constexpr uint16_t kVkMediaNextTrack = 0xB0;
inline constexpr uint16_t kVkMediaPrevTrack = 0xB1;
inline constexpr uint16_t kVkMediaStop = 0xB2;
inline constexpr uint16_t kVkMediaPlayPause = 0xB3;

struct ShiftState {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

enum class BorderStyle { Dialog, None };

struct Event {
    enum class Type {
        KeyDown,  // key, shift, repeat
        Close,    // the close button, the window manager's close request, SIGTERM/SIGINT
        Expose,   // part of the window must be drawn again
        Hidden,   // minimised or hidden: nothing of the window can be seen
        Shown,    // shown again after Hidden
        Wake,     // another source of work (a bus connection) has something for the loop
    };
    Event() = default;
    explicit Event(Type event_type) : type(event_type) {}

    Type type = Type::Expose;
    uint16_t key = 0;
    ShiftState shift;
    bool repeat = false;
};

class WindowBackend {
  public:
    virtual ~WindowBackend() = default;

    // Creates the main window hidden, centred, not resizable, for a frame of the given size
    // (a backend may show the frame enlarged, the client area a whole multiple of it).
    // False (with the reason in LastError) when it cannot be created.
    virtual bool CreateMainWindow(std::string_view caption, int client_width,
                                  int client_height) = 0;
    // Shows the window. False when the window system has not shown it within a few seconds.
    virtual bool Show() = 0;
    // Brings the window to the front (and back from being minimised).
    virtual void Raise() = 0;
    virtual void SetCaption(std::string_view caption) = 0;

    virtual bool PollEvent(Event& event) = 0;  // false when nothing is pending
    virtual void WaitEvent(Event& event) = 0;  // blocks until an event arrives
    // Blocks until an event arrives (true) or `milliseconds` have passed (false).
    virtual bool WaitEventTimeout(Event& event, int milliseconds) = 0;

    // Copies the paint box's area to the window, paced to the display's refresh rate.
    virtual void Present(paint::PaintBox32& paint_box) = 0;
    // Blocks until an event arrives (true) or until a frame ready now is due to be presented
    // (false; at once where nothing paces the presents).
    virtual bool WaitEventBeforePresent(Event& event) = 0;

    // Modal warning dialog: caption "Warning", the text, one "OK" button.
    virtual void ShowWarning(std::string_view text) = 0;

    // The outer top-left corner of the window in screen pixels.
    virtual int Left() const = 0;
    virtual int Top() const = 0;
    virtual void SetLeft(int left) = 0;
    virtual void SetTop(int top) = 0;
    virtual void SetBorderStyle(BorderStyle style) = 0;
    // The application-wide pointer: hidden (cursor -1) or each window's own (cursor 0).
    virtual void SetCursorVisible(bool visible) = 0;

    virtual const char* LastError() const = 0;
};

}  // namespace vantrel::window
