#include "app/main_form.h"

#include <gtest/gtest.h>

#include "app/display_mode.h"
#include "tests/app/form_harness.h"

namespace vantrel::app {
namespace {

using testing::Harness;
using window::Event;
using window::ShiftState;

class MainFormTest : public ::testing::Test, protected Harness {};

TEST_F(MainFormTest, StartUpPlaysTrackOneAndShutdownRestoresTheDisplayBeforeFree) {
    CreateForm();
    EXPECT_EQ(backend.Caption, kTitle);
    EXPECT_FALSE(form->DestroyRequested());
    EXPECT_EQ(form->Tracks.SelectedTrack, 1);
    EXPECT_EQ(form->Angle, 0.0f);
    EXPECT_TRUE(form->Audio.AudioReady);
    EXPECT_FALSE(form->FullScreen);
    form.reset();
    EXPECT_EQ(recorder.Names(),
              (std::vector<std::string>{"GetVersion", "Init", "MusicFree", "MusicPlay", "MusicFree",
                                        "MusicLoad", "MusicPlay", "ChangeDisplaySettings registry",
                                        "Free"}));
}

TEST_F(MainFormTest, RefusedLibraryDestroysTheFormAtOnce) {
    recorder.version = 0x10003;
    CreateForm();
    EXPECT_TRUE(form->DestroyRequested());
    EXPECT_EQ(backend.Warnings, std::vector<std::string>{"Can't find VANTREL.DLL"});
    form.reset();
    EXPECT_EQ(recorder.Names(),
              (std::vector<std::string>{"GetVersion", "ChangeDisplaySettings registry", "Free"}));
    EXPECT_FALSE(backend.Shown);
}

TEST_F(MainFormTest, FailedDeviceWarnsOnceAndRunsSilently) {
    recorder.init_result = 0;
    CreateForm();
    EXPECT_EQ(backend.Warnings, std::vector<std::string>{"ERROR: Can't initialize audio device!"});
    EXPECT_FALSE(form->Audio.AudioReady);
    uint16_t enter = window::kVkReturn;
    form->FormKeyDown(enter, {});
    form.reset();
    EXPECT_EQ(recorder.Names(),
              (std::vector<std::string>{"GetVersion", "Init", "Free", "MusicFree", "MusicPlay",
                                        "ChangeDisplaySettings registry", "Free"}));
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
    std::vector<std::string> calls;  // audio library, display and window operations
};

TEST(MainFormKeysTest, KeyDispatch) {
    const ShiftState none{}, alt{false, true, false}, shift{true, false, false},
        ctrl{false, false, true}, all{true, true, true};
    const std::vector<std::string> play3{"MusicFree", "MusicLoad", "MusicPlay"};
    const std::vector<std::string> enter{"ChangeDisplaySettings 400x300x32", "SetLeft 0",
                                         "SetTop 0", "SetBorderStyle None",
                                         "SetCursorVisible false"};
    const std::vector<std::string> leave{"SetLeft 312", "SetTop 234", "SetBorderStyle Dialog",
                                         "SetCursorVisible true", "ChangeDisplaySettings registry"};
    const std::vector<KeyCase> cases{
        {"down", window::kVkDown, none, 1, false, true, 2, false, false, {}},
        {"down at the last track",
         window::kVkDown,
         none,
         music::kTrackCount,
         false,
         true,
         music::kTrackCount,
         false,
         false,
         {}},
        {"down with alt", window::kVkDown, alt, 5, false, true, 6, false, false, {}},
        {"up", window::kVkUp, ctrl, 5, false, true, 4, false, false, {}},
        {"up at 1", window::kVkUp, none, 1, false, true, 1, false, false, {}},
        {"up with alt", window::kVkUp, alt, 2, false, true, 1, false, false, {}},
        {"enter", window::kVkReturn, none, 3, false, true, 3, false, false, play3},
        {"shift enter", window::kVkReturn, shift, 3, false, true, 3, false, false, play3},
        {"ctrl enter", window::kVkReturn, ctrl, 3, false, true, 3, false, false, play3},
        {"alt enter", window::kVkReturn, alt, 3, false, true, 3, true, false, enter},
        {"alt enter refused",
         window::kVkReturn,
         alt,
         3,
         false,
         false,
         3,
         false,
         false,
         {"ChangeDisplaySettings 400x300x32", "ChangeDisplaySettings 400x300x32",
          "ChangeDisplaySettings 400x300x32"}},
        {"alt enter leaves", window::kVkReturn, all, 3, true, true, 3, false, false, leave},
        {"escape", window::kVkEscape, none, 7, false, true, 7, false, true, {}},
        {"escape with alt", window::kVkEscape, alt, 7, true, true, 7, true, true, {}},
        {"other key", 'A', alt, 7, false, true, 7, false, false, {}},
        {"no key", 0, none, 7, false, true, 7, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        auto& form = h.form;
        auto& recorder = h.recorder;
        auto& backend = h.backend;
        auto& display = h.display;
        auto& application = h.application;
        h.CreateForm();
        if (!c.display_accepts) display.accepted.clear();
        form->Tracks.SelectedTrack = c.start_track;
        if (c.start_full_screen) {
            uint16_t key = window::kVkReturn;
            form->FormKeyDown(key, alt);
            ASSERT_TRUE(form->FullScreen);
        }
        recorder.calls.clear();
        backend.Calls.clear();
        uint16_t key = c.key;
        form->FormKeyDown(key, c.shift);
        EXPECT_EQ(key, c.key);  // the handler reads the key and never changes it
        EXPECT_EQ(form->Tracks.SelectedTrack, c.end_track);
        EXPECT_EQ(form->FullScreen, c.end_full_screen);
        EXPECT_EQ(application.Terminated(), c.terminated);
        // Merge the two logs in the order the form is expected to make the calls: the fake
        // display and the library share one log, the window operations have their own.
        std::vector<std::string> calls = recorder.Names();
        std::vector<std::string> window_calls = backend.Calls;
        std::vector<std::string> merged;
        if (c.start_full_screen && !c.terminated) {
            merged = window_calls;
            merged.insert(merged.end(), calls.begin(), calls.end());
        } else {
            merged = calls;
            merged.insert(merged.end(), window_calls.begin(), window_calls.end());
        }
        EXPECT_EQ(merged, c.calls);
    }
}

TEST_F(MainFormTest, LeavingFullScreenPutsTheWindowBackWhereTheSwitchLeftIt) {
    CreateForm();
    backend.SetLeft(40);
    backend.SetTop(50);
    uint16_t key = window::kVkReturn;
    form->FormKeyDown(key, {false, true, false});
    EXPECT_EQ(form->SavedLeft, 40);
    EXPECT_EQ(form->SavedTop, 50);
    EXPECT_EQ(backend.Left(), 0);
    EXPECT_EQ(backend.Border, window::BorderStyle::None);
    EXPECT_FALSE(backend.CursorVisible);
    form->FormKeyDown(key, {false, true, false});
    EXPECT_EQ(backend.Left(), 40);
    EXPECT_EQ(backend.Top(), 50);
    EXPECT_EQ(backend.Border, window::BorderStyle::Dialog);
    EXPECT_TRUE(backend.CursorVisible);
    EXPECT_TRUE(display.showing_registry);
}

TEST_F(MainFormTest, EscapeWhileFullScreenRestoresTheDisplayBeforeFree) {
    CreateForm();
    uint16_t key = window::kVkReturn;
    form->FormKeyDown(key, {false, true, false});
    recorder.calls.clear();
    key = window::kVkEscape;
    form->FormKeyDown(key, {});
    EXPECT_TRUE(application.Terminated());
    form.reset();
    EXPECT_EQ(recorder.Names(),
              (std::vector<std::string>{"ChangeDisplaySettings registry", "Free"}));
    EXPECT_TRUE(display.showing_registry);
}

}  // namespace
}  // namespace vantrel::app
