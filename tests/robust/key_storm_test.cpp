// 100,000 random key-downs through the application's loop into the main form, with frames drawn
// between bursts: the keys the program knows (the media keys among them) and others, with and
// without Alt, Shift and Ctrl,
// first presses and auto-repeats, while the display now and then refuses the full-screen mode.
// After every key the form must agree with a small model of the key rules, the audio library
// must have seen exactly the calls that key asks for, and the display must show full-screen
// exactly while the form says it is full-screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "assets/embedded.h"
#include "tests/app/form_harness.h"

namespace vantrel::robust {
namespace {

using testing::RecordedCall;
using window::Event;

constexpr int kKeyCount = 100000;
constexpr int kMaxBurst = 16;
constexpr uint32_t kSeed = 20240611;

// Virtual-key codes the program has no command for, as the window layer reports them.
constexpr uint16_t kOtherKeys[] = {0, 8, 9, 32, 37, 39, 'A', 'M', 'Z', '0', '9'};
constexpr uint16_t kMediaKeys[] = {window::kVkMediaPlayPause, window::kVkMediaNextTrack,
                                   window::kVkMediaPrevTrack, window::kVkMediaStop};

// The key rules, kept apart from the form's own code.
struct Model {
    int selected = 1;
    bool full_screen = false;
    int playing = 1;  // the track started last; 0 after Stop
    bool paused = false;
};

class KeyStorm {
  public:
    KeyStorm() : form_(h_.CreateForm()) {
        start_left_ = backend_.Left();
        start_top_ = backend_.Top();
    }

    Event RandomKey() {
        Event event{Event::Type::KeyDown};
        const int pick = Uniform(0, 99);
        if (pick < 25) {
            event.key = window::kVkDown;
        } else if (pick < 50) {
            event.key = window::kVkUp;
        } else if (pick < 75) {
            event.key = window::kVkReturn;
        } else if (pick < 84) {
            event.key = kOtherKeys[Uniform(0, std::size(kOtherKeys) - 1)];
        } else if (pick < 90) {
            event.key = kMediaKeys[Uniform(0, std::size(kMediaKeys) - 1)];
        } else {
            event.key = static_cast<uint16_t>(Uniform(0, 0xFFFF));
            if (event.key == window::kVkEscape) event.key = 0;
        }
        event.shift.alt = Uniform(0, 9) < 3;
        event.shift.shift = Uniform(0, 9) < 3;
        event.shift.ctrl = Uniform(0, 9) < 3;
        event.repeat = Uniform(0, 9) < 3;
        return event;
    }

    // Now and then the display stops or starts taking 400 x 300 at 32 bits.
    void MaybeChangeDisplay() {
        if (Uniform(0, 19) != 0) return;
        refusing_ = !refusing_;
        display_.accepted =
            refusing_ ? std::set<std::size_t>{0, 1, 2, 5} : std::set<std::size_t>{0, 1, 2, 3, 4, 5};
    }

    // Dispatches one queued key and checks everything it may have touched.
    void DispatchAndCheck(const Event& event) {
        const size_t calls_before = recorder_.calls.size();
        const int frames_before = FramesDrawn();
        ASSERT_TRUE(application_.RunOnePass());
        ASSERT_EQ(FramesDrawn(), frames_before) << "a frame came before a pending key";
        const std::vector<RecordedCall> expected = Apply(event);
        // The display's changes share the library's log; they are checked by the state.
        std::vector<RecordedCall> seen;
        for (size_t i = calls_before; i < recorder_.calls.size(); ++i) {
            if (recorder_.calls[i].name.starts_with(kDisplayChange)) {
                ++display_changes_;
            } else {
                seen.push_back(recorder_.calls[i]);
            }
        }
        ASSERT_EQ(seen, expected) << Describe(event);
        CheckState(event);
    }

    // Runs passes until a frame has been drawn and presented.
    void DrawFrame() {
        const int frames_before = FramesDrawn();
        for (int pass = 0; pass < 4 && FramesDrawn() == frames_before; ++pass)
            ASSERT_TRUE(application_.RunOnePass());
        ASSERT_EQ(FramesDrawn(), frames_before + 1);
        CheckState(Event{});
    }

    void Run() {
        for (int sent = 0; sent < kKeyCount;) {
            MaybeChangeDisplay();
            const int burst = std::min(Uniform(1, kMaxBurst), kKeyCount - sent);
            std::vector<Event> events;
            for (int i = 0; i < burst; ++i) events.push_back(RandomKey());
            backend_.Pending.insert(backend_.Pending.end(), events.begin(), events.end());
            for (const Event& event : events) {
                DispatchAndCheck(event);
                if (HasFatalFailure()) return;
            }
            sent += burst;
            DrawFrame();
            if (HasFatalFailure()) return;
        }
    }

    // Esc with random modifiers ends the loop without another frame; the shutdown puts the
    // display back before the library is released, once.
    void Close() {
        Event escape = RandomKey();
        escape.key = window::kVkEscape;
        backend_.Pending.push_back(escape);
        const int frames_before = FramesDrawn();
        int passes = 0;
        while (application_.RunOnePass()) ASSERT_LT(++passes, 3);
        EXPECT_EQ(FramesDrawn(), frames_before);
        const size_t calls_before = recorder_.calls.size();
        form_.FormDestroy();
        EXPECT_TRUE(display_.showing_registry);
        const std::vector<std::string> names = recorder_.Names();
        EXPECT_EQ(std::vector<std::string>(names.begin() + calls_before, names.end()),
                  (std::vector<std::string>{"ChangeDisplaySettings registry", "Free"}));
    }

    // Over the whole run: every load comes right after a free, and Free only at shutdown.
    void CheckWholeRecord() const {
        const auto& calls = recorder_.calls;
        int loads = 0;
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].name == "MusicLoad") {
                ++loads;
                ASSERT_GT(i, 0u);
                EXPECT_EQ(calls[i - 1].name, "MusicFree") << "load " << loads;
            }
            if (calls[i].name == "Free") {
                EXPECT_EQ(i, calls.size() - 1) << "Free before the shutdown";
            }
        }
        EXPECT_GT(loads, kKeyCount / 10);
        EXPECT_GT(full_screen_entries_, 100);
        EXPECT_GT(refused_entries_, 10);
        EXPECT_TRUE(backend_.Warnings.empty());
        std::printf("%d loads, %d full-screen entries, %d refused, %d display changes, %d frames\n",
                    loads, full_screen_entries_, refused_entries_, display_changes_, FramesDrawn());
    }

  private:
    int Uniform(int low, int high) { return std::uniform_int_distribution(low, high)(rng_); }
    int FramesDrawn() const { return static_cast<int>(form_.Animation().angle / 1.5f); }

    static RecordedCall Call(std::string name, std::vector<int64_t> args = {}) {
        return {std::move(name), std::move(args)};
    }

    // The calls that start the selected track, which then plays.
    std::vector<RecordedCall> PlaySelected() {
        model_.playing = model_.selected;
        model_.paused = false;
        const assets::EmbeddedModule& module = assets::TrackModules()[model_.selected - 1];
        const auto address = static_cast<int64_t>(reinterpret_cast<intptr_t>(module.data));
        return {Call("MusicFree"),
                Call("MusicLoad",
                     {-1, address, static_cast<int64_t>(module.size), 0, music::kLoadFlags}),
                Call("MusicPlay")};
    }

    // Moves the model on by one key; returns the library calls that key must make.
    std::vector<RecordedCall> Apply(const Event& event) {
        switch (event.key) {
            case window::kVkDown:
                model_.selected = std::min(model_.selected + 1, music::kTrackCount);
                return {};
            case window::kVkUp:
                model_.selected = std::max(model_.selected - 1, 1);
                return {};
            case window::kVkReturn:
                break;
            case window::kVkMediaNextTrack:
                if (model_.selected == music::kTrackCount) return {};
                ++model_.selected;
                return PlaySelected();
            case window::kVkMediaPrevTrack:
                if (model_.selected == 1) return {};
                --model_.selected;
                return PlaySelected();
            case window::kVkMediaPlayPause:
                if (model_.playing == 0) return PlaySelected();
                model_.paused = !model_.paused;
                return {Call(model_.paused ? "MusicPause" : "MusicResume")};
            case window::kVkMediaStop:
                if (model_.playing == 0) return {};
                model_.playing = 0;
                model_.paused = false;
                return {Call("MusicFree")};
            default:
                return {};
        }
        if (event.shift.alt) {
            if (model_.full_screen) {
                model_.full_screen = false;
            } else if (!refusing_) {
                model_.full_screen = true;
                ++full_screen_entries_;
            } else {
                ++refused_entries_;
            }
            return {};
        }
        return PlaySelected();
    }

    void CheckState(const Event& event) {
        const std::string where = Describe(event);
        const app::PlayerView state = form_.State();
        ASSERT_GE(state.selected_track, 1) << where;
        ASSERT_LE(state.selected_track, music::kTrackCount) << where;
        ASSERT_EQ(state.selected_track, model_.selected) << where;
        ASSERT_EQ(state.full_screen, model_.full_screen) << where;
        ASSERT_EQ(state.playing_track, model_.playing) << where;
        ASSERT_EQ(state.status == music::PlaybackStatus::Paused, model_.paused) << where;
        ASSERT_EQ(state.full_screen, !display_.showing_registry) << where;
        if (state.full_screen) {
            ASSERT_EQ(display_.modes[display_.shown].pels_width, 400u) << where;
            ASSERT_EQ(display_.modes[display_.shown].bits_per_pel, 32u) << where;
            ASSERT_EQ(backend_.Border, window::BorderStyle::None) << where;
            ASSERT_FALSE(backend_.CursorVisible) << where;
            ASSERT_EQ(backend_.Left(), 0) << where;
            ASSERT_EQ(backend_.Top(), 0) << where;
        } else {
            ASSERT_EQ(backend_.Border, window::BorderStyle::Dialog) << where;
            ASSERT_TRUE(backend_.CursorVisible) << where;
            ASSERT_EQ(backend_.Left(), start_left_) << where;
            ASSERT_EQ(backend_.Top(), start_top_) << where;
        }
    }

    std::string Describe(const Event& event) const {
        return "after key " + std::to_string(event.key) + (event.shift.alt ? " alt" : "") +
               (event.shift.shift ? " shift" : "") + (event.shift.ctrl ? " ctrl" : "") +
               (event.repeat ? " repeat" : "") + " at frame " + std::to_string(FramesDrawn());
    }

    static bool HasFatalFailure() { return ::testing::Test::HasFatalFailure(); }

    static constexpr std::string_view kDisplayChange = "ChangeDisplaySettings";

    std::mt19937 rng_{kSeed};
    testing::Harness h_;
    testing::RecordingAudioLibrary& recorder_ = h_.recorder;
    window::TestWindowBackend& backend_ = h_.backend;
    window::Application& application_ = h_.application;
    testing::FakeDisplaySettings& display_ = h_.display;
    app::TMainForm& form_;
    int display_changes_ = 0;
    Model model_;
    bool refusing_ = false;
    int full_screen_entries_ = 0;
    int refused_entries_ = 0;
    int start_left_ = 0;
    int start_top_ = 0;
};

TEST(KeyStormTest, HundredThousandRandomKeysKeepEveryRule) {
    KeyStorm storm;
    storm.Run();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    storm.Close();
    storm.CheckWholeRecord();
}

}  // namespace
}  // namespace vantrel::robust
