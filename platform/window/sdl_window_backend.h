// The real window over SDL2: a hidden, centred, fixed-size window (the frame's size times a
// whole scale) that shows the 400 x 300 frame through a SdlFramePresenter (scaled by nearest
// pixel when the window is larger), key, close and visibility events, and SDL's warning message
// box. Main thread only.
#pragma once

#include <SDL.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/paint/bitmap32.h"
#include "platform/window/sdl_frame_presenter.h"
#include "platform/window/window.h"

namespace vantrel::window {

// The program reads keys, never text, so the video start need not load the locale's table of
// compose sequences: on X11 parsing it is most of that start (15 to 30 ms). This names an empty
// table in the environment; call it before any other thread starts.
void LeaveOutComposeSequences();

// Owns SDL's video subsystem for as long as it lives.
class SdlVideo {
  public:
    SdlVideo();
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    bool Ok() const { return ok_; }

  private:
    bool ok_ = false;
};

class SdlWindowBackend : public WindowBackend {
  public:
    // The window shows the frame `scale` times larger, by nearest pixel (1 to 8).
    explicit SdlWindowBackend(int scale = 1) : scale_(scale) {}

    bool CreateMainWindow(std::string_view caption, int client_width, int client_height) override;
    bool Show() override;
    void Raise() override;
    void SetCaption(std::string_view caption) override;
    bool PollEvent(Event& event) override;
    void WaitEvent(Event& event) override;
    bool WaitEventTimeout(Event& event, int milliseconds) override;
    void Present(paint::PaintBox32& paint_box) override;
    bool WaitEventBeforePresent(Event& event) override;
    void ShowWarning(std::string_view text) override;
    int Left() const override;
    int Top() const override;
    void SetLeft(int left) override;
    void SetTop(int top) override;
    void SetBorderStyle(BorderStyle style) override;
    void SetCursorVisible(bool visible) override;
    const char* LastError() const override { return error_.c_str(); }

    // Has SDL gather what the system has for the program (window events, and the end that a
    // SIGTERM or SIGINT asks for) into its queue, without taking anything out of it.
    void PumpEvents();
    // True when the program has been told to end (SIGTERM, SIGINT, a close request) and the
    // message loop has not handled it yet, as far as the queue knows: a signal since the last
    // pump is not seen.
    bool QuitRequested() const;

    SDL_Window* NativeWindow() const { return window_.get(); }

    // Safe from any thread: queues a Wake event, which also ends a WaitEvent that blocks. A
    // wake SDL cannot queue (its queue full) is kept and delivered by the next WaitEvent.
    void Wake() const;

    // The icon that window managers show for the window (task lists, window switchers). False,
    // with LastError, when SDL cannot take it.
    bool SetIcon(const paint::Bitmap32& icon);

    // The scaled full-screen presentation. While it is on, the form's position and border
    // describe the window it will return to, so they are kept aside and applied on leaving.
    bool EnterFullScreenPresentation();
    bool LeaveFullScreenPresentation();

  private:
    struct WindowDeleter {
        void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    };

    // Whether an SDL call succeeded: a result of 0, or a handle that is not null. When it did
    // not, SDL's reason is kept for LastError().
    bool Succeeded(int sdl_result);
    bool Succeeded(const void* sdl_handle);

    bool Translate(const SDL_Event& sdl_event, Event& event) const;
    void GetBorders(int& left, int& top) const;
    void MoveOuterCorner(int left, int top);
    // The window's outer top-left corner; while full-screen, the one it will return to.
    void OuterCorner(int& left, int& top) const;
    // True once the window really covers the desktop after a full-screen request.
    bool CoversDesktop() const;

    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    SdlFramePresenter presenter_;  // after the window: freed before it
    int frame_width_ = 0;
    int frame_height_ = 0;
    int scale_ = 1;
    // Registered with SDL when the window is made; all ones (SDL's answer when no type is
    // left) means none.
    uint32_t wake_event_type_ = static_cast<uint32_t>(-1);
    mutable std::atomic<bool> wake_lost_{false};  // a Wake whose event SDL did not queue
    bool full_screen_ = false;
    // The windowed geometry while full-screen. The form keeps its own SavedLeft and SavedTop,
    // but it reads Left() and Top() after the switch and writes them back before the switch
    // back, so these hold what those calls read and write meanwhile: the window itself is at
    // the screen's corner then, and SDL ignores border changes of a full-screen window.
    int windowed_left_ = 0;
    int windowed_top_ = 0;
    BorderStyle windowed_border_ = BorderStyle::Dialog;
    std::string error_;
};

// True when the system says a display may be reached: on X11 or Wayland a display server is
// named in the environment (without one SDL would silently pick an invisible offscreen driver);
// a Windows session always has its desktop, so there SDL's own start tells.
bool DisplayAvailable();

// What DisplayAvailable found missing, for the message that ends the program.
const char* NoDisplayReason();

}  // namespace vantrel::window
