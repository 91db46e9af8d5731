// The main form: owns the paint box with the back buffer and the image list, runs start-up
// (`FormCreate`) and shutdown (`FormDestroy`), handles keys, and composes one frame per idle
// pass (`AppIdle`). Main thread only. The form does not own the window backend, the
// application object or the audio library; they outlive it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "effects/sine_scroller.h"
#include "effects/wave_tables.h"
#include "music/playback.h"
#include "music/track_table.h"
#include "platform/display/display_settings.h"
#include "platform/paint/bitmap32_list.h"
#include "platform/paint/paint_box32.h"
#include "platform/window/application.h"
#include "platform/window/window.h"

namespace vantrel::app {

inline constexpr std::string_view kTitle = "Vantrel'n'Beeps #02";
inline constexpr int kClientWidth = 400;
inline constexpr int kClientHeight = 300;

// The parts of a frame in the order AppIdle draws them, for measuring each inside the real
// frame: the clear, the wave's update, the turned picture, the title with the menu and its
// highlight, the scroller, and the two banners.
enum class FramePart { Clear, Wave, Picture, TitleAndMenu, Scroller, Banners };
inline constexpr int kFramePartCount = 6;

// Told as each part of a frame is done.
class FrameLaps {
  public:
    virtual void PartDone(FramePart part) = 0;

  protected:
    ~FrameLaps() = default;
};

class TMainForm {
  public:
    TMainForm(window::WindowBackend& backend, window::Application& application,
              const music::AudioLibrary& audio_library, display::DisplaySettings& display);
    ~TMainForm();
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    // Start-up in its fixed order. Afterwards either the loop may run, or, when the audio
    // library was refused, `DestroyRequested()` is true and the form must be destroyed at once.
    void FormCreate();
    bool DestroyRequested() const { return destroy_requested_; }
    void FormDestroy();
    void FormKeyDown(uint16_t& Key, window::ShiftState Shift);
    void AppIdle(bool& Done) { AppIdle(Done, nullptr); }
    // The same frame, telling `laps` (when not null) as each part is done.
    void AppIdle(bool& Done, FrameLaps* laps);
    // Advances every animation exactly as AppIdle does, without drawing: for reaching a late
    // frame quickly in headless runs.
    void SkipFrame();

    void DrawTitleText(int32_t x, int32_t y, std::string_view text);
    void DrawMenuText(int32_t x, int32_t y, std::string_view text);
    void DrawScroller(int32_t x, int32_t y);
    void DrawRotatedPicture(float angle);
    // Only the back-buffer pixels inside `area`.
    void DrawRotatedPicture(float angle, const paint::Rect& area);
    void PlayTrack(int32_t n);

    // The media controls, from the desktop's player controls or the keyboard's media keys.
    // Next and Previous move the cursor as Down and Up do, never beyond the first or last track,
    // and play the track they reach as Enter does. Play starts the selected track when nothing
    // plays.
    void MediaNext();
    void MediaPrevious();
    void MediaPlay();
    void MediaPause();
    void MediaPlayPause();
    void MediaStop();
    // Next and Previous in two halves, for a caller that takes many of them at once and plays
    // only where the last one leaves the cursor: the move (true when the cursor moved), then
    // the play that Next and Previous do after it.
    bool SelectNext();
    bool SelectPrevious();
    void PlaySelected();
    bool CanGoNext() const { return Tracks.SelectedTrack < music::kTrackCount; }
    bool CanGoPrevious() const { return Tracks.SelectedTrack > 1; }
    // Switches full-screen mode on or off as Alt+Enter does; nothing when already so.
    void SetFullScreen(bool on);
    // Closes the window as Esc does.
    void Close();
    // Brings the window to the front.
    void Raise();

    paint::PaintBox32 PaintBox;
    paint::Bitmap32List ImageList;

    bool FullScreen = false;
    int32_t SavedLeft = 0;
    int32_t SavedTop = 0;
    float Angle = 0.0f;
    music::TrackTable Tracks;
    music::Playback Audio;
    effects::WaveTables Waves;
    effects::SineScroller Scroller;

  private:
    // The back buffer less the full-width rows that the banners, drawn last and opaque, cover
    // in every frame: what the layers beneath them show.
    paint::Rect AreaBetweenBanners() const;
    void EnterFullScreen();
    void LeaveFullScreen();

    window::WindowBackend& backend_;
    window::Application& application_;
    display::DisplaySettings& display_;
    bool destroy_requested_ = false;
    bool destroyed_ = false;
};

}  // namespace vantrel::app
