// The main form: owns the paint box with the back buffer and the image list, runs start-up
// (`FormCreate`) and shutdown (`FormDestroy`), handles keys, and composes one frame per idle
// pass (`AppIdle`). Its state is its own: others read it through `State()` and `Animation()`
// and change it only through its operations. Main thread only. The form does not own the
// window backend, the application object or the audio library; they outlive it.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string_view>

#include "effects/sine_scroller.h"
#include "effects/wave_tables.h"
#include "music/continuous_play.h"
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

// What the form plays and shows, as one value for readers outside it (the media controls,
// tests): a copy that does not follow later changes.
struct PlayerView {
    int32_t selected_track = 1;  // the menu cursor, 1 to kTrackCount
    int32_t playing_track = 0;   // the track last started; 0 while none is
    music::PlaybackStatus status = music::PlaybackStatus::Stopped;
    bool full_screen = false;
    bool can_go_next = false;  // Next and Previous would move the cursor
    bool can_go_previous = false;
    bool audio_ready = false;  // the audio device started
    double volume = 1.0;       // as last set, 0 to 1
    int32_t queued_track = 0;  // the track queued to follow the one that plays; 0 while none is
    music::LoopMode loop = music::LoopMode::Track;
    bool shuffle = false;
    bool operator==(const PlayerView&) const = default;
};

// Where every animation stands between two frames: the picture's angle, the wave's phases and
// the scroller's position and colour strip.
struct AnimationView {
    float angle = 0.0f;
    int32_t wave_phase1 = 0;
    int32_t wave_phase2 = 0;
    int32_t scroll_x = 0;
    int32_t scroll_pos = 1;
    int32_t raster_offset = 0;
    bool raster_up = true;
    bool operator==(const AnimationView&) const = default;
};

// The parts of a frame in the order AppIdle draws them, for measuring each inside the real
// frame: the wave's update, the clear with the turned picture (one pass), the title with the
// menu and its highlight, the scroller, and the two banners.
enum class FramePart { Wave, Picture, TitleAndMenu, Scroller, Banners };
inline constexpr int kFramePartCount = 5;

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
    // Ends the track that plays as its own end would in continuous play: Playlist plays the
    // track that follows (the cursor on it), None stops. False in Track mode, where an end
    // only loops.
    bool EndTrack();
    // What follows the end of a track (Track loops it, the default), and whether Playlist
    // plays the tracks in shuffled rounds. Both apply to the track that plays at once.
    void SetLoop(music::LoopMode mode);
    void SetShuffle(bool on);
    // Catches up with what the audio library did by itself in continuous play: a queued track
    // that started, or a track played once that ended.
    void FollowMusic();
    // Switches full-screen mode on or off as Alt+Enter does; nothing when already so.
    void SetFullScreen(bool on);
    // Closes the window as Esc does.
    void Close();
    // Brings the window to the front.
    void Raise();
    // Sets the output volume, 0 to 1, clamped; a value that is not a number changes nothing.
    void SetVolume(double volume);
    // Moves the track that plays (or is paused) to `seconds` from its start. False when none
    // plays or the place lies outside one pass of it.
    bool SetPosition(double seconds);

    PlayerView State() const;
    AnimationView Animation() const;
    // Where the track that plays is, and the length of one pass of it, in seconds, as the
    // audio library tells them; nothing when no track plays or the library cannot tell.
    std::optional<double> PositionSeconds() const;
    std::optional<double> LengthSeconds() const;
    // The parts of track n's menu line: its title, and its composer's handle.
    std::string_view TrackTitle(int32_t n) const { return Tracks.Title(n); }
    std::string_view TrackComposer(int32_t n) const { return Tracks.Composer(n); }
    // The last frame drawn (the paint box's whole buffer), the image list's images, and the
    // wave the last frame was drawn with.
    const paint::Bitmap32& BackBuffer() const { return PaintBox.Buffer(); }
    const paint::Bitmap32& Image(int index) const { return ImageList.Bitmap(index); }
    const effects::WaveTable& Wave() const { return Waves.Wave; }

  private:
    enum class FrameOutput { Draw, Skip };
    // One frame's steps in the frame's order; skipped, the layers are left out while every
    // animation moves exactly as it does in a drawn frame.
    // `laps`, when not null, is told as each part of a drawn frame is done.
    void AdvanceFrame(FrameOutput output, FrameLaps* laps);
    // The back buffer less the full-width rows that the banners, drawn last and opaque, cover
    // in every frame: what the layers beneath them show.
    paint::Rect AreaBetweenBanners() const;
    void DrawTitleText(int32_t x, int32_t y, std::string_view text);
    void DrawMenuText(int32_t x, int32_t y, std::string_view text);
    void DrawScroller(int32_t x, int32_t y);
    // Only the back-buffer pixels inside `area`, which is cleared in the same pass: its pixels
    // that the picture does not reach take the clear colour.
    void DrawRotatedPicture(float angle, const paint::Rect& area);
    bool CanGoNext() const { return Tracks.SelectedTrack < music::kTrackCount; }
    bool CanGoPrevious() const { return Tracks.SelectedTrack > 1; }
    void EnterFullScreen();
    void LeaveFullScreen();

    paint::PaintBox32 PaintBox;
    paint::Bitmap32List ImageList;

    bool FullScreen = false;
    int32_t SavedLeft = 0;
    int32_t SavedTop = 0;
    float Angle = 0.0f;
    music::TrackTable Tracks;
    music::Playback Audio;
    music::ContinuousPlay Continuous{Audio, Tracks, std::random_device{}()};
    effects::WaveTables Waves;
    effects::SineScroller Scroller;

    window::WindowBackend& backend_;
    window::Application& application_;
    display::DisplaySettings& display_;
    bool destroy_requested_ = false;
    bool destroyed_ = false;
};

}  // namespace vantrel::app
