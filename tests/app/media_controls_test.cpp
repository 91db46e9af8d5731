// The media controls as the form's operations: what each bus call and each media key does to
// the cursor, the track that plays and the playback status, and which library calls it makes.
#include <gtest/gtest.h>

#include <functional>

#include "app/main_form.h"
#include "tests/app/form_harness.h"

namespace vantrel::app {
namespace {

using music::PlaybackStatus;
using testing::Harness;
using Operation = std::function<void(TMainForm&)>;

constexpr PlaybackStatus kStopped = PlaybackStatus::Stopped;
constexpr PlaybackStatus kPlaying = PlaybackStatus::Playing;
constexpr PlaybackStatus kPaused = PlaybackStatus::Paused;

// Builds an operation that presses `key` through FormKeyDown with empty modifiers, the same way
// the window would deliver a key press.
Operation Key(uint16_t key) {
    return [key](TMainForm& form) {
        uint16_t pressed = key;
        form.FormKeyDown(pressed, {});
    };
}

// A labelled operation; the name only feeds the SCOPED_TRACE text so a failing row can be told
// apart.
struct Call {
    const char* name;
    Operation run;
};

// A start state, one call, the end state and the library calls made.
struct MediaCase {
    Call call;
    // The cursor is placed after playback has reached its start status, so it can differ from the
    // track that plays.
    int start_selected;
    int start_playing;  // the track started before the call
    PlaybackStatus start_status;
    int end_selected;
    int end_playing;  // 0: none
    PlaybackStatus end_status;
    // Library calls recorded during the call alone, in order; the recorder is emptied just before
    // the call runs.
    std::vector<std::string> calls;
};

TEST(MediaControlsTest, CallsMoveTheCursorAndThePlayback) {
    const Call next{"Next", [](TMainForm& f) { f.MediaNext(); }};
    const Call previous{"Previous", [](TMainForm& f) { f.MediaPrevious(); }};
    const Call play{"Play", [](TMainForm& f) { f.MediaPlay(); }};
    const Call pause{"Pause", [](TMainForm& f) { f.MediaPause(); }};
    const Call play_pause{"PlayPause", [](TMainForm& f) { f.MediaPlayPause(); }};
    const Call stop{"Stop", [](TMainForm& f) { f.MediaStop(); }};
    const Call enter{"Enter", Key(window::kVkReturn)};
    const Call key_play_pause{"Play/Pause key", Key(window::kVkMediaPlayPause)};
    const Call key_next{"Next key", Key(window::kVkMediaNextTrack)};
    const Call key_previous{"Previous key", Key(window::kVkMediaPrevTrack)};
    const Call key_stop{"Stop key", Key(window::kVkMediaStop)};
    // Starting any track makes these three calls: free the current track, load the new one, play
    // it.
    const std::vector<std::string> load{"MusicFree", "MusicLoad", "MusicPlay"};
    const std::vector<std::string> none{};

    // Tracks are numbered from 1 to kTrackCount, so kLast is the last one the cursor can reach.
    constexpr int kLast = music::kTrackCount;
    const std::vector<MediaCase> cases{
        {next, 1, 1, kPlaying, 2, 2, kPlaying, load},
        {next, kLast, 3, kPlaying, kLast, 3, kPlaying, none},  // no wrap, as Down
        {next, 9, 2, kPlaying, 10, 10, kPlaying, load},        // from the cursor, not the track
        {next, 4, 4, kPaused, 5, 5, kPlaying, load},
        {next, 4, 4, kStopped, 5, 5, kPlaying, load},
        {previous, 5, 5, kPlaying, 4, 4, kPlaying, load},
        {previous, 1, 6, kPaused, 1, 6, kPaused, none},  // no wrap, as Up
        {previous, 2, 2, kStopped, 1, 1, kPlaying, load},
        {pause, 3, 3, kPlaying, 3, 3, kPaused, {"MusicPause"}},
        {pause, 3, 3, kPaused, 3, 3, kPaused, none},
        {pause, 3, 3, kStopped, 3, 0, kStopped, none},
        {play, 3, 3, kPaused, 3, 3, kPlaying, {"MusicResume"}},
        {play, 3, 3, kPlaying, 3, 3, kPlaying, none},
        {play, 6, 2, kStopped, 6, 6, kPlaying, load},  // the cursor's track, as Enter
        {play_pause, 3, 3, kPlaying, 3, 3, kPaused, {"MusicPause"}},
        {play_pause, 3, 3, kPaused, 3, 3, kPlaying, {"MusicResume"}},
        {play_pause, 8, 3, kStopped, 8, 8, kPlaying, load},
        {stop, 3, 3, kPlaying, 3, 0, kStopped, {"MusicFree"}},
        {stop, 3, 3, kPaused, 3, 0, kStopped, {"MusicFree"}},
        {stop, 3, 3, kStopped, 3, 0, kStopped, none},
        {enter, 7, 2, kPaused, 7, 7, kPlaying, load},  // Enter means "play this"
        {enter, 2, 2, kPaused, 2, 2, kPlaying, load},
        {key_play_pause, 3, 3, kPlaying, 3, 3, kPaused, {"MusicPause"}},
        {key_play_pause, 3, 3, kPaused, 3, 3, kPlaying, {"MusicResume"}},
        {key_next, kLast - 1, 1, kPlaying, kLast, kLast, kPlaying, load},
        {key_next, kLast, 1, kPlaying, kLast, 1, kPlaying, none},
        {key_previous, 2, 1, kPaused, 1, 1, kPlaying, load},
        {key_stop, 3, 3, kPaused, 3, 0, kStopped, {"MusicFree"}},
    };
    // Each row gets a fresh harness and form, so no state carries over from the row before.
    for (const MediaCase& c : cases) {
        SCOPED_TRACE(std::string(c.call.name) + " from track " + std::to_string(c.start_playing) +
                     ", cursor " + std::to_string(c.start_selected));
        Harness h;
        TMainForm& form = h.CreateForm();
        // Playback starts first because Pause and Stop need a track to act on. Stopped rows end
        // with no track playing, which is why their stop rows expect 0.
        form.PlayTrack(c.start_playing);
        if (c.start_status == kPaused) form.MediaPause();
        if (c.start_status == kStopped) form.MediaStop();
        // Moving the cursor after playback lets rows tell the cursor from the track. For example,
        // Next with the cursor on 9 while track 2 plays loads track 10, not track 3.
        h.SelectTrack(c.start_selected);
        // The rows' expectations only mean something if setup really reached the start state, so a
        // mismatch stops the row here.
        ASSERT_EQ(form.State().status, c.start_status);
        ASSERT_EQ(form.State().selected_track, c.start_selected);
        h.recorder.calls.clear();

        c.call.run(form);
        const PlayerView state = form.State();
        EXPECT_EQ(state.selected_track, c.end_selected);
        EXPECT_EQ(state.playing_track, c.end_playing);
        EXPECT_EQ(state.status, c.end_status);
        EXPECT_EQ(h.recorder.Names(), c.calls);
        // No media call or media key may quit the application.
        EXPECT_FALSE(h.application.Terminated());
    }
}

// What the library answers decides the status: a failed load leaves nothing playing, a
// refused pause leaves the track playing, and without a device nothing ever plays. Each row:
// the library's answers (the device's at start-up, the others once track 1 plays), the steps
// taken, the end state and the library calls the steps made.
struct AnswerCase {
    const char* name;
    // Answers the recorder gives the library calls; in these rows 1 is success and 0 is failure.
    int32_t init_result;
    int32_t load_result;
    int32_t pause_result;
    // Steps take the whole harness so a step can change the recorder's answers between form
    // operations.
    std::vector<std::function<void(Harness&)>> steps;
    int end_selected;
    int end_playing;
    PlaybackStatus end_status;
    std::vector<std::string> calls;
};

TEST(MediaControlsTest, TheLibrarysAnswersDecideTheStatus) {
    // Turns a TMainForm member function into a step that calls it on the harness's form.
    const auto on_form = [](void (TMainForm::*operation)()) {
        return [operation](Harness& h) { (*h.form.*operation)(); };
    };
    // A mid-sequence step, so a later retry of a failed load can succeed.
    const auto loads_succeed = [](Harness& h) { h.recorder.load_result = 1; };
    const auto next = on_form(&TMainForm::MediaNext);
    const std::vector<AnswerCase> cases{
        {"a failed load leaves nothing playing",
         1,
         0,
         1,
         {next},
         2,
         0,
         kStopped,
         {"MusicFree", "MusicLoad"}},
        {"Play after a failed load tries the track again",
         1,
         0,
         1,
         {next, loads_succeed, on_form(&TMainForm::MediaPlayPause)},
         2,
         2,
         kPlaying,
         {"MusicFree", "MusicLoad", "MusicFree", "MusicLoad", "MusicPlay"}},
        {"a refused pause leaves the track playing",
         1,
         1,
         0,
         {on_form(&TMainForm::MediaPause)},
         1,
         1,
         kPlaying,
         {"MusicPause"}},
        {"without a device nothing plays, and Next still moves the cursor",
         0,
         1,
         1,
         {on_form(&TMainForm::MediaPlay), on_form(&TMainForm::MediaPlayPause), next,
          on_form(&TMainForm::MediaPause), on_form(&TMainForm::MediaStop)},
         2,
         0,
         kStopped,
         {}},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        // The device answer is set before CreateForm because it is read at start-up.
        h.recorder.init_result = c.init_result;
        h.CreateForm();
        // The load and pause answers are set after creation, so track 1 still starts normally and
        // only later steps see them.
        h.recorder.load_result = c.load_result;
        h.recorder.pause_result = c.pause_result;
        // Only the steps' library calls are compared. Start-up calls, including the device check,
        // are dropped here.
        h.recorder.calls.clear();
        // Steps run in order; the retry row depends on loads_succeed running between Next and
        // PlayPause.
        for (const auto& step : c.steps) step(h);
        const PlayerView state = h.form->State();
        EXPECT_EQ(state.selected_track, c.end_selected);
        EXPECT_EQ(state.playing_track, c.end_playing);
        EXPECT_EQ(state.status, c.end_status);
        EXPECT_EQ(h.recorder.Names(), c.calls);
    }
}

// The window's own operations: full-screen as Alt+Enter switches it, quit as Esc, raise.
TEST(MediaControlsTest, FullScreenQuitAndRaiseActOnTheWindow) {
    Harness h;
    TMainForm& form = h.CreateForm();
    // The recorded backend calls are cleared so the first request, for a state the window is
    // already in, can be shown to make no call at all.
    h.backend.Calls.clear();
    form.SetFullScreen(false);
    EXPECT_TRUE(h.backend.Calls.empty()) << "already windowed";
    form.SetFullScreen(true);
    EXPECT_TRUE(form.State().full_screen);
    EXPECT_EQ(h.backend.Border, window::BorderStyle::None);
    // A repeated full-screen request must keep full screen rather than act as a toggle.
    form.SetFullScreen(true);
    EXPECT_TRUE(form.State().full_screen) << "a second request must not toggle back";
    form.SetFullScreen(false);
    EXPECT_FALSE(form.State().full_screen);
    EXPECT_TRUE(h.display.showing_registry);

    h.backend.Calls.clear();
    // Raise reaches the backend as exactly one call.
    form.Raise();
    EXPECT_EQ(h.backend.Calls, std::vector<std::string>{"Raise"});
    EXPECT_FALSE(h.application.Terminated());
    // Closing the form is what terminates the application; Raise before it must not.
    form.Close();
    EXPECT_TRUE(h.application.Terminated());
}

TEST(TrackTitlesTest, TitleAndComposerAreTheMenuLinesParts) {
    music::TrackTable tracks;
    // MenuLines must be filled before MenuLine, Title or Composer can be read.
    tracks.InitTrackTable();
    for (int n = 1; n <= music::kTrackCount; ++n) {
        const std::string& line = tracks.MenuLine(n);
        SCOPED_TRACE(line);
        const std::string_view title = tracks.Title(n);
        const std::string_view composer = tracks.Composer(n);
        // Each menu line must begin with its title.
        EXPECT_EQ(line.substr(0, title.size()), title);
        // A title never ends in a dot, so the leader dots are not part of it.
        EXPECT_NE(title.back(), '.');
        // Each line must end with the composer in brackets. For "Neon
        // Overture.............(Pixelfox)" the line is 36 characters long, so the "(" sits at 36 -
        // 8 - 2 = 26.
        EXPECT_EQ(line.substr(line.size() - composer.size() - 2),
                  "(" + std::string(composer) + ")");
        // Only dots may lie between the title and the "(". In the same example the title is 13
        // characters and 13 dots follow, so the first non-dot is at 26, the "(".
        EXPECT_EQ(line.find_first_not_of('.', title.size()), line.size() - composer.size() - 2);
    }
    // Dots inside a title or a handle belong to them; only the run before "(" is the leader.
    const struct {
        const char* line;
        const char* title;
        const char* composer;
    } lines[] = {
        {"Neon Overture.............(Pixelfox)", "Neon Overture", "Pixelfox"},
        {"A.B.C. Rag................(D.J. Dot)", "A.B.C. Rag", "D.J. Dot"},
    };
    for (const auto& l : lines) {
        // Overwriting entry 0 puts a test line in place of track 1's, because tracks are 1-based
        // and the entries 0-based.
        tracks.MenuLines[0] = l.line;
        // A title or handle that contains dots must still come back whole: only the run of dots
        // right before "(" is dropped.
        EXPECT_EQ(tracks.Title(1), l.title);
        EXPECT_EQ(tracks.Composer(1), l.composer);
    }
}

}  // namespace
}  // namespace vantrel::app
