#include "app/mpris_service.h"

#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/fd_watcher.h"

namespace vantrel::app {

namespace {

constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
// Object paths of the tracks, one per track number; outside the player's own namespace, as
// track ids must be.
constexpr const char* kTrackIdPrefix = "/org/vantrel_n_beeps/track/";
// A bus that does not answer must not hold up start-up for sd-bus's default 25 s.
constexpr uint64_t kCallTimeoutMicroseconds = 2'000'000;
// At most this many steps of the bus (a message read and dispatched, or a write) in one pass of
// the loop, so that a burst of calls is answered over several frames and never stops them.
constexpr int kBusStepsPerPass = 16;
// How long the close waits for the bus to take what is still queued (Quit's reply): a bus that
// has stopped reading must not hold up the program's exit.
constexpr auto kCloseFlushLimit = std::chrono::milliseconds(500);

void Complain(const std::string& what) {
    ReportProblem("no media controls: " + what);
}

// What the bus shows of the player that can change while it runs.
struct PlayerState {
    music::PlaybackStatus status = music::PlaybackStatus::Stopped;
    int32_t track = 0;          // the track Metadata describes
    int32_t playing_track = 0;  // Metadata gives the length of a track that plays
    bool can_go_next = false;
    bool can_go_previous = false;
    bool full_screen = false;
    double volume = 1.0;
    bool operator==(const PlayerState&) const = default;
};

PlayerState DescribePlayer(const TMainForm& form) {
    const PlayerView view = form.State();
    PlayerState state;
    state.status = view.status;
    // What plays, or when nothing does, what Play would start.
    state.track = view.playing_track != 0 ? view.playing_track : view.selected_track;
    state.playing_track = view.playing_track;
    state.can_go_next = view.can_go_next;
    state.can_go_previous = view.can_go_previous;
    state.full_screen = view.full_screen;
    state.volume = view.volume;
    return state;
}

const char* StatusText(music::PlaybackStatus status) {
    switch (status) {
        case music::PlaybackStatus::Playing:
            return "Playing";
        case music::PlaybackStatus::Paused:
            return "Paused";
        case music::PlaybackStatus::Stopped:
            break;
    }
    return "Stopped";
}

// True when a session bus is configured at all: an address in the environment, or the usual
// socket in the user's runtime folder.
bool SessionBusConfigured() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return false;
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

// What the session bus address becomes when the bus does not answer: an address of no kind
// that exists, which every D-Bus library refuses at once instead of waiting for the bus.
constexpr const char* kNoBusAddress = "disabled:";

}  // namespace

bool SessionBusAnswers() {
    if (!SessionBusConfigured()) return true;
    sd_bus* bus = nullptr;
    // Not reachable at all: SDL and the service find that out at once by themselves.
    if (sd_bus_open_user(&bus) < 0) return true;
    bool answered = false;
    // Asynchronous, so that the wait is this function's own: a synchronous call first waits
    // for the connection's authentication, which has a limit of its own far above ours.
    int r = sd_bus_call_method_async(
        bus, nullptr, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Peer",
        "Ping",
        [](sd_bus_message*, void* userdata, sd_bus_error*) {
            *static_cast<bool*>(userdata) = true;
            return 0;
        },
        &answered, "");
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::microseconds(kCallTimeoutMicroseconds);
    while (r >= 0 && !answered) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        r = sd_bus_process(bus, nullptr);
        if (r > 0 || answered) continue;
        if (r >= 0) r = sd_bus_wait(bus, static_cast<uint64_t>(left.count()));
    }
    sd_bus_close_unref(bus);
    // A bus that refused or broke the connection is no danger; only one that is silent is.
    if (answered || r < 0) return true;
    setenv("DBUS_SESSION_BUS_ADDRESS", kNoBusAddress, 1);
    Complain("the session bus does not answer");
    return false;
}

class MprisService::Connection {
  public:
    Connection(sd_bus* bus, TMainForm& form, window::Application& application,
               std::function<void()> wake)
        : bus_(bus),
          form_(form),
          application_(application),
          wake_(wake),
          watcher_(std::make_unique<FdWatcher>(sd_bus_get_fd(bus), std::move(wake))),
          announced_(DescribePlayer(form)) {}

    ~Connection() {
        application_.SetPassHandler(nullptr);
        watcher_.reset();  // its thread stops polling before the descriptor closes
        FlushWithin(kCloseFlushLimit);
        sd_bus_close_unref(bus_);
    }

    // Adds the two interfaces and takes a name. An empty result on success, else why not.
    std::string Publish();
    void Serve();
    const std::string& Name() const { return name_; }

  private:
    static Connection& Self(void* userdata) { return *static_cast<Connection*>(userdata); }
    static TMainForm& Form(void* userdata) { return Self(userdata).form_; }
    void Announce();
    // A call whose effect depends on what plays: what earlier calls left pending is done first.
    template <void (TMainForm::*operation)()>
    static int Perform(sd_bus_message* call, void* userdata) {
        Connection& self = Self(userdata);
        self.ApplyPending();
        (self.form_.*operation)();
        return sd_bus_reply_method_return(call, "");
    }
    // Carries out what calls left for the end of the pass: of a run of Next and Previous only
    // the last track is played, of a run of Fullscreen sets only the last is switched to.
    void ApplyPending();
    bool Pending() const { return play_pending_ || full_screen_pending_.has_value(); }
    uint64_t QueuedWrites() const;
    // Writes what is queued, without dispatching calls, until the queue is empty or `limit`
    // has passed.
    void FlushWithin(std::chrono::milliseconds limit);

    // The bus's callbacks: methods reply with nothing, getters append their value.
    static int Raise(sd_bus_message* call, void* userdata, sd_bus_error*);
    static int Quit(sd_bus_message* call, void* userdata, sd_bus_error*);
    static int Next(sd_bus_message* call, void* userdata, sd_bus_error*);
    static int Previous(sd_bus_message* call, void* userdata, sd_bus_error*);
    static int Play(sd_bus_message* call, void* userdata, sd_bus_error*);
    static int Pause(sd_bus_message* call, void* userdata, sd_bus_error*);
    static int PlayPause(sd_bus_message* call, void* userdata, sd_bus_error*);
    static int Stop(sd_bus_message* call, void* userdata, sd_bus_error*);
    static int Seek(sd_bus_message* call, void* userdata, sd_bus_error*);
    static int SetPosition(sd_bus_message* call, void* userdata, sd_bus_error*);
    // Moves the track that plays to `microseconds` and tells the new place with Seeked.
    void MoveTo(int64_t microseconds);
    static int OpenUri(sd_bus_message* call, void* userdata, sd_bus_error* error);
    static int GetTrue(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                       sd_bus_error*);
    static int GetFalse(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                        void*, sd_bus_error*);
    static int GetText(sd_bus*, const char*, const char*, const char* property,
                       sd_bus_message* reply, void*, sd_bus_error*);
    static int GetNoTexts(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                          void*, sd_bus_error*);
    static int GetFullScreen(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                             void* userdata, sd_bus_error*);
    static int SetFullScreen(sd_bus*, const char*, const char*, const char*, sd_bus_message* value,
                             void* userdata, sd_bus_error* error);
    static int GetStatus(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                         void* userdata, sd_bus_error*);
    static int GetMetadata(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                           void* userdata, sd_bus_error*);
    static int GetOne(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                      sd_bus_error*);
    static int GetPosition(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                           void*, sd_bus_error*);
    static int GetVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                         void* userdata, sd_bus_error*);
    static int SetVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* value,
                         void* userdata, sd_bus_error* error);
    static int GetCanGo(sd_bus*, const char*, const char*, const char* property,
                        sd_bus_message* reply, void* userdata, sd_bus_error*);
    static int GetAudioReady(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                             void* userdata, sd_bus_error*);

    static const sd_bus_vtable kRootVtable[];
    static const sd_bus_vtable kPlayerVtable[];

    sd_bus* bus_;
    TMainForm& form_;
    window::Application& application_;
    const std::function<void()> wake_;
    std::unique_ptr<FdWatcher> watcher_;
    PlayerState announced_;
    std::string name_;
    bool broken_ = false;
    bool play_pending_ = false;                // Next or Previous moved the cursor
    std::optional<bool> full_screen_pending_;  // the last Fullscreen set
};

namespace {

constexpr uint64_t kConst = SD_BUS_VTABLE_PROPERTY_CONST;
constexpr uint64_t kChanges = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;

// One "{sv}" entry of a metadata dictionary holding a single value of `type`.
template <typename Value>
int AppendEntry(sd_bus_message* reply, const char* key, const char* type, Value value) {
    int r = sd_bus_message_open_container(reply, 'e', "sv");
    if (r >= 0) r = sd_bus_message_append(reply, "s", key);
    if (r >= 0) r = sd_bus_message_append(reply, "v", type, value);
    if (r >= 0) r = sd_bus_message_close_container(reply);
    return r;
}

}  // namespace

// clang-format off
const sd_bus_vtable MprisService::Connection::kRootVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Raise", "", "", Raise, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Quit", "", "", Quit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("CanQuit", "b", GetTrue, 0, kConst),
    SD_BUS_PROPERTY("CanRaise", "b", GetTrue, 0, kConst),
    SD_BUS_PROPERTY("CanSetFullscreen", "b", GetTrue, 0, kConst),
    SD_BUS_WRITABLE_PROPERTY("Fullscreen", "b", GetFullScreen, SetFullScreen, 0, kChanges),
    SD_BUS_PROPERTY("HasTrackList", "b", GetFalse, 0, kConst),
    SD_BUS_PROPERTY("Identity", "s", GetText, 0, kConst),
    SD_BUS_PROPERTY("DesktopEntry", "s", GetText, 0, kConst),
    SD_BUS_PROPERTY("SupportedUriSchemes", "as", GetNoTexts, 0, kConst),
    SD_BUS_PROPERTY("SupportedMimeTypes", "as", GetNoTexts, 0, kConst),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable MprisService::Connection::kPlayerVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Next", "", "", Next, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Previous", "", "", Previous, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Pause", "", "", Pause, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("PlayPause", "", "", PlayPause, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Stop", "", "", Stop, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Play", "", "", Play, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Seek", "x", "", Seek, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetPosition", "ox", "", SetPosition, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("OpenUri", "s", "", OpenUri, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("Seeked", "x", 0),
    SD_BUS_PROPERTY("PlaybackStatus", "s", GetStatus, 0, kChanges),
    SD_BUS_PROPERTY("Rate", "d", GetOne, 0, kConst),
    SD_BUS_PROPERTY("MinimumRate", "d", GetOne, 0, kConst),
    SD_BUS_PROPERTY("MaximumRate", "d", GetOne, 0, kConst),
    SD_BUS_WRITABLE_PROPERTY("Volume", "d", GetVolume, SetVolume, 0, kChanges),
    SD_BUS_PROPERTY("Metadata", "a{sv}", GetMetadata, 0, kChanges),
    SD_BUS_PROPERTY("Position", "x", GetPosition, 0, 0),
    SD_BUS_PROPERTY("CanGoNext", "b", GetCanGo, 0, kChanges),
    SD_BUS_PROPERTY("CanGoPrevious", "b", GetCanGo, 0, kChanges),
    SD_BUS_PROPERTY("CanPlay", "b", GetAudioReady, 0, kConst),
    SD_BUS_PROPERTY("CanPause", "b", GetAudioReady, 0, kConst),
    SD_BUS_PROPERTY("CanSeek", "b", GetAudioReady, 0, kConst),
    SD_BUS_PROPERTY("CanControl", "b", GetTrue, 0, kConst),
    SD_BUS_VTABLE_END,
};
// clang-format on

int MprisService::Connection::Raise(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return Perform<&TMainForm::Raise>(call, userdata);
}
int MprisService::Connection::Quit(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return Perform<&TMainForm::Close>(call, userdata);
}
int MprisService::Connection::Next(sd_bus_message* call, void* userdata, sd_bus_error*) {
    if (Form(userdata).SelectNext()) Self(userdata).play_pending_ = true;
    return sd_bus_reply_method_return(call, "");
}
int MprisService::Connection::Previous(sd_bus_message* call, void* userdata, sd_bus_error*) {
    if (Form(userdata).SelectPrevious()) Self(userdata).play_pending_ = true;
    return sd_bus_reply_method_return(call, "");
}
int MprisService::Connection::Play(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return Perform<&TMainForm::MediaPlay>(call, userdata);
}
int MprisService::Connection::Pause(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return Perform<&TMainForm::MediaPause>(call, userdata);
}
int MprisService::Connection::PlayPause(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return Perform<&TMainForm::MediaPlayPause>(call, userdata);
}
int MprisService::Connection::Stop(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return Perform<&TMainForm::MediaStop>(call, userdata);
}

// Seek and SetPosition reply first and then signal the new place, as a desktop expects.
// Both do nothing while no track plays.
int MprisService::Connection::Seek(sd_bus_message* call, void* userdata, sd_bus_error*) {
    int64_t offset = 0;
    int r = sd_bus_message_read(call, "x", &offset);
    if (r < 0) return r;
    Connection& self = Self(userdata);
    self.ApplyPending();
    r = sd_bus_reply_method_return(call, "");
    const std::optional<double> position = self.form_.PositionSeconds();
    const std::optional<double> length = self.form_.LengthSeconds();
    if (r < 0 || !position || !length) return r;
    const double target = *position + static_cast<double>(offset) / 1e6;
    if (target >= *length) {
        // Past the end: on to the next track, as Next does.
        if (self.form_.SelectNext()) self.play_pending_ = true;
        return r;
    }
    self.MoveTo(static_cast<int64_t>(std::max(0.0, target) * 1e6));
    return r;
}
int MprisService::Connection::SetPosition(sd_bus_message* call, void* userdata, sd_bus_error*) {
    const char* track_id = nullptr;
    int64_t microseconds = 0;
    int r = sd_bus_message_read(call, "ox", &track_id, &microseconds);
    if (r < 0) return r;
    Connection& self = Self(userdata);
    self.ApplyPending();
    r = sd_bus_reply_method_return(call, "");
    // A place in another track than the one that plays is stale: ignored, as is one outside it.
    const int32_t playing = self.form_.State().playing_track;
    const std::optional<double> length = self.form_.LengthSeconds();
    if (r < 0 || playing == 0 || !length || kTrackIdPrefix + std::to_string(playing) != track_id ||
        microseconds < 0 || static_cast<double>(microseconds) / 1e6 >= *length)
        return r;
    self.MoveTo(microseconds);
    return r;
}
void MprisService::Connection::MoveTo(int64_t microseconds) {
    if (!form_.SetPosition(static_cast<double>(microseconds) / 1e6)) return;
    const int64_t now =
        static_cast<int64_t>(std::llround(form_.PositionSeconds().value_or(0.0) * 1e6));
    sd_bus_emit_signal(bus_, kObjectPath, kPlayerInterface, "Seeked", "x", now);
}
int MprisService::Connection::OpenUri(sd_bus_message*, void*, sd_bus_error* error) {
    return sd_bus_error_set(error, SD_BUS_ERROR_NOT_SUPPORTED,
                            "the disk plays only its own tracks");
}

int MprisService::Connection::GetTrue(sd_bus*, const char*, const char*, const char*,
                                      sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "b", 1);
}
int MprisService::Connection::GetFalse(sd_bus*, const char*, const char*, const char*,
                                       sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "b", 0);
}
int MprisService::Connection::GetText(sd_bus*, const char*, const char*, const char* property,
                                      sd_bus_message* reply, void*, sd_bus_error*) {
    const std::string identity(kTitle);
    return sd_bus_message_append(
        reply, "s", std::strcmp(property, "Identity") == 0 ? identity.c_str() : kDesktopEntry);
}
int MprisService::Connection::GetNoTexts(sd_bus*, const char*, const char*, const char*,
                                         sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append_strv(reply, nullptr);
}
int MprisService::Connection::GetFullScreen(sd_bus*, const char*, const char*, const char*,
                                            sd_bus_message* reply, void* userdata, sd_bus_error*) {
    const Connection& self = Self(userdata);
    const bool on = self.full_screen_pending_.value_or(self.form_.State().full_screen);
    return sd_bus_message_append(reply, "b", on ? 1 : 0);
}
int MprisService::Connection::SetFullScreen(sd_bus*, const char*, const char*, const char*,
                                            sd_bus_message* value, void* userdata,
                                            sd_bus_error* error) {
    int on = 0;
    const int r = sd_bus_message_read(value, "b", &on);
    if (r < 0) return r;
    Connection& self = Self(userdata);
    // A minimised window's switch would not be seen, nor carried out by every window manager.
    if (on != 0 && !self.application_.WindowSeen()) {
        return sd_bus_error_set(error, SD_BUS_ERROR_FAILED,
                                "the window is minimised: show it before switching to full screen");
    }
    self.full_screen_pending_ = on != 0;
    return 0;
}
int MprisService::Connection::GetStatus(sd_bus*, const char*, const char*, const char*,
                                        sd_bus_message* reply, void* userdata, sd_bus_error*) {
    Self(userdata).ApplyPending();
    return sd_bus_message_append(reply, "s", StatusText(Form(userdata).State().status));
}
int MprisService::Connection::GetMetadata(sd_bus*, const char*, const char*, const char*,
                                          sd_bus_message* reply, void* userdata, sd_bus_error*) {
    Self(userdata).ApplyPending();
    const TMainForm& form = Form(userdata);
    const int32_t track = DescribePlayer(form).track;
    const std::string track_id = kTrackIdPrefix + std::to_string(track);
    const std::string title(form.TrackTitle(track));
    const std::string composer(form.TrackComposer(track));
    const std::string album(kTitle);
    int r = sd_bus_message_open_container(reply, 'a', "{sv}");
    if (r >= 0) r = AppendEntry(reply, "mpris:trackid", "o", track_id.c_str());
    if (r >= 0) r = AppendEntry(reply, "xesam:title", "s", title.c_str());
    if (r >= 0) r = AppendEntry(reply, "xesam:album", "s", album.c_str());
    if (r >= 0) r = AppendEntry(reply, "xesam:trackNumber", "i", track);
    // One pass, known from the library for the track that plays.
    const std::optional<double> length =
        track == form.State().playing_track ? form.LengthSeconds() : std::nullopt;
    if (r >= 0 && length)
        r = AppendEntry(reply, "mpris:length", "x",
                        static_cast<int64_t>(std::llround(*length * 1e6)));
    if (r >= 0) {  // a list of artists: the composer alone
        r = sd_bus_message_open_container(reply, 'e', "sv");
        if (r >= 0) r = sd_bus_message_append(reply, "s", "xesam:artist");
        if (r >= 0) r = sd_bus_message_append(reply, "v", "as", 1, composer.c_str());
        if (r >= 0) r = sd_bus_message_close_container(reply);
    }
    if (r >= 0) r = sd_bus_message_close_container(reply);
    return r;
}
int MprisService::Connection::GetOne(sd_bus*, const char*, const char*, const char*,
                                     sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "d", 1.0);
}
int MprisService::Connection::GetPosition(sd_bus*, const char*, const char*, const char*,
                                          sd_bus_message* reply, void* userdata, sd_bus_error*) {
    Self(userdata).ApplyPending();
    const double seconds = Form(userdata).PositionSeconds().value_or(0.0);
    return sd_bus_message_append(reply, "x", static_cast<int64_t>(std::llround(seconds * 1e6)));
}
int MprisService::Connection::GetVolume(sd_bus*, const char*, const char*, const char*,
                                        sd_bus_message* reply, void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "d", Form(userdata).State().volume);
}
// Below 0 means silence and above 1 full volume; the value is kept as set, and read back so.
int MprisService::Connection::SetVolume(sd_bus*, const char*, const char*, const char*,
                                        sd_bus_message* value, void* userdata,
                                        sd_bus_error* error) {
    double volume = 0.0;
    const int r = sd_bus_message_read(value, "d", &volume);
    if (r < 0) return r;
    if (std::isnan(volume))
        return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "the volume is not a number");
    Form(userdata).SetVolume(volume);
    return 0;
}
int MprisService::Connection::GetCanGo(sd_bus*, const char*, const char*, const char* property,
                                       sd_bus_message* reply, void* userdata, sd_bus_error*) {
    const PlayerView state = Form(userdata).State();
    const bool can =
        std::strcmp(property, "CanGoNext") == 0 ? state.can_go_next : state.can_go_previous;
    return sd_bus_message_append(reply, "b", can ? 1 : 0);
}
int MprisService::Connection::GetAudioReady(sd_bus*, const char*, const char*, const char*,
                                            sd_bus_message* reply, void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "b", Form(userdata).State().audio_ready ? 1 : 0);
}

std::string MprisService::Connection::Publish() {
    sd_bus_set_method_call_timeout(bus_, kCallTimeoutMicroseconds);
    int r = sd_bus_add_object_vtable(bus_, nullptr, kObjectPath, kRootInterface, kRootVtable, this);
    if (r >= 0)
        r = sd_bus_add_object_vtable(bus_, nullptr, kObjectPath, kPlayerInterface, kPlayerVtable,
                                     this);
    if (r < 0) return std::string("cannot publish the player: ") + std::strerror(-r);
    name_ = kMprisBusName;
    r = sd_bus_request_name(bus_, name_.c_str(), 0);
    if (r == -EEXIST) {
        // Another copy of the disk has the name: this one takes its own.
        name_ += ".instance" + std::to_string(getpid());
        r = sd_bus_request_name(bus_, name_.c_str(), 0);
    }
    if (r < 0) return "the session bus refused the name " + name_ + ": " + std::strerror(-r);
    application_.SetPassHandler([this] { Serve(); });
    return {};
}

void MprisService::Connection::Serve() {
    if (broken_) return;
    // What changed since the last pass (a key) is announced before any call is answered.
    Announce();
    // Queued output is written on every pass it waits, without blocking: a bus that reads
    // slowly, or not at all, never holds the loop.
    if (watcher_->Fired() || QueuedWrites() > 0) {
        int steps = 0;
        int r = 0;
        while (steps < kBusStepsPerPass && (r = sd_bus_process(bus_, nullptr)) > 0) {
            ++steps;
            // Announced after every message handled, so a change's signal leaves right after
            // the reply to the call that made it (changes left pending wait for the pass's end).
            Announce();
        }
        if (r < 0) {
            broken_ = true;
            Complain(std::string("the session bus went away: ") + std::strerror(-r));
            return;
        }
        if (r > 0) {
            // More is waiting: the next pass goes on with it, also when the loop would rest.
            wake_();
        } else {
            const int events = sd_bus_get_events(bus_);
            watcher_->Rearm(static_cast<short>(events > 0 ? events : POLLIN));
        }
    }
    ApplyPending();
    Announce();
}

void MprisService::Connection::ApplyPending() {
    if (play_pending_) {
        play_pending_ = false;
        form_.PlaySelected();
    }
    if (full_screen_pending_) {
        const bool on = *full_screen_pending_;
        full_screen_pending_.reset();
        form_.SetFullScreen(on);
    }
}

uint64_t MprisService::Connection::QueuedWrites() const {
    uint64_t queued = 0;
    return sd_bus_get_n_queued_write(bus_, &queued) >= 0 ? queued : 0;
}

void MprisService::Connection::FlushWithin(std::chrono::milliseconds limit) {
    // No call is dispatched any more: the form may be on its way out. Unanswered callers see
    // their own timeouts.
    sd_bus_add_filter(
        bus_, nullptr, [](sd_bus_message*, void*, sd_bus_error*) { return 1; }, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!broken_ && QueuedWrites() > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        if (sd_bus_process(bus_, nullptr) < 0) return;
        if (QueuedWrites() == 0) return;
        if (sd_bus_wait(bus_, static_cast<uint64_t>(left.count())) < 0) return;
    }
}

void MprisService::Connection::Announce() {
    // A change is announced once nothing is left pending, and only while the bus takes what
    // was sent before: a bus that does not read gets one announcement of where things stand
    // once it reads again, not one per change.
    if (Pending() || QueuedWrites() > 0) return;
    const PlayerState now = DescribePlayer(form_);
    if (now == announced_) return;
    std::vector<const char*> changed;
    if (now.status != announced_.status) changed.push_back("PlaybackStatus");
    if (now.track != announced_.track || now.playing_track != announced_.playing_track)
        changed.push_back("Metadata");
    if (now.can_go_next != announced_.can_go_next) changed.push_back("CanGoNext");
    if (now.can_go_previous != announced_.can_go_previous) changed.push_back("CanGoPrevious");
    if (now.volume != announced_.volume) changed.push_back("Volume");
    if (!changed.empty()) {
        changed.push_back(nullptr);
        sd_bus_emit_properties_changed_strv(bus_, kObjectPath, kPlayerInterface,
                                            const_cast<char**>(changed.data()));
    }
    if (now.full_screen != announced_.full_screen) {
        sd_bus_emit_properties_changed(bus_, kObjectPath, kRootInterface, "Fullscreen", nullptr);
    }
    announced_ = now;
}

std::unique_ptr<MprisService> MprisService::Start(TMainForm& form, window::Application& application,
                                                  std::function<void()> wake) {
    if (!SessionBusConfigured()) return nullptr;
    sd_bus* bus = nullptr;
    const int r = sd_bus_open_user(&bus);
    if (r < 0) {
        Complain(std::string("cannot reach the session bus: ") + std::strerror(-r));
        return nullptr;
    }
    std::unique_ptr<Connection> connection;
    try {
        connection = std::make_unique<Connection>(bus, form, application, std::move(wake));
    } catch (const std::exception& error) {
        sd_bus_unref(bus);
        Complain(error.what());
        return nullptr;
    }
    const std::string refused = connection->Publish();
    if (!refused.empty()) {
        Complain(refused);
        return nullptr;
    }
    return std::unique_ptr<MprisService>(new MprisService(std::move(connection)));
}

MprisService::MprisService(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

MprisService::~MprisService() = default;

const std::string& MprisService::BusName() const {
    return connection_->Name();
}

}  // namespace vantrel::app
