// Continuous play through the main form: what the end of a track, the keys and the media
// controls do in each loop mode, which library calls they make, and the shuffled order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <set>

#include "app/main_form.h"
#include "tests/app/form_harness.h"

namespace vantrel::app {
namespace {

using music::LoopMode;
using music::PlaybackStatus;
using testing::Harness;

// The library calls that act, as "Load 4" or "Queue 5" with track numbers for module
// addresses; the polls of the watch (MusicQueued, MusicPlaying) are left out.
std::vector<std::string> Actions(const Harness& h, size_t from) {
    const music::TrackTable tracks;
    const auto track_at = [&](int64_t address) {
        for (int n = 1; n <= music::kTrackCount; ++n)
            if (reinterpret_cast<intptr_t>(tracks.Module(n).data) == address)
                return std::to_string(n);
        return std::string("?");
    };
    std::vector<std::string> out;
    for (size_t i = from; i < h.recorder.calls.size(); ++i) {
        const auto& call = h.recorder.calls[i];
        if (call.name == "MusicQueued" || call.name == "MusicPlaying") continue;
        std::string text = call.name.substr(call.name.starts_with("Music") ? 5 : 0);
        if (call.name == "MusicLoad" || call.name == "MusicQueue") {
            text += " " + track_at(call.args[1]);
        } else if (call.name == "MusicSetLoop") {
            text += " " + std::to_string(call.args[0]);
        }
        out.push_back(text);
    }
    return out;
}

// Lets the loop run until it has raised an idle event, whose watch follows the library.
void RunUntilAFrame(Harness& h) {
    const int presents = h.backend.PresentCount;
    for (int i = 0; i < 3 && h.backend.PresentCount == presents; ++i) h.application.RunOnePass();
}

void Press(TMainForm& form, uint16_t key) {
    form.FormKeyDown(key, {});
}

struct Step {
    const char* name;
    std::function<void(Harness&)> run;
};

struct LoopCase {
    LoopMode mode;
    Step step;
    int start_selected;
    int start_playing;  // started with Enter before the step
    int end_selected;
    int end_playing;  // 0: nothing plays
    int end_queued;
    std::vector<std::string> calls;
};

TEST(ContinuousPlayTest, EndsKeysAndControlsInEachLoopMode) {
    const Step end{"end of the track", [](Harness& h) {
                       h.recorder.ReachEnd();
                       RunUntilAFrame(h);
                   }};
    const Step next{"Next", [](Harness& h) { h.form->MediaNext(); }};
    const Step previous{"Previous", [](Harness& h) { h.form->MediaPrevious(); }};
    const Step down{"Down", [](Harness& h) { Press(*h.form, window::kVkDown); }};
    const Step enter{"Enter", [](Harness& h) { Press(*h.form, window::kVkReturn); }};
    const Step stop{"Stop", [](Harness& h) { h.form->MediaStop(); }};
    const Step past_end{"a seek past the end", [](Harness& h) { h.form->EndTrack(); }};
    constexpr int kLast = music::kTrackCount;
    const std::vector<std::string> none{};
    const std::vector<LoopCase> cases{
        {LoopMode::Track, end, 3, 3, 3, 3, 0, none},  // the library loops it
        {LoopMode::Track, enter, 5, 3, 5, 5, 0, {"Free", "Load 5", "Play"}},
        {LoopMode::Track, past_end, 3, 3, 3, 3, 0, none},  // left to Next
        {LoopMode::Playlist, end, 3, 3, 4, 4, 5, {"Queue 5"}},
        {LoopMode::Playlist, end, kLast, kLast, 1, 1, 2, {"Queue 2"}},
        {LoopMode::Playlist, end, 8, 3, 4, 4, 5, {"Queue 5"}},  // the cursor follows the music
        {LoopMode::Playlist, next, 3, 3, 4, 4, 5, {"Free", "Load 4", "Play", "Queue 5"}},
        {LoopMode::Playlist, next, kLast, kLast, kLast, kLast, 1, none},  // no wrap, as Down
        {LoopMode::Playlist, previous, 3, 3, 2, 2, 3, {"Free", "Load 2", "Play", "Queue 3"}},
        {LoopMode::Playlist, down, 3, 3, 4, 3, 4, none},
        {LoopMode::Playlist, enter, 6, 3, 6, 6, 7, {"Free", "Load 6", "Play", "Queue 7"}},
        {LoopMode::Playlist, past_end, 3, 3, 4, 4, 5, {"Free", "Load 4", "Play", "Queue 5"}},
        {LoopMode::Playlist,
         past_end,
         kLast,
         kLast,
         1,
         1,
         2,
         {"Free", "Load 1", "Play", "Queue 2"}},
        {LoopMode::Playlist, stop, 3, 3, 3, 0, 0, {"Free"}},
        {LoopMode::None, end, 3, 3, 3, 0, 0, {"Free"}},
        {LoopMode::None, enter, 5, 3, 5, 5, 0, {"Free", "Load 5", "Play", "SetLoop 0"}},
        {LoopMode::None, next, 3, 3, 4, 4, 0, {"Free", "Load 4", "Play", "SetLoop 0"}},
        {LoopMode::None, past_end, 3, 3, 3, 0, 0, {"Free"}},
    };
    for (const LoopCase& c : cases) {
        const char* mode = c.mode == LoopMode::Track      ? "Track"
                           : c.mode == LoopMode::Playlist ? "Playlist"
                                                          : "None";
        SCOPED_TRACE(std::string(mode) + ", " + c.step.name + ", from track " +
                     std::to_string(c.start_playing));
        Harness h;
        TMainForm& form = h.CreateForm();
        form.SetLoop(c.mode);
        h.SelectTrack(c.start_playing);
        Press(form, window::kVkReturn);
        h.SelectTrack(c.start_selected);
        const size_t from = h.recorder.calls.size();
        c.step.run(h);
        EXPECT_EQ(Actions(h, from), c.calls);
        EXPECT_EQ(form.State().selected_track, c.end_selected);
        EXPECT_EQ(form.State().playing_track, c.end_playing);
        EXPECT_EQ(form.State().queued_track, c.end_queued);
        EXPECT_EQ(form.State().status,
                  c.end_playing != 0 ? PlaybackStatus::Playing : PlaybackStatus::Stopped);
    }
}

struct SwitchCase {
    LoopMode from;
    LoopMode to;
    std::vector<std::string> calls;
};

// A switch applies to the track that plays: its ending changes and the queue follows.
TEST(ContinuousPlayTest, SwitchingModesChangesTheEndingOfTheTrackThatPlays) {
    const std::vector<SwitchCase> cases{
        {LoopMode::Track, LoopMode::Playlist, {"Queue 4"}},
        {LoopMode::Track, LoopMode::None, {"SetLoop 0"}},
        {LoopMode::Playlist, LoopMode::Track, {"Unqueue"}},
        {LoopMode::Playlist, LoopMode::None, {"Unqueue", "SetLoop 0"}},
        {LoopMode::None, LoopMode::Track, {"SetLoop 1"}},
        {LoopMode::None, LoopMode::Playlist, {"SetLoop 1", "Queue 4"}},
        {LoopMode::Playlist, LoopMode::Playlist, {}},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.from)) + " to " +
                     std::to_string(static_cast<int>(c.to)));
        Harness h;
        TMainForm& form = h.CreateForm();
        form.SetLoop(c.from);
        h.SelectTrack(3);
        Press(form, window::kVkReturn);
        const size_t from = h.recorder.calls.size();
        form.SetLoop(c.to);
        EXPECT_EQ(Actions(h, from), c.calls);
        EXPECT_EQ(h.recorder.loops, c.to != LoopMode::None);
        EXPECT_EQ(h.recorder.queued, c.to == LoopMode::Playlist);
    }
}

// A queued track that started before the switch is caught up with first: the switch then
// applies to it.
TEST(ContinuousPlayTest, SwitchAfterAnUnnoticedEndAppliesToTheNewTrack) {
    Harness h;
    TMainForm& form = h.CreateForm();
    form.SetLoop(LoopMode::Playlist);
    h.recorder.ReachEnd();
    const size_t from = h.recorder.calls.size();
    form.SetLoop(LoopMode::Track);
    EXPECT_EQ(Actions(h, from), (std::vector<std::string>{"Queue 3", "Unqueue"}));
    EXPECT_EQ(form.State().playing_track, 2);
    EXPECT_EQ(form.State().selected_track, 2);
}

// The default mode makes none of the new calls: the library sees only the start's sequence,
// however many frames pass, and nothing needs a watch while the window is hidden.
TEST(ContinuousPlayTest, TrackModeLeavesTheLibraryAlone) {
    Harness h;
    TMainForm& form = h.CreateForm();
    for (int i = 0; i < 10; ++i) h.application.RunOnePass();
    EXPECT_EQ(Actions(h, 0), (std::vector<std::string>{"GetVersion", "Init", "Free", "Play", "Free",
                                                       "Load 1", "Play"}));
    EXPECT_EQ(h.recorder.calls.size(), 7u) << "the watch polled the library";
    EXPECT_EQ(form.State().queued_track, 0);
}

// Started in Playlist (as --continuous does), track 1 has track 2 queued behind it; the
// watch follows the music while the window is minimised and nothing is drawn.
TEST(ContinuousPlayTest, PlaylistFromTheStartFollowsWhileMinimised) {
    Harness h;
    h.form = std::make_unique<TMainForm>(h.backend, h.application, h.recorder.Library(), h.display);
    h.form->SetLoop(LoopMode::Playlist);
    h.form->FormCreate();
    EXPECT_EQ(Actions(h, 0), (std::vector<std::string>{"GetVersion", "Init", "Free", "Play", "Free",
                                                       "Load 1", "Play", "Queue 2"}));
    h.backend.Pending = {window::Event(window::Event::Type::Hidden)};
    h.application.RunOnePass();
    h.recorder.ReachEnd();
    h.application.RunOnePass();
    EXPECT_EQ(h.form->State().playing_track, 2);
    EXPECT_EQ(h.form->State().queued_track, 3);
    EXPECT_EQ(h.form->State().selected_track, 2);
    EXPECT_EQ(h.backend.TimedOutWaits, 1) << "the hidden loop did not rest with a limit";
    EXPECT_EQ(h.backend.PresentCount, 0);
}

// Shuffled, every round of 14 plays each track once, no track follows itself, and the cursor
// stays on the track that plays.
TEST(ContinuousPlayTest, ShufflePlaysEveryTrackOnceARound) {
    Harness h;
    TMainForm& form = h.CreateForm();
    form.SetLoop(LoopMode::Playlist);
    form.SetShuffle(true);
    std::vector<int> played{form.State().playing_track};
    for (int i = 1; i < 4 * music::kTrackCount; ++i) {
        h.recorder.ReachEnd();
        RunUntilAFrame(h);
        played.push_back(form.State().playing_track);
        ASSERT_EQ(form.State().selected_track, played.back());
        ASSERT_NE(played[i], played[i - 1]) << "at " << i;
    }
    for (size_t round = 0; round < 4; ++round) {
        const auto first = played.begin() + static_cast<long>(round * music::kTrackCount);
        EXPECT_EQ(std::set<int>(first, first + music::kTrackCount).size(),
                  static_cast<size_t>(music::kTrackCount))
            << "round " << round;
    }
    std::vector<int> menu_order(music::kTrackCount);
    std::iota(menu_order.begin(), menu_order.end(), 1);
    EXPECT_NE(std::vector<int>(played.begin(), played.begin() + music::kTrackCount), menu_order);

    // Shuffle off: the menu's order again from the track that plays.
    const int now = form.State().playing_track;
    form.SetShuffle(false);
    EXPECT_EQ(form.State().queued_track, now % music::kTrackCount + 1);
}

}  // namespace
}  // namespace vantrel::app
