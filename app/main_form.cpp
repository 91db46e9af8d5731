/*
 * TMainForm runs the disk's screen. It owns the image list, the audio, the track table, the wave
 * tables, the scroller and continuous play, and it draws each frame into PaintBox. The constructor
 * links the paint box to the application. FormCreate starts the audio and, only when that
 * succeeds, initialises the tables, plays track 1 and installs the idle, watch and key handlers.
 * Each idle call draws one frame through AdvanceFrame, whose steps also move the animation on.
 * Keys and the media methods change the selection, playback and full-screen state that State
 * reports. FormDestroy runs only once: it removes the handlers, restores the desktop's display
 * mode and stops the audio.
 */
#include "app/main_form.h"

#include <algorithm>

#include "app/display_mode.h"
#include "assets/fonts/fonts.h"
#include "assets/images/image_list.h"
#include "effects/rotating_picture.h"
#include "effects/sine_scroller.h"

namespace vantrel::app {

namespace {

// Layout of a frame, in back-buffer pixels.
constexpr paint::Color32 kClearColour = 0;
constexpr int kTitleLeft = 145;
constexpr int kTitleTop = 65;
constexpr int kTitleShadow = 3;
constexpr int kMenuLeft = 100;
constexpr int kMenuFirstTop = 80;  // line i's top is this plus kMenuLineStep * i
constexpr int kMenuLineStep = 13;
constexpr int kMenuShadow = 2;
constexpr int kHighlightAbove = -2;  // the highlight lines' rows relative to the line's top
constexpr int kHighlightBelow = 10;
constexpr int kScrollerBaseLine = 70;
constexpr int kBottomBannerTop = 284;

// Full screen asks for this depth together with the frame's own width and height.
constexpr int kFullScreenDepth = 32;

}  // namespace

TMainForm::TMainForm(window::WindowBackend& backend, window::Application& application,
                     const music::AudioLibrary& audio_library, display::DisplaySettings& display)
    : ImageList(assets::CreateImageList()),
      Audio(audio_library, [&backend](std::string_view text) { backend.ShowWarning(text); }),
      backend_(backend),
      application_(application),
      display_(display) {
    PaintBox.SetSize(kClientWidth, kClientHeight);
    // Every invalidation of the paint box asks the application to repaint, and AppIdle invalidates
    // after each frame.
    PaintBox.set_on_invalidate([&application] { application.Invalidate(); });
    application_.SetPaintBox(&PaintBox);
}

TMainForm::~TMainForm() {
    // The application stops pointing at the paint box before the shutdown runs and before the
    // members are destroyed.
    application_.SetPaintBox(nullptr);
    FormDestroy();
}

void TMainForm::FormCreate() {
    // AudioReady is cleared by StartAudio, which owns it.
    Angle = 0.0f;
    FullScreen = false;
    backend_.SetCaption(kTitle);
    // On refusal no handler is installed and no track plays. destroy_requested_ lets the caller
    // end before the window is shown.
    if (!Audio.StartAudio()) {
        // The library was refused: the form is destroyed at once and nothing else starts.
        destroy_requested_ = true;
        return;
    }
    Tracks.InitTrackTable();
    Waves.InitWaveTables();
    Scroller.InitScroller();
    PlayTrack(1);
    application_.SetIdleHandler([this](bool& done) { AppIdle(done); });
    // Continuous play follows the music also while the window is minimised and draws nothing.
    application_.SetWatchHandler([this] {
        Continuous.Follow();
        return Continuous.Watching();
    });
    application_.SetKeyDownHandler(
        [this](uint16_t& key, window::ShiftState shift, bool) { FormKeyDown(key, shift); });
}

void TMainForm::FormDestroy() {
    // A second call, such as the destructor's after an earlier one, does nothing.
    if (destroyed_) return;
    destroyed_ = true;
    application_.SetIdleHandler(nullptr);
    application_.SetWatchHandler(nullptr);
    application_.SetKeyDownHandler(nullptr);
    // (0, 0, 0) puts the display back in its registry mode whether or not full screen was entered.
    SetDisplayMode(display_, 0, 0, 0);
    Audio.StopAudio();
}

void TMainForm::FormKeyDown(uint16_t& Key, window::ShiftState Shift) {
    if (Key == window::kVkEscape) {
        Close();
    } else if (Key == window::kVkDown) {
        // The cursor is held between 1 and kTrackCount. A key at either end leaves it still, and
        // HeadlessForm::SelectTrack takes that as the end of the menu.
        if (Tracks.SelectedTrack < music::kTrackCount) Tracks.SelectedTrack += 1;
    } else if (Key == window::kVkUp) {
        if (Tracks.SelectedTrack > 1) Tracks.SelectedTrack -= 1;
    } else if (Shift.alt && Key == window::kVkReturn) {
        if (FullScreen) {
            LeaveFullScreen();
        } else {
            EnterFullScreen();
        }
    } else if (Key == window::kVkReturn) {
        PlayTrack(Tracks.SelectedTrack);
    } else if (Key == window::kVkMediaPlayPause) {
        MediaPlayPause();
    } else if (Key == window::kVkMediaNextTrack) {
        MediaNext();
    } else if (Key == window::kVkMediaPrevTrack) {
        MediaPrevious();
    } else if (Key == window::kVkMediaStop) {
        MediaStop();
    }
}

void TMainForm::EnterFullScreen() {
    // A refused mode leaves everything as it was, with FullScreen still false.
    if (!SetDisplayMode(display_, kClientWidth, kClientHeight, kFullScreenDepth)) return;
    FullScreen = true;
    // Read after the switch, so that leaving puts the window back where the switch left it.
    SavedLeft = backend_.Left();
    SavedTop = backend_.Top();
    backend_.SetLeft(0);
    backend_.SetTop(0);
    backend_.SetBorderStyle(window::BorderStyle::None);
    backend_.SetCursorVisible(false);
}

void TMainForm::LeaveFullScreen() {
    FullScreen = false;
    backend_.SetLeft(SavedLeft);
    backend_.SetTop(SavedTop);
    backend_.SetBorderStyle(window::BorderStyle::Dialog);
    backend_.SetCursorVisible(true);
    SetDisplayMode(display_, 0, 0, 0);
}

void TMainForm::PlayTrack(int32_t n) {
    Audio.PlayTrack(n, Tracks);
    // Every start, whether from a key, a media method or EndTrack, tells continuous play that a
    // new track began.
    Continuous.TrackStarted();
}

void TMainForm::SetLoop(music::LoopMode mode) {
    Continuous.SetLoop(mode);
}

void TMainForm::SetShuffle(bool on) {
    Continuous.SetShuffle(on);
}

void TMainForm::FollowMusic() {
    Continuous.Follow();
}

// Brings continuous play up to date first, then acts on its loop mode. Track returns false and
// leaves the audio alone. None stops the audio. Playlist selects and plays the track Following
// names, and does nothing when that is 0. It returns true in the last two cases.
bool TMainForm::EndTrack() {
    Continuous.Follow();
    switch (Continuous.Loop()) {
        case music::LoopMode::Track:
            return false;
        case music::LoopMode::None:
            Audio.Stop();
            return true;
        case music::LoopMode::Playlist:
            if (const int32_t next = Continuous.Following(); next != 0) {
                Tracks.SelectedTrack = next;
                PlayTrack(next);
            }
            return true;
    }
    return false;
}

void TMainForm::MediaNext() {
    if (SelectNext()) PlaySelected();
}

void TMainForm::MediaPrevious() {
    if (SelectPrevious()) PlaySelected();
}

bool TMainForm::SelectNext() {
    if (!CanGoNext()) return false;
    Tracks.SelectedTrack += 1;
    return true;
}

bool TMainForm::SelectPrevious() {
    if (!CanGoPrevious()) return false;
    Tracks.SelectedTrack -= 1;
    return true;
}

void TMainForm::PlaySelected() {
    PlayTrack(Tracks.SelectedTrack);
}

void TMainForm::MediaPlay() {
    // A stopped player starts the selected track, which may not be the one last played. A paused
    // player resumes where it was.
    switch (Audio.Status()) {
        case music::PlaybackStatus::Stopped:
            PlayTrack(Tracks.SelectedTrack);
            break;
        case music::PlaybackStatus::Paused:
            Audio.Resume();
            break;
        case music::PlaybackStatus::Playing:
            break;
    }
}

void TMainForm::MediaPause() {
    Audio.Pause();
}

void TMainForm::MediaPlayPause() {
    if (Audio.Status() == music::PlaybackStatus::Playing) {
        MediaPause();
    } else {
        MediaPlay();
    }
}

void TMainForm::MediaStop() {
    Audio.Stop();
}

void TMainForm::SetFullScreen(bool on) {
    // Asking for the state already held does nothing, so a second EnterFullScreen cannot overwrite
    // the saved position with 0, 0.
    if (on == FullScreen) return;
    if (on) {
        EnterFullScreen();
    } else {
        LeaveFullScreen();
    }
}

void TMainForm::Close() {
    application_.Terminate();
}

void TMainForm::Raise() {
    backend_.Raise();
}

void TMainForm::SetVolume(double volume) {
    Audio.SetVolume(volume);
}

bool TMainForm::SetPosition(double seconds) {
    return Audio.SetPosition(seconds);
}

void TMainForm::AppIdle(bool& Done, FrameLaps* laps) {
    Done = false;
    paint::Bitmap32& buffer = PaintBox.Buffer();
    buffer.Lock();
    buffer.BeginUpdate();
    AdvanceFrame(FrameOutput::Draw, laps);
    buffer.Unlock();
    buffer.EndUpdate();
    // Through the hook set in the constructor, this asks the application for a repaint.
    PaintBox.Invalidate();
}

void TMainForm::SkipFrame() {
    // Moves every animation value on as a drawn frame would, without touching the buffer, so
    // drawing resumes where a run of skipped frames left off.
    AdvanceFrame(FrameOutput::Skip, nullptr);
}

void TMainForm::AdvanceFrame(FrameOutput output, FrameLaps* laps) {
    const bool draw = output == FrameOutput::Draw;
    // Timings are recorded only when `laps` is given, and each part is reported after its step,
    // whether drawn or skipped.
    const auto lap = [laps](FramePart part) {
        if (laps != nullptr) laps->PartDone(part);
    };
    paint::Bitmap32& buffer = PaintBox.Buffer();
    // Also when skipped: the wave's phases advance in the same step that computes it. The wave
    // draws nothing, so computing it before the clear changes no pixel.
    Waves.UpdateWave();
    lap(FramePart::Wave);
    // The clear and the picture fill the whole buffer; where the banners will cover them,
    // they are left out. They are one pass: the pixels the picture does not reach take the
    // clear colour. A skipped frame draws nothing and needs no area.
    if (draw) DrawRotatedPicture(Angle, AreaBetweenBanners());
    Angle = effects::AdvanceAngle(Angle);
    lap(FramePart::Picture);
    if (draw) {
        DrawTitleText(kTitleLeft, kTitleTop, kTitle);
        for (int i = 1; i <= music::kTrackCount; ++i) {
            const int top = kMenuFirstTop + kMenuLineStep * i;
            if (i == Tracks.SelectedTrack) {
                buffer.Draw(kMenuLeft, top + kHighlightAbove,
                            ImageList.Bitmap(assets::kHighlightLine));
                DrawMenuText(kMenuLeft, top, Tracks.MenuLine(i));
                buffer.Draw(kMenuLeft, top + kHighlightBelow,
                            ImageList.Bitmap(assets::kHighlightLine));
            } else {
                DrawMenuText(kMenuLeft, top, Tracks.MenuLine(i));
            }
        }
        lap(FramePart::TitleAndMenu);
        // The scroller is drawn after the menu, so it covers the menu where they meet, and before
        // the banners.
        DrawScroller(Scroller.ScrollX, kScrollerBaseLine);
    } else {
        // What DrawScroller does after its drawing.
        Scroller.AdvanceScroller();
    }
    // The scroller moves one pixel to the left per frame, drawn or skipped.
    Scroller.ScrollX -= 1;
    lap(FramePart::Scroller);
    if (draw) {
        // The banners come last, so they cover the picture, the menu and the scroller.
        // AreaBetweenBanners relies on this to leave their rows out of the picture.
        buffer.Draw(0, 0, ImageList.Bitmap(assets::kTopBanner));
        buffer.Draw(0, kBottomBannerTop, ImageList.Bitmap(assets::kBottomBanner));
    }
    lap(FramePart::Banners);
}

PlayerView TMainForm::State() const {
    // Returns a snapshot, by value, of the audio, the track table and continuous play as they
    // stand at the moment of the call.
    PlayerView view;
    view.selected_track = Tracks.SelectedTrack;
    view.playing_track = Audio.PlayingTrack();
    view.status = Audio.Status();
    view.full_screen = FullScreen;
    view.can_go_next = CanGoNext();
    view.can_go_previous = CanGoPrevious();
    view.audio_ready = Audio.Ready();
    view.volume = Audio.Volume();
    view.queued_track = Audio.QueuedTrack();
    view.loop = Continuous.Loop();
    view.shuffle = Continuous.Shuffle();
    return view;
}

AnimationView TMainForm::Animation() const {
    return {Angle,
            Waves.WavePhase1,
            Waves.WavePhase2,
            Scroller.ScrollX,
            Scroller.ScrollPos,
            Scroller.RasterOffset,
            Scroller.RasterUp};
}

std::optional<double> TMainForm::PositionSeconds() const {
    return Audio.PositionSeconds();
}

std::optional<double> TMainForm::LengthSeconds() const {
    return Audio.LengthSeconds();
}

namespace {

// Writes text in black at the shadow's offset, then in white over it.
void DrawShadowedText(paint::Bitmap32& buffer, const paint::BitmapFont& font, int shadow, int32_t x,
                      int32_t y, std::string_view text) {
    // The shadow goes first, moved down and right by `shadow` pixels, so the white text covers all
    // of it except a rim.
    buffer.SetFont(font, paint::kOpaqueBlack);
    buffer.TextOut(x + shadow, y + shadow, text);
    buffer.SetFont(font, paint::kOpaqueWhite);
    buffer.TextOut(x, y, text);
}

}  // namespace

void TMainForm::DrawTitleText(int32_t x, int32_t y, std::string_view text) {
    DrawShadowedText(PaintBox.Buffer(), assets::SystemFont(), kTitleShadow, x, y, text);
}

void TMainForm::DrawMenuText(int32_t x, int32_t y, std::string_view text) {
    DrawShadowedText(PaintBox.Buffer(), assets::TerminalFont(), kMenuShadow, x, y, text);
}

void TMainForm::DrawScroller(int32_t x, int32_t y) {
    const effects::ScrollerImages images{ImageList.Bitmap(assets::kScrollerFont),
                                         ImageList.Bitmap(assets::kLowerStrip),
                                         ImageList.Bitmap(assets::kUpperStrip)};
    // Waves.Wave is the wave that UpdateWave computed at the start of this frame.
    Scroller.DrawScroller(x, y, PaintBox.Buffer(), images, Waves.Wave);
}

void TMainForm::DrawRotatedPicture(float angle, const paint::Rect& area) {
    effects::DrawRotatedPictureOverFill(angle, ImageList.Bitmap(assets::kBackgroundPicture),
                                        PaintBox.Buffer(), area, kClearColour);
}

paint::Rect TMainForm::AreaBetweenBanners() const {
    const paint::Bitmap32& buffer = PaintBox.Buffer();
    const paint::Bitmap32& top = ImageList.Bitmap(assets::kTopBanner);
    const paint::Bitmap32& bottom = ImageList.Bitmap(assets::kBottomBanner);
    const paint::Rect whole = buffer.BoundsRect();
    // Only an opaque banner as wide as the buffer hides every pixel of its rows.
    const auto hides_rows = [&buffer](const paint::Bitmap32& banner) {
        return banner.draw_mode() == paint::DrawMode::Opaque && banner.Width() >= buffer.Width();
    };
    // For a buffer of 300 rows: an opaque, full-width top banner of 20 rows gives seen.top 20. An
    // opaque, full-width bottom banner of 16 rows or more reaches 284 + 16 = 300, so seen.bottom
    // is 284.
    paint::Rect seen = whole;
    // std::min keeps the top inside the buffer when the banner is taller than the buffer.
    if (hides_rows(top)) seen.top = std::min(top.Height(), whole.bottom);
    // The bottom banner's rows are left out only when nothing lies below them.
    if (hides_rows(bottom) && kBottomBannerTop + bottom.Height() >= whole.bottom) {
        // std::max keeps the rectangle from turning upside down when the top banner reaches past
        // row 284; the area then has no rows.
        seen.bottom = std::max(seen.top, kBottomBannerTop);
    }
    return seen;
}

}  // namespace vantrel::app
