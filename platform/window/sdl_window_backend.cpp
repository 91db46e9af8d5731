#include "platform/window/sdl_window_backend.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/paint/paint_box32.h"
#include "platform/window/message_box.h"
#include "platform/window/sdl_result.h"
#include "platform/window/x11_window.h"

namespace vantrel::window {

namespace {

// How long a window manager may take to carry out a full-screen request after SDL's own wait.
constexpr int kFullScreenGraceMs = 500;
constexpr int kFullScreenPollMs = 10;
// How long the window system may take to show the main window before the program gives up.
constexpr auto kShowLimit = std::chrono::seconds(10);

uint16_t VirtualKey(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return kVkReturn;
        case SDLK_ESCAPE:
            return kVkEscape;
        case SDLK_UP:
            return kVkUp;
        case SDLK_DOWN:
            return kVkDown;
        case SDLK_LEFT:
            return 37;
        case SDLK_RIGHT:
            return 39;
        case SDLK_SPACE:
            return 32;
        case SDLK_TAB:
            return 9;
        case SDLK_BACKSPACE:
            return 8;
        // SDL has one key for Play and Pause: the keyboard's Play/Pause key.
        case SDLK_AUDIOPLAY:
            return kVkMediaPlayPause;
        case SDLK_AUDIONEXT:
            return kVkMediaNextTrack;
        case SDLK_AUDIOPREV:
            return kVkMediaPrevTrack;
        case SDLK_AUDIOSTOP:
            return kVkMediaStop;
        default:
            break;
    }
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<uint16_t>('A' + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<uint16_t>('0' + (sym - SDLK_0));
    return 0;  // a key the program has no code for
}

}  // namespace

void LeaveOutComposeSequences() {
#ifndef _WIN32
    setenv("XCOMPOSEFILE", "/dev/null", 1);
#endif
}

SdlVideo::SdlVideo() {
    ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!ok_) return;
    // When no display server answers, SDL falls back to drivers that show nothing (offscreen,
    // dummy), and the program would run unseen for ever. Only a caller that names such a
    // driver in SDL_VIDEODRIVER gets one.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 ||
                                                 std::strcmp(driver, "dummy") == 0);
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (invisible && (asked == nullptr || std::strcmp(asked, driver) != 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
#ifdef _WIN32
        SDL_SetError("no desktop to draw on");
#else
        SDL_SetError("no display server answers (DISPLAY=%s)",
                     std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "");
#endif
        ok_ = false;
    }
}

SdlVideo::~SdlVideo() {
    if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

#ifdef _WIN32
const char* NoDisplayReason() {
    return "no desktop";
}

bool DisplayAvailable() {
    return true;
}
#else
const char* NoDisplayReason() {
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
}

bool DisplayAvailable() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}
#endif

bool SdlWindowBackend::Succeeded(int sdl_result) {
    return SdlSucceeded(sdl_result, error_);
}

bool SdlWindowBackend::Succeeded(const void* sdl_handle) {
    return SdlSucceeded(sdl_handle, error_);
}

bool SdlWindowBackend::CreateMainWindow(std::string_view caption, int client_width,
                                        int client_height) {
    std::string title(caption);
    // Created hidden: the window is shown only once start-up has finished, and the presenter is
    // created first because an OpenGL renderer may recreate the X window.
    window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   client_width * scale_, client_height * scale_,
                                   SDL_WINDOW_HIDDEN));
    if (!Succeeded(window_.get())) return false;
    frame_width_ = client_width;
    frame_height_ = client_height;
    wake_event_type_ = SDL_RegisterEvents(1);
    return presenter_.Create(window_.get(), client_width, client_height, error_);
}

bool SdlWindowBackend::Show() {
    // SDL's own show waits without end for the window to be mapped, which never happens when
    // the window manager drops the request (one still starting up) or ignores it. So the map
    // is made and waited for here, within a limit, and SDL's show then finds the window mapped.
    if (X11MapWindow(window_.get(), kShowLimit) == MapResult::NotMapped) return false;
    SDL_ShowWindow(window_.get());
    SDL_RaiseWindow(window_.get());
    return true;
}

void SdlWindowBackend::PumpEvents() {
    SDL_PumpEvents();
}

bool SdlWindowBackend::QuitRequested() const {
    return SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
}

void SdlWindowBackend::Raise() {
    // Only a minimised window is restored: restoring also undoes a maximised or full-screen state.
    if ((SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_MINIMIZED) != 0)
        SDL_RestoreWindow(window_.get());
    SDL_RaiseWindow(window_.get());
}

bool SdlWindowBackend::SetIcon(const paint::Bitmap32& icon) {
    struct SurfaceDeleter {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    // The surface only lends the bitmap's pixels to SDL, which copies them into the window's
    // icon property.
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<paint::Color32*>(icon.ScanLine(0)), icon.Width(), icon.Height(), 32,
        icon.Width() * 4, SDL_PIXELFORMAT_ARGB8888));
    if (!Succeeded(surface.get())) return false;
    SDL_SetWindowIcon(window_.get(), surface.get());
    return true;
}

void SdlWindowBackend::SetCaption(std::string_view caption) {
    std::string title(caption);
    SDL_SetWindowTitle(window_.get(), title.c_str());
}

void SdlWindowBackend::Wake() const {
    if (wake_event_type_ == static_cast<uint32_t>(-1)) return;
    SDL_Event event{};
    event.type = wake_event_type_;
    if (SDL_PushEvent(&event) != 1) wake_lost_.store(true);
}

bool SdlWindowBackend::Translate(const SDL_Event& sdl_event, Event& event) const {
    if (sdl_event.type == wake_event_type_) {
        event = Event{Event::Type::Wake};
        return true;
    }
    switch (sdl_event.type) {
        case SDL_QUIT:
            event = Event{Event::Type::Close};
            return true;
        case SDL_KEYDOWN:
            event = Event{Event::Type::KeyDown};
            event.key = VirtualKey(sdl_event.key.keysym.sym);
            // Alt comes from the key event's own modifier state, not a fresh keyboard query.
            event.shift.alt = (sdl_event.key.keysym.mod & KMOD_ALT) != 0;
            event.shift.shift = (sdl_event.key.keysym.mod & KMOD_SHIFT) != 0;
            event.shift.ctrl = (sdl_event.key.keysym.mod & KMOD_CTRL) != 0;
            event.repeat = sdl_event.key.repeat != 0;
            return true;
        case SDL_WINDOWEVENT:
            if (sdl_event.window.event == SDL_WINDOWEVENT_CLOSE) {
                event = Event{Event::Type::Close};
                return true;
            }
            switch (sdl_event.window.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                    event = Event{Event::Type::Expose};
                    return true;
                // A window manager may report iconifying as either or both.
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    event = Event{Event::Type::Hidden};
                    return true;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    event = Event{Event::Type::Shown};
                    return true;
                default:
                    return false;
            }
        default:
            return false;
    }
}

bool SdlWindowBackend::PollEvent(Event& event) {
    SDL_Event sdl_event;
    while (SDL_PollEvent(&sdl_event)) {
        if (Translate(sdl_event, event)) return true;
    }
    return false;
}

void SdlWindowBackend::WaitEvent(Event& event) {
    SDL_Event sdl_event;
    for (;;) {
        // A wake that SDL could not queue comes before any wait: its work must not wait for
        // another event. (A full queue, the usual cause, ends the wait below at once anyway.)
        if (wake_lost_.exchange(false)) {
            event = Event{Event::Type::Wake};
            return;
        }
        if (!SDL_WaitEvent(&sdl_event)) break;
        if (Translate(sdl_event, event)) return;
    }
    event = Event{Event::Type::Close};  // the event queue itself failed: end the loop
}

bool SdlWindowBackend::WaitEventTimeout(Event& event, int milliseconds) {
    const uint32_t deadline = SDL_GetTicks() + static_cast<uint32_t>(milliseconds);
    SDL_Event sdl_event;
    for (;;) {
        if (wake_lost_.exchange(false)) {
            event = Event{Event::Type::Wake};
            return true;
        }
        const auto left = static_cast<int32_t>(deadline - SDL_GetTicks());
        // SDL reports a timeout and a failed queue alike: both count as a timeout here.
        if (left <= 0 || !SDL_WaitEventTimeout(&sdl_event, left)) return false;
        if (Translate(sdl_event, event)) return true;
    }
}

void SdlWindowBackend::Present(paint::PaintBox32& paint_box) {
    presenter_.Present(paint_box);
}

bool SdlWindowBackend::WaitEventBeforePresent(Event& event) {
    // Whole milliseconds only, as SDL waits: the present's own sleep keeps the beat exact.
    const auto wait = std::chrono::floor<std::chrono::milliseconds>(presenter_.TimeToPresent());
    if (wait.count() <= 0) return false;
    return WaitEventTimeout(event, static_cast<int>(wait.count()));
}

void SdlWindowBackend::ShowWarning(std::string_view text) {
    // A program told to end has no use for a box that would wait for OK first.
    PumpEvents();
    if (QuitRequested()) return;
    std::string message(text);
    switch (ShowMessageBox(SDL_MESSAGEBOX_WARNING, "Warning", message, window_.get())) {
        case MessageBoxOutcome::Dismissed:
            break;
        case MessageBoxOutcome::Interrupted: {
            // The signal ends the program the way it does while the loop runs.
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            break;
        }
        case MessageBoxOutcome::Failed:
            std::fprintf(stderr, "Warning: %s\n", message.c_str());
            break;
    }
}

void SdlWindowBackend::GetBorders(int& left, int& top) const {
    int bottom = 0, right = 0;
    left = top = 0;
    if (SDL_GetWindowBordersSize(window_.get(), &top, &left, &bottom, &right) != 0) {
        left = top = 0;
    }
}

void SdlWindowBackend::OuterCorner(int& left, int& top) const {
    if (full_screen_) {
        left = windowed_left_;
        top = windowed_top_;
        return;
    }
    int x = 0, y = 0, border_left = 0, border_top = 0;
    SDL_GetWindowPosition(window_.get(), &x, &y);
    GetBorders(border_left, border_top);
    left = x - border_left;
    top = y - border_top;
}

int SdlWindowBackend::Left() const {
    int left = 0, top = 0;
    OuterCorner(left, top);
    return left;
}

int SdlWindowBackend::Top() const {
    int left = 0, top = 0;
    OuterCorner(left, top);
    return top;
}

void SdlWindowBackend::MoveOuterCorner(int left, int top) {
    int border_left = 0, border_top = 0;
    GetBorders(border_left, border_top);
    SDL_SetWindowPosition(window_.get(), left + border_left, top + border_top);
}

void SdlWindowBackend::SetLeft(int left) {
    if (full_screen_) {
        windowed_left_ = left;
        return;
    }
    MoveOuterCorner(left, Top());
}

void SdlWindowBackend::SetTop(int top) {
    if (full_screen_) {
        windowed_top_ = top;
        return;
    }
    MoveOuterCorner(Left(), top);
}

void SdlWindowBackend::SetBorderStyle(BorderStyle style) {
    if (full_screen_) {
        windowed_border_ = style;
        return;
    }
    SDL_SetWindowBordered(window_.get(), style == BorderStyle::Dialog ? SDL_TRUE : SDL_FALSE);
}

void SdlWindowBackend::SetCursorVisible(bool visible) {
    // A pointer that stays visible, or hidden, changes nothing the program draws or plays.
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool SdlWindowBackend::EnterFullScreenPresentation() {
    if (full_screen_) return true;
    // Without a window manager nothing carries a full-screen request out, and finding that out
    // by trying costs SDL's own wait, the poll below and the undo: over a second of frozen
    // frames. A window that no window manager manages is refused at once.
    if (!X11WindowIsManaged(window_.get())) return false;
    const int left = Left();
    const int top = Top();
    if (!Succeeded(SDL_SetWindowFullscreen(window_.get(), SDL_WINDOW_FULLSCREEN_DESKTOP))) {
        return false;
    }
    if (!CoversDesktop()) {
        // SDL reports success, and takes the desktop's size for the window, even when nothing
        // carries the request out (X11 without a window manager). Undo it so that SDL's idea
        // of the window matches the screen again, and report the switch as failed. The switch
        // back cannot make this worse, so its result is not looked at.
        SDL_SetWindowFullscreen(window_.get(), 0);
        SDL_SetWindowSize(window_.get(), frame_width_ * scale_, frame_height_ * scale_);
        MoveOuterCorner(left, top);
        return false;
    }
    windowed_left_ = left;
    windowed_top_ = top;
    windowed_border_ = BorderStyle::Dialog;
    full_screen_ = true;
    return true;
}

bool SdlWindowBackend::CoversDesktop() const {
    SDL_DisplayMode desktop{};
    const int display_index = SDL_GetWindowDisplayIndex(window_.get());
    if (SDL_GetDesktopDisplayMode(display_index < 0 ? 0 : display_index, &desktop) != 0) {
        return true;  // nothing to compare with: go by SDL's word
    }
    for (int waited = 0;; waited += kFullScreenPollMs) {
        int width = 0, height = 0;
        if (!X11WindowSize(window_.get(), width, height)) return true;
        if (width >= desktop.w && height >= desktop.h) return true;
        if (waited >= kFullScreenGraceMs) return false;
        SDL_Delay(kFullScreenPollMs);
    }
}

bool SdlWindowBackend::LeaveFullScreenPresentation() {
    if (!full_screen_) return true;
    if (!Succeeded(SDL_SetWindowFullscreen(window_.get(), 0))) return false;
    full_screen_ = false;
    SetBorderStyle(windowed_border_);
    MoveOuterCorner(windowed_left_, windowed_top_);
    return true;
}

}  // namespace vantrel::window
