/*
 * Tests of the main form through the harness, which records calls to the audio library and the
 * display in one log and the window backend's calls in another. Whole sessions vary the library's
 * version and Init answers, press keys, destroy the form and check the warnings, the terminate
 * flag and the full call log. Single key-downs start from a chosen track and full-screen state and
 * check the end state and the joined logs. A last test checks that leaving full screen restores
 * the window's position from before the switch.
 */
#include "app/main_form.h"

#include <gtest/gtest.h>

#include "tests/app/form_harness.h"

namespace vantrel::app {
namespace {

using testing::Harness;
using window::ShiftState;

// Each constant sets only the one flag it is named for; kAll sets all three, and the case that
// leaves full screen uses it with Return.
const ShiftState kNone{}, kAlt{false, true, false}, kShift{true, false, false},
    kCtrl{false, false, true}, kAll{true, true, true};

// The key is copied into this parameter, so any change the handler made to it would be lost;
// KeyDispatch calls FormKeyDown directly to check that.
void Press(TMainForm& form, uint16_t key, ShiftState shift = kNone) {
    form.FormKeyDown(key, shift);
}

// A run from start-up to shutdown: what the library answers, the keys pressed once the form
// is created, and what the user and the library see.
struct SessionCase {
    const char* name;
    int32_t version;
    int32_t init_result;
    std::vector<std::pair<uint16_t, ShiftState>> keys;
    bool destroy_requested;
    std::vector<std::string> warnings;
    bool audio_ready;
    bool terminated;
    std::vector<std::string> calls;  // the library's and the display's, in one log
};

// Each case builds its own harness, so no call log or display state carries over from one session
// to the next.
TEST(MainFormTest, SessionsFromStartUpToShutdown) {
    // The calls that every session with a working library and device makes during start-up, before
    // any key is pressed.
    const std::vector<std::string> start{"GetVersion", "Init",      "MusicFree", "MusicPlay",
                                         "MusicFree",  "MusicLoad", "MusicPlay"};
    // Appends a case's own calls after the start-up sequence, so each expected log only lists what
    // comes after it.
    const auto then = [&](std::vector<std::string> rest) {
        std::vector<std::string> calls = start;
        calls.insert(calls.end(), rest.begin(), rest.end());
        return calls;
    };
    const std::vector<SessionCase> cases{
        {"normal start: track 1 plays; the display is restored before Free",
         VANTREL_VERSION,
         1,
         {},
         false,
         {},
         true,
         false,
         then({"ChangeDisplaySettings registry", "Free"})},
        {"refused library: the form is destroyed at once",
         0x10003,
         1,
         {},
         true,
         {"Can't find VANTREL.DLL"},
         false,
         false,
         {"GetVersion", "ChangeDisplaySettings registry", "Free"}},
        {"failed device: one warning, and Enter plays nothing",
         VANTREL_VERSION,
         0,
         {{window::kVkReturn, kNone}},
         false,
         {"ERROR: Can't initialize audio device!"},
         false,
         false,
         {"GetVersion", "Init", "Free", "MusicFree", "MusicPlay", "ChangeDisplaySettings registry",
          "Free"}},
        {"Esc in full screen: the display is restored before Free",
         VANTREL_VERSION,
         1,
         {{window::kVkReturn, kAlt}, {window::kVkEscape, kNone}},
         false,
         {},
         true,
         true,
         then({"ChangeDisplaySettings 400x300x32", "ChangeDisplaySettings registry", "Free"})},
    };
    for (const SessionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        // Set before CreateForm, because the form asks the library for its version and runs Init
        // while it is being created.
        h.recorder.version = c.version;
        h.recorder.init_result = c.init_result;
        TMainForm& form = h.CreateForm();
        EXPECT_EQ(h.backend.Caption, kTitle);
        EXPECT_EQ(form.DestroyRequested(), c.destroy_requested);
        EXPECT_EQ(h.backend.Warnings, c.warnings);
        const PlayerView state = form.State();
        EXPECT_EQ(state.audio_ready, c.audio_ready);
        // A destroyed form's selection, full-screen flag and animation are not checked; only its
        // audio_ready flag is.
        if (!c.destroy_requested) {
            EXPECT_EQ(state.selected_track, 1);
            EXPECT_FALSE(state.full_screen);
            EXPECT_EQ(form.Animation(), AnimationView{});
        }
        for (auto [key, shift] : c.keys) Press(form, key, shift);
        EXPECT_EQ(h.application.Terminated(), c.terminated);
        // Destroying the form runs its shutdown, so the display restore and the final Free only
        // appear in the log after this line.
        h.form.reset();
        EXPECT_EQ(h.recorder.Names(), c.calls);
        // Every case, including Esc from full screen, must end with the display back on its
        // registry mode and the window no longer shown.
        EXPECT_TRUE(h.display.showing_registry);
        EXPECT_FALSE(h.backend.Shown);
    }
}

// One key-down from a start state: the end state and the calls it makes.
struct KeyCase {
    const char* name;
    uint16_t key;
    ShiftState shift;
    int start_track;
    bool start_full_screen;
    bool display_accepts;
    int end_track;
    bool end_full_screen;
    bool terminated;
    // The audio library's, the display's and the window's operations, in the order the form
    // makes them: entering full screen switches the display before it moves the window, leaving
    // it puts the window back first.
    std::vector<std::string> calls;
};

TEST(MainFormTest, KeyDispatch) {
    const std::vector<std::string> play3{"MusicFree", "MusicLoad", "MusicPlay"};
    // Entering full screen switches the display first, then moves the window to 0,0, removes its
    // border and hides the cursor.
    const std::vector<std::string> enter{"ChangeDisplaySettings 400x300x32", "SetLeft 0",
                                         "SetTop 0", "SetBorderStyle None",
                                         "SetCursorVisible false"};
    const std::vector<std::string> leave{"SetLeft 312", "SetTop 234", "SetBorderStyle Dialog",
                                         "SetCursorVisible true", "ChangeDisplaySettings registry"};
    // With no mode accepted, the form tries the switch three times and stays in a window.
    const std::vector<std::string> refused(3, "ChangeDisplaySettings 400x300x32");
    constexpr int kLast = music::kTrackCount;
    const std::vector<KeyCase> cases{
        {"down", window::kVkDown, kNone, 1, false, true, 2, false, false, {}},
        {"down at the last track",
         window::kVkDown,
         kNone,
         kLast,
         false,
         true,
         kLast,
         false,
         false,
         {}},
        {"down with alt", window::kVkDown, kAlt, 5, false, true, 6, false, false, {}},
        {"up", window::kVkUp, kCtrl, 5, false, true, 4, false, false, {}},
        {"up at 1", window::kVkUp, kNone, 1, false, true, 1, false, false, {}},
        {"up with alt", window::kVkUp, kAlt, 2, false, true, 1, false, false, {}},
        {"enter", window::kVkReturn, kNone, 3, false, true, 3, false, false, play3},
        {"shift enter", window::kVkReturn, kShift, 3, false, true, 3, false, false, play3},
        {"ctrl enter", window::kVkReturn, kCtrl, 3, false, true, 3, false, false, play3},
        {"alt enter", window::kVkReturn, kAlt, 3, false, true, 3, true, false, enter},
        {"alt enter refused", window::kVkReturn, kAlt, 3, false, false, 3, false, false, refused},
        {"alt enter leaves", window::kVkReturn, kAll, 3, true, true, 3, false, false, leave},
        {"escape", window::kVkEscape, kNone, 7, false, true, 7, false, true, {}},
        {"escape with alt", window::kVkEscape, kAlt, 7, true, true, 7, true, true, {}},
        {"other key", 'A', kAlt, 7, false, true, 7, false, false, {}},
        {"no key", 0, kNone, 7, false, true, 7, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        TMainForm& form = h.CreateForm();
        // Clearing the accepted modes makes every mode change fail, while a reset to the registry
        // mode still succeeds.
        if (!c.display_accepts) h.display.accepted.clear();
        h.SelectTrack(c.start_track);
        // The full-screen start is reached with Alt+Return itself; the logs are cleared below, so
        // its calls are not counted against the case.
        if (c.start_full_screen) {
            Press(form, window::kVkReturn, kAlt);
            ASSERT_TRUE(form.State().full_screen);
        }
        h.recorder.calls.clear();
        h.backend.Calls.clear();
        uint16_t key = c.key;
        form.FormKeyDown(key, c.shift);
        // FormKeyDown takes the key by reference, so this checks that the handler leaves it
        // unchanged.
        EXPECT_EQ(key, c.key);  // the handler reads the key and never changes it
        EXPECT_EQ(form.State().selected_track, c.end_track);
        EXPECT_EQ(form.State().full_screen, c.end_full_screen);
        EXPECT_EQ(h.application.Terminated(), c.terminated);
        // The two logs have no common clock: they are joined in the order stated above.
        const bool window_first = c.start_full_screen && !c.terminated;
        std::vector<std::string> first = window_first ? h.backend.Calls : h.recorder.Names();
        const std::vector<std::string> second = window_first ? h.recorder.Names() : h.backend.Calls;
        first.insert(first.end(), second.begin(), second.end());
        EXPECT_EQ(first, c.calls);
    }
}

// The window is moved to 40,50 before the switch, so this checks that the form saves its position
// at the moment of the switch and restores it later, rather than using a fixed position.
TEST(MainFormTest, LeavingFullScreenPutsTheWindowBackWhereTheSwitchLeftIt) {
    Harness h;
    TMainForm& form = h.CreateForm();
    h.backend.SetLeft(40);
    h.backend.SetTop(50);
    Press(form, window::kVkReturn, kAlt);
    EXPECT_EQ(h.backend.Left(), 0);
    EXPECT_EQ(h.backend.Top(), 0);
    EXPECT_EQ(h.backend.Border, window::BorderStyle::None);
    EXPECT_FALSE(h.backend.CursorVisible);
    Press(form, window::kVkReturn, kAlt);
    EXPECT_EQ(h.backend.Left(), 40);
    EXPECT_EQ(h.backend.Top(), 50);
    EXPECT_EQ(h.backend.Border, window::BorderStyle::Dialog);
    EXPECT_TRUE(h.backend.CursorVisible);
    EXPECT_TRUE(h.display.showing_registry);
}

}  // namespace
}  // namespace vantrel::app
