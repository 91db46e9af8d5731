// The player on a private session bus of its own (a dbus-daemon started for the test), served
// from the loop of a form with recording stand-ins and called by a second connection as a desktop
// would: the properties' values, each call's effect, and the PropertiesChanged signals that report
// it.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/mpris_service.h"
#include "platform/window/window.h"
#include "tests/app/form_harness.h"

extern char** environ;

namespace vantrel::app {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRoot = "org.mpris.MediaPlayer2";
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";
constexpr int kLast = music::kTrackCount;

// A dbus-daemon of the test's own, its address in DBUS_SESSION_BUS_ADDRESS while it lives.
class PrivateBus {
  public:
    PrivateBus() {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"),
                        const_cast<char*>("--nofork"), const_cast<char*>("--print-address"),
                        nullptr};
        const int spawned = posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (spawned != 0) {
            pid_ = -1;
            close(out[0]);
            return;
        }
        // The daemon prints its address as one line once it listens.
        char ch;
        while (read(out[0], &ch, 1) == 1 && ch != '\n') address_ += ch;
        close(out[0]);
        if (!address_.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    }
    ~PrivateBus() {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Ok() const { return !address_.empty(); }
    // Holds the daemon as a hung one would be: it keeps its sockets but reads nothing.
    void Freeze() { kill(pid_, SIGSTOP); }
    void Thaw() { kill(pid_, SIGCONT); }

  private:
    pid_t pid_ = -1;
    std::string address_;
};

// A desktop's side: calls the player without blocking (the player answers only while the
// test runs the form's loop) and notes every PropertiesChanged.
class Desktop {
  public:
    Desktop() {
        if (sd_bus_open_user(&bus_) < 0) bus_ = nullptr;
        if (bus_ != nullptr) {
            sd_bus_match_signal(bus_, nullptr, nullptr, kPath, "org.freedesktop.DBus.Properties",
                                "PropertiesChanged", &Desktop::OnChanged, this);
            sd_bus_match_signal(bus_, nullptr, nullptr, kPath, kPlayer, "Seeked",
                                &Desktop::OnSeeked, this);
        }
    }
    ~Desktop() { sd_bus_flush_close_unref(bus_); }
    bool Ok() const { return bus_ != nullptr; }

    // Names of the properties reported changed since the last call, as "Interface.Name".
    std::set<std::string> TakeChanges() { return std::exchange(changes_, {}); }

    sd_bus* bus_ = nullptr;
    std::set<std::string> changes_;
    std::vector<int64_t> seeked_;  // the positions Seeked told, in µs

  private:
    static int OnSeeked(sd_bus_message* signal, void* userdata, sd_bus_error*) {
        int64_t position = 0;
        if (sd_bus_message_read(signal, "x", &position) >= 0)
            static_cast<Desktop*>(userdata)->seeked_.push_back(position);
        return 0;
    }
    static int OnChanged(sd_bus_message* signal, void* userdata, sd_bus_error*) {
        auto* self = static_cast<Desktop*>(userdata);
        const char* interface = nullptr;
        if (sd_bus_message_read(signal, "s", &interface) < 0) return 0;
        const std::string prefix = std::string(interface) + ".";
        sd_bus_message_enter_container(signal, 'a', "{sv}");
        while (sd_bus_message_enter_container(signal, 'e', "sv") > 0) {
            const char* name = nullptr;
            sd_bus_message_read(signal, "s", &name);
            self->changes_.insert(prefix + name);
            sd_bus_message_skip(signal, "v");
            sd_bus_message_exit_container(signal);
        }
        return 0;
    }
};

class MprisBusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(bus.Ok()) << "dbus-daemon did not start";
        h.CreateForm();
        service = MprisService::Start(*h.form, h.application, [] {});
        ASSERT_TRUE(service);
        desktop = std::make_unique<Desktop>();
        ASSERT_TRUE(desktop->Ok());
        Settle();
        desktop->TakeChanges();
    }

    // Runs the form's loop and the desktop's connection until `done` or 5 s have passed.
    template <typename Done>
    bool RunUntil(Done done) {
        const auto limit = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < limit) {
            h.application.RunOnePass();
            while (sd_bus_process(desktop->bus_, nullptr) > 0) {
            }
            if (done()) return true;
        }
        return false;
    }
    // A round trip through the player: afterwards every signal sent before it has arrived.
    void Settle() { Property(kRoot, "Identity", "s"); }

    // Sends a call and runs the loop until its reply; the error's name, or "" on success.
    std::string Call(const char* interface, const char* method, sd_bus_message* call = nullptr) {
        sd_bus_message* message = call;
        if (message == nullptr)
            sd_bus_message_new_method_call(desktop->bus_, &message, service->BusName().c_str(),
                                           kPath, interface, method);
        std::optional<std::string> outcome;
        sd_bus_call_async(
            desktop->bus_, nullptr, message,
            [](sd_bus_message* reply, void* userdata, sd_bus_error*) {
                const sd_bus_error* error = sd_bus_message_get_error(reply);
                *static_cast<std::optional<std::string>*>(userdata) =
                    error != nullptr ? error->name : "";
                return 0;
            },
            &outcome, 0);
        sd_bus_message_unref(message);
        EXPECT_TRUE(RunUntil([&] { return outcome.has_value(); })) << method << ": no reply";
        return outcome.value_or("no reply");
    }
    // Property `name` of `interface` as text ("true", "Playing", "1", ...).
    std::string Property(const char* interface, const char* name, const char* type) {
        sd_bus_message* call = nullptr;
        sd_bus_message_new_method_call(desktop->bus_, &call, service->BusName().c_str(), kPath,
                                       "org.freedesktop.DBus.Properties", "Get");
        sd_bus_message_append(call, "ss", interface, name);
        struct Answer {
            const char* type;
            std::optional<std::string> value;
        } answer{type, std::nullopt};
        sd_bus_call_async(
            desktop->bus_, nullptr, call,
            [](sd_bus_message* reply, void* userdata, sd_bus_error*) {
                auto* answer = static_cast<Answer*>(userdata);
                answer->value = ReadVariant(reply, answer->type);
                return 0;
            },
            &answer, 0);
        sd_bus_message_unref(call);
        EXPECT_TRUE(RunUntil([&] { return answer.value.has_value(); })) << name;
        return answer.value.value_or("no reply");
    }
    // A double as text, every digit kept, so that equal texts are equal numbers.
    static std::string Text(double number) {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", number);
        return text;
    }
    static std::string ReadVariant(sd_bus_message* reply, const char* type) {
        if (sd_bus_message_is_method_error(reply, nullptr)) return "error";
        if (std::strcmp(type, "s") == 0) {
            const char* text = nullptr;
            sd_bus_message_read(reply, "v", "s", &text);
            return text;
        }
        if (std::strcmp(type, "d") == 0) {
            double number = 0.0;
            sd_bus_message_read(reply, "v", "d", &number);
            return Text(number);
        }
        if (std::strcmp(type, "x") == 0) {
            int64_t number = 0;
            sd_bus_message_read(reply, "v", "x", &number);
            return std::to_string(number);
        }
        if (std::strcmp(type, "a{sv}") == 0) return MetadataLength(reply);
        int flag = 0;
        sd_bus_message_read(reply, "v", "b", &flag);
        return flag ? "true" : "false";
    }

    // The metadata's mpris:length as text, or "none".
    static std::string MetadataLength(sd_bus_message* reply) {
        std::string length = "none";
        sd_bus_message_enter_container(reply, 'v', "a{sv}");
        sd_bus_message_enter_container(reply, 'a', "{sv}");
        while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
            const char* key = nullptr;
            sd_bus_message_read(reply, "s", &key);
            int64_t value = 0;
            if (std::strcmp(key, "mpris:length") == 0 &&
                sd_bus_message_read(reply, "v", "x", &value) >= 0) {
                length = std::to_string(value);
            } else {
                sd_bus_message_skip(reply, "v");
            }
            sd_bus_message_exit_container(reply);
        }
        return length;
    }

    PrivateBus bus;
    testing::Harness h;
    std::unique_ptr<MprisService> service;
    std::unique_ptr<Desktop> desktop;
};

TEST_F(MprisBusTest, TakesTheNameAndShowsTheDisk) {
    EXPECT_EQ(service->BusName(), kMprisBusName);
    EXPECT_EQ(Property(kRoot, "Identity", "s"), "Vantrel'n'Beeps #02");
    EXPECT_EQ(Property(kRoot, "DesktopEntry", "s"), VANTREL_DESKTOP_ID);
    for (const char* flag : {"CanQuit", "CanRaise", "CanSetFullscreen"})
        EXPECT_EQ(Property(kRoot, flag, "b"), "true") << flag;
    for (const char* flag : {"CanPlay", "CanPause", "CanControl", "CanGoNext"})
        EXPECT_EQ(Property(kPlayer, flag, "b"), "true") << flag;
    EXPECT_EQ(Property(kPlayer, "CanGoPrevious", "b"), "false");
    EXPECT_EQ(Property(kPlayer, "CanSeek", "b"), "true");
    EXPECT_EQ(Property(kPlayer, "PlaybackStatus", "s"), "Playing");
}

// Each call from a start state: the cursor and status after it, and the properties that
// PropertiesChanged reports.
TEST_F(MprisBusTest, CallsChangeThePlayerAndAreAnnounced) {
    const struct {
        const char* method;
        int start_selected;
        int end_selected;
        const char* end_status;
        std::set<std::string> changed;
    } cases[] = {
        {"Next",
         1,
         2,
         "Playing",
         {"org.mpris.MediaPlayer2.Player.Metadata", "org.mpris.MediaPlayer2.Player.CanGoPrevious"}},
        {"Next",
         kLast - 1,
         kLast,
         "Playing",
         {"org.mpris.MediaPlayer2.Player.Metadata", "org.mpris.MediaPlayer2.Player.CanGoNext"}},
        {"Next", kLast, kLast, "Playing", {}},
        {"Previous",
         2,
         1,
         "Playing",
         {"org.mpris.MediaPlayer2.Player.Metadata", "org.mpris.MediaPlayer2.Player.CanGoPrevious"}},
        {"Pause", 1, 1, "Paused", {"org.mpris.MediaPlayer2.Player.PlaybackStatus"}},
        {"PlayPause", 1, 1, "Paused", {"org.mpris.MediaPlayer2.Player.PlaybackStatus"}},
        // The metadata loses the length of the track that played.
        {"Stop",
         1,
         1,
         "Stopped",
         {"org.mpris.MediaPlayer2.Player.PlaybackStatus",
          "org.mpris.MediaPlayer2.Player.Metadata"}},
        {"Play", 1, 1, "Playing", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " from " + std::to_string(c.start_selected));
        h.SelectTrack(c.start_selected);
        h.form->PlayTrack(c.start_selected);
        Settle();
        desktop->TakeChanges();
        EXPECT_EQ(Call(kPlayer, c.method), "");
        Settle();
        EXPECT_EQ(h.form->State().selected_track, c.end_selected);
        EXPECT_EQ(Property(kPlayer, "PlaybackStatus", "s"), c.end_status);
        EXPECT_EQ(desktop->TakeChanges(), c.changed);
    }
}

TEST_F(MprisBusTest, KeysAreAnnouncedToo) {
    uint16_t key = window::kVkDown;
    h.form->FormKeyDown(key, {});
    Settle();
    EXPECT_EQ(desktop->TakeChanges(),
              std::set<std::string>{"org.mpris.MediaPlayer2.Player.CanGoPrevious"});
    key = window::kVkReturn;
    h.form->FormKeyDown(key, {});
    Settle();
    EXPECT_EQ(desktop->TakeChanges(),
              std::set<std::string>{"org.mpris.MediaPlayer2.Player.Metadata"});
    key = window::kVkMediaPlayPause;
    h.form->FormKeyDown(key, {});
    Settle();
    EXPECT_EQ(desktop->TakeChanges(),
              std::set<std::string>{"org.mpris.MediaPlayer2.Player.PlaybackStatus"});
}

// Fullscreen set from the bus switches as Alt+Enter does, and Alt+Enter is announced.
TEST_F(MprisBusTest, FullscreenFollowsTheFormBothWays) {
    sd_bus_message* set = nullptr;
    sd_bus_message_new_method_call(desktop->bus_, &set, service->BusName().c_str(), kPath,
                                   "org.freedesktop.DBus.Properties", "Set");
    sd_bus_message_append(set, "ssv", kRoot, "Fullscreen", "b", 1);
    EXPECT_EQ(Call("org.freedesktop.DBus.Properties", "Set", set), "");
    Settle();
    EXPECT_TRUE(h.form->State().full_screen);
    EXPECT_EQ(Property(kRoot, "Fullscreen", "b"), "true");
    EXPECT_EQ(desktop->TakeChanges(), std::set<std::string>{"org.mpris.MediaPlayer2.Fullscreen"});

    uint16_t key = window::kVkReturn;
    h.form->FormKeyDown(key, {false, true, false});
    Settle();
    EXPECT_FALSE(h.form->State().full_screen);
    EXPECT_EQ(desktop->TakeChanges(), std::set<std::string>{"org.mpris.MediaPlayer2.Fullscreen"});
}

// While the window is minimised a switch could not be seen: Fullscreen set then is refused and
// changes nothing; once the window shows again it switches.
TEST_F(MprisBusTest, FullscreenIsRefusedWhileMinimised) {
    const auto set_full_screen = [&] {
        sd_bus_message* set = nullptr;
        sd_bus_message_new_method_call(desktop->bus_, &set, service->BusName().c_str(), kPath,
                                       "org.freedesktop.DBus.Properties", "Set");
        sd_bus_message_append(set, "ssv", kRoot, "Fullscreen", "b", 1);
        return Call("org.freedesktop.DBus.Properties", "Set", set);
    };
    h.backend.Pending.push_back(window::Event(window::Event::Type::Hidden));
    // A minimised loop rests between events: the wakes stand in for the bus's.
    for (int i = 0; i < 100000; ++i) {
        h.backend.Pending.push_back(window::Event(window::Event::Type::Wake));
    }
    h.application.RunOnePass();  // the Hidden event, before the next call is served
    ASSERT_FALSE(h.application.WindowSeen());
    EXPECT_NE(set_full_screen(), "");
    Settle();
    EXPECT_FALSE(h.form->State().full_screen);
    EXPECT_EQ(Property(kRoot, "Fullscreen", "b"), "false");

    h.backend.Pending.clear();
    h.backend.Pending.push_back(window::Event(window::Event::Type::Shown));
    h.application.RunOnePass();  // the Shown event, before the next call is served
    ASSERT_TRUE(h.application.WindowSeen());
    EXPECT_EQ(set_full_screen(), "");
    Settle();
    EXPECT_TRUE(h.form->State().full_screen);
}

// Volume set from the bus reaches the library as a gain, reads back exactly as set (clamped to 0
// to 1) and is announced when it changes; a value that is no number is refused.
TEST_F(MprisBusTest, VolumeIsSetReadBackAndAnnounced) {
    EXPECT_EQ(Property(kPlayer, "Volume", "d"), "1");
    const struct {
        double set;
        const char* error;
        double read_back;
        std::vector<int64_t> gains;  // what the library was asked for
        bool announced;
    } cases[] = {
        {0.25, "", 0.25, {16384}, true}, {0.25, "", 0.25, {16384}, false},
        {0.3, "", 0.3, {19661}, true},   {-0.5, "", 0.0, {0}, true},
        {1.5, "", 1.0, {65536}, true},   {std::nan(""), SD_BUS_ERROR_INVALID_ARGS, 1.0, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("Volume " + Text(c.set));
        h.recorder.calls.clear();
        sd_bus_message* set = nullptr;
        sd_bus_message_new_method_call(desktop->bus_, &set, service->BusName().c_str(), kPath,
                                       "org.freedesktop.DBus.Properties", "Set");
        sd_bus_message_append(set, "ssv", kPlayer, "Volume", "d", c.set);
        EXPECT_EQ(Call("org.freedesktop.DBus.Properties", "Set", set), c.error);
        Settle();
        EXPECT_EQ(Property(kPlayer, "Volume", "d"), Text(c.read_back));
        std::vector<int64_t> gains;
        for (const auto& call : h.recorder.calls)
            if (call.name == "SetVolume") gains.push_back(call.args.at(0));
        EXPECT_EQ(gains, c.gains);
        EXPECT_EQ(desktop->TakeChanges(),
                  c.announced ? std::set<std::string>{"org.mpris.MediaPlayer2.Player.Volume"}
                              : std::set<std::string>{});
    }
}

// Position and length come from the library (the recorder: 60 s a pass); Seek and SetPosition
// move the track that plays and tell the new place with Seeked; a place outside the track, in
// another track or while nothing plays moves nothing; a seek past the end goes on to the next
// track.
TEST_F(MprisBusTest, PositionLengthAndSeeksAreServedAndSeekedIsSignalled) {
    constexpr int64_t kSecond = 1'000'000;
    const std::string track1 = "/org/vantrel_n_beeps/track/1";
    const std::string track2 = "/org/vantrel_n_beeps/track/2";
    EXPECT_EQ(Property(kPlayer, "Metadata", "a{sv}"), std::to_string(60 * kSecond));
    const struct {
        const char* name;
        const char* method;
        std::string track_id;  // SetPosition's
        int64_t argument;      // µs
        std::string position;  // Position afterwards, µs
        std::vector<int64_t> seeked;
        int selected;
    } cases[] = {
        {"forward", "Seek", "", 5 * kSecond, "5000000", {5 * kSecond}, 1},
        {"back_before_the_start", "Seek", "", -10 * kSecond, "0", {0}, 1},
        {"set", "SetPosition", track1, 30 * kSecond, "30000000", {30 * kSecond}, 1},
        {"set_in_another_track", "SetPosition", track2, 10 * kSecond, "30000000", {}, 1},
        {"set_at_the_end", "SetPosition", track1, 60 * kSecond, "30000000", {}, 1},
        {"set_before_the_start", "SetPosition", track1, -1, "30000000", {}, 1},
        {"past_the_end", "Seek", "", 40 * kSecond, "0", {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sd_bus_message* call = nullptr;
        sd_bus_message_new_method_call(desktop->bus_, &call, service->BusName().c_str(), kPath,
                                       kPlayer, c.method);
        if (c.track_id.empty()) {
            sd_bus_message_append(call, "x", c.argument);
        } else {
            sd_bus_message_append(call, "ox", c.track_id.c_str(), c.argument);
        }
        desktop->seeked_.clear();
        EXPECT_EQ(Call(kPlayer, c.method, call), "");
        Settle();
        EXPECT_EQ(Property(kPlayer, "Position", "x"), c.position);
        EXPECT_EQ(desktop->seeked_, c.seeked);
        EXPECT_EQ(h.form->State().selected_track, c.selected);
        EXPECT_EQ(h.form->State().playing_track, c.selected);
    }
    // Stopped: no position, no length, and a seek moves nothing.
    EXPECT_EQ(Call(kPlayer, "Stop"), "");
    h.recorder.calls.clear();
    sd_bus_message* seek = nullptr;
    sd_bus_message_new_method_call(desktop->bus_, &seek, service->BusName().c_str(), kPath, kPlayer,
                                   "Seek");
    sd_bus_message_append(seek, "x", 5 * kSecond);
    EXPECT_EQ(Call(kPlayer, "Seek", seek), "");
    EXPECT_EQ(Property(kPlayer, "Position", "x"), "0");
    EXPECT_EQ(Property(kPlayer, "Metadata", "a{sv}"), "none");
    for (const auto& recorded : h.recorder.calls) EXPECT_NE(recorded.name, "MusicSetPosition");
}

TEST_F(MprisBusTest, QuitClosesAndOpenUriIsRefused) {
    sd_bus_message* open = nullptr;
    sd_bus_message_new_method_call(desktop->bus_, &open, service->BusName().c_str(), kPath, kPlayer,
                                   "OpenUri");
    sd_bus_message_append(open, "s", "file:///elsewhere.mod");
    EXPECT_EQ(Call(kPlayer, "OpenUri", open), SD_BUS_ERROR_NOT_SUPPORTED);
    EXPECT_EQ(Property(kPlayer, "PlaybackStatus", "s"), "Playing");

    EXPECT_EQ(Call(kRoot, "Raise"), "");
    EXPECT_FALSE(h.application.Terminated());
    EXPECT_EQ(Call(kRoot, "Quit"), "");
    EXPECT_TRUE(h.application.Terminated());
}

// LoopStatus and Shuffle are set over the bus, read back as set and announced once per change;
// an unknown loop status is refused. Each setting reaches the track that plays (track 1).
TEST_F(MprisBusTest, LoopStatusAndShuffleAreSetReadBackAndAnnounced) {
    EXPECT_EQ(Property(kPlayer, "LoopStatus", "s"), "Track");
    EXPECT_EQ(Property(kPlayer, "Shuffle", "b"), "false");
    const struct {
        const char* property;
        const char* type;
        const char* text;  // LoopStatus's value
        int flag;          // Shuffle's value
        const char* error;
        const char* read_back;
        bool announced;
        const char* library_call;  // what the library is asked to do, or none
    } cases[] = {
        {"LoopStatus", "s", "Playlist", 0, "", "Playlist", true, "MusicQueue"},
        {"LoopStatus", "s", "Playlist", 0, "", "Playlist", false, nullptr},
        {"LoopStatus", "s", "Forever", 0, SD_BUS_ERROR_INVALID_ARGS, "Playlist", false, nullptr},
        {"Shuffle", "b", nullptr, 1, "", "true", true, "MusicQueue"},
        {"Shuffle", "b", nullptr, 1, "", "true", false, nullptr},
        {"LoopStatus", "s", "None", 0, "", "None", true, "MusicSetLoop"},
        {"Shuffle", "b", nullptr, 0, "", "false", true, nullptr},  // nothing queued in None
        {"LoopStatus", "s", "Track", 0, "", "Track", true, "MusicSetLoop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + (c.text ? c.text : c.flag ? "on" : "off"));
        h.recorder.calls.clear();
        sd_bus_message* set = nullptr;
        sd_bus_message_new_method_call(desktop->bus_, &set, service->BusName().c_str(), kPath,
                                       "org.freedesktop.DBus.Properties", "Set");
        if (c.text != nullptr) {
            sd_bus_message_append(set, "ssv", kPlayer, c.property, "s", c.text);
        } else {
            sd_bus_message_append(set, "ssv", kPlayer, c.property, "b", c.flag);
        }
        EXPECT_EQ(Call("org.freedesktop.DBus.Properties", "Set", set), c.error);
        Settle();
        EXPECT_EQ(Property(kPlayer, c.property, c.type), c.read_back);
        EXPECT_EQ(desktop->TakeChanges(),
                  c.announced ? std::set<std::string>{std::string(kPlayer) + "." + c.property}
                              : std::set<std::string>{});
        const auto names = h.recorder.Names();
        if (c.library_call != nullptr) {
            EXPECT_NE(std::find(names.begin(), names.end(), c.library_call), names.end());
        }
        EXPECT_EQ(std::count(names.begin(), names.end(), "MusicLoad"), 0) << "the track restarted";
    }
}

// The track changes that continuous play makes by itself are announced like any other: the
// metadata of the next track, and the cursor's Next and Previous.
TEST_F(MprisBusTest, ContinuousPlaysTrackChangesAreAnnounced) {
    sd_bus_message* set = nullptr;
    sd_bus_message_new_method_call(desktop->bus_, &set, service->BusName().c_str(), kPath,
                                   "org.freedesktop.DBus.Properties", "Set");
    sd_bus_message_append(set, "ssv", kPlayer, "LoopStatus", "s", "Playlist");
    EXPECT_EQ(Call("org.freedesktop.DBus.Properties", "Set", set), "");
    Settle();
    desktop->TakeChanges();
    h.recorder.ReachEnd();  // track 2, queued behind track 1, starts
    std::set<std::string> changes;
    EXPECT_TRUE(RunUntil([&] {
        changes.merge(desktop->TakeChanges());
        return !changes.empty();
    }));
    Settle();
    changes.merge(desktop->TakeChanges());
    EXPECT_EQ(changes, (std::set<std::string>{std::string(kPlayer) + ".Metadata",
                                              std::string(kPlayer) + ".CanGoPrevious"}));
    EXPECT_EQ(h.form->State().playing_track, 2);
    EXPECT_EQ(h.form->State().selected_track, 2);

    // A seek past the end is the end of the track: on to track 3 at once.
    sd_bus_message* seek = nullptr;
    sd_bus_message_new_method_call(desktop->bus_, &seek, service->BusName().c_str(), kPath, kPlayer,
                                   "Seek");
    sd_bus_message_append(seek, "x", int64_t{120'000'000});
    EXPECT_EQ(Call(kPlayer, "Seek", seek), "");
    Settle();
    EXPECT_EQ(h.form->State().playing_track, 3);
    EXPECT_EQ(h.form->State().queued_track, 4);
    EXPECT_EQ(desktop->TakeChanges(), (std::set<std::string>{std::string(kPlayer) + ".Metadata"}));
}

// The bus daemon stops reading (held by SIGSTOP) while 20,000 Down and Up presses change what
// the bus shows on every pass: more announcements than any queue takes. Every pass must still
// return at once and the service must close without waiting for the bus; once the bus reads
// again, the player answers as before.
TEST_F(MprisBusTest, AFrozenBusNeverHoldsTheLoop) {
    for (int i = 0; i < 20000; ++i) {
        window::Event press(window::Event::Type::KeyDown);
        press.key = i % 2 == 0 ? window::kVkDown : window::kVkUp;
        h.backend.Pending.push_back(press);
    }
    bus.Freeze();
    // On a thread of its own, so that a loop held by the bus cannot hold the test: the bus is
    // let go after the limit either way.
    auto storm = std::async(std::launch::async, [&] {
        while (!h.backend.Pending.empty()) h.application.RunOnePass();
        service.reset();  // what the program's exit does
    });
    const bool returned = storm.wait_for(20s) == std::future_status::ready;
    bus.Thaw();
    storm.wait();
    ASSERT_TRUE(returned) << "the loop or the close waited for the frozen bus";
    EXPECT_EQ(h.form->State().selected_track, 1);

    service = MprisService::Start(*h.form, h.application, [] {});
    ASSERT_TRUE(service);
    EXPECT_EQ(Call(kPlayer, "Next"), "");
    EXPECT_EQ(h.form->State().selected_track, 2);
}

// A desktop that sends a burst of calls without waiting for the replies. Each row: the calls,
// sent in turn; the form's state once all are answered; and what may be done per pass: the
// calls are answered over many passes (the loop draws between them), and of a run of track
// changes or full-screen switches only the last one's effect is carried out in a pass.
TEST_F(MprisBusTest, ABurstOfCallsIsServedOverManyPassesAndCoalesced) {
    struct Burst {
        const char* name;
        std::vector<std::pair<const char*, const char*>> calls;  // interface, method; repeated
        int repeat;
        int end_selected;
        bool end_full_screen;
    };
    const Burst bursts[] = {
        {"Next and Previous", {{kPlayer, "Next"}, {kPlayer, "Previous"}}, 1000, 1, false},
        {"Next to the end", {{kPlayer, "Next"}}, 2000, kLast, false},
        {"Fullscreen on and off", {{kRoot, "on"}, {kRoot, "off"}}, 100, 1, false},
        {"Fullscreen, last on", {{kRoot, "on"}, {kRoot, "off"}, {kRoot, "on"}}, 67, 1, true},
    };
    for (const Burst& b : bursts) {
        SCOPED_TRACE(b.name);
        h.form->SetFullScreen(false);
        h.SelectTrack(1);
        h.form->PlayTrack(1);
        Settle();
        int replies = 0;
        int sent = 0;
        for (int i = 0; i < b.repeat; ++i) {
            for (const auto& [interface, method] : b.calls) {
                sd_bus_message* call = nullptr;
                if (std::strcmp(interface, kRoot) == 0) {
                    sd_bus_message_new_method_call(desktop->bus_, &call, service->BusName().c_str(),
                                                   kPath, "org.freedesktop.DBus.Properties", "Set");
                    sd_bus_message_append(call, "ssv", kRoot, "Fullscreen", "b",
                                          std::strcmp(method, "on") == 0 ? 1 : 0);
                } else {
                    sd_bus_message_new_method_call(desktop->bus_, &call, service->BusName().c_str(),
                                                   kPath, interface, method);
                }
                sd_bus_call_async(
                    desktop->bus_, nullptr, call,
                    [](sd_bus_message*, void* userdata, sd_bus_error*) {
                        ++*static_cast<int*>(userdata);
                        return 0;
                    },
                    &replies, 0);
                sd_bus_message_unref(call);
                ++sent;
            }
        }
        sd_bus_flush(desktop->bus_);
        // Wait until the whole burst has reached the player's end of the bus.
        std::this_thread::sleep_for(300ms);
        const size_t calls_before = h.recorder.calls.size();
        int passes = 0;
        int most_work_in_a_pass = 0;
        const auto limit = std::chrono::steady_clock::now() + 30s;
        while (replies < sent && std::chrono::steady_clock::now() < limit) {
            const size_t before = h.recorder.calls.size();
            h.application.RunOnePass();
            ++passes;
            most_work_in_a_pass =
                std::max(most_work_in_a_pass, static_cast<int>(h.recorder.calls.size() - before));
            while (sd_bus_process(desktop->bus_, nullptr) > 0) {
            }
        }
        ASSERT_EQ(replies, sent) << "not every call was answered";
        EXPECT_GT(passes, 10) << "the burst was answered in a few long passes";
        // One track change (free, load, play) or one switch with its display change.
        EXPECT_LE(most_work_in_a_pass, 4) << "one pass carried out many calls' effects";
        EXPECT_LE(h.recorder.calls.size() - calls_before, 4u * static_cast<size_t>(passes));
        EXPECT_EQ(h.form->State().selected_track, b.end_selected);
        EXPECT_EQ(h.form->State().full_screen, b.end_full_screen);
        EXPECT_EQ(Property(kRoot, "Fullscreen", "b"), b.end_full_screen ? "true" : "false");
    }
}

}  // namespace
}  // namespace vantrel::app
