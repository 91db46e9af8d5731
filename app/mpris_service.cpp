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
#include <iterator>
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

// The track Metadata describes: what plays, or when nothing does, what Play would start.
int32_t DescribedTrack(const PlayerView& view) {
    return view.playing_track != 0 ? view.playing_track : view.selected_track;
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

constexpr const char* kLoopTexts[] = {"Track", "Playlist", "None"};
constexpr music::LoopMode kLoopModes[] = {music::LoopMode::Track, music::LoopMode::Playlist,
                                          music::LoopMode::None};

const char* LoopText(music::LoopMode mode) {
    for (size_t i = 0; i < std::size(kLoopModes); ++i)
        if (kLoopModes[i] == mode) return kLoopTexts[i];
    return kLoopTexts[0];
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

// The one owner of a bus connection: closes it, then frees it.
struct BusCloser {
    void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
};
using BusOwner = std::unique_ptr<sd_bus, BusCloser>;

// Opens the user's session bus; null, with sd-bus's negative errno in `error`, when it cannot.
BusOwner OpenSessionBus(int& error) {
    sd_bus* bus = nullptr;
    error = sd_bus_open_user(&bus);
    return BusOwner(error < 0 ? nullptr : bus);
}

// What the session bus address becomes when the bus does not answer: an address of no kind
// that exists, which every D-Bus library refuses at once instead of waiting for the bus.
constexpr const char* kNoBusAddress = "disabled:";

}  // namespace

bool SessionBusAnswers() {
    if (!SessionBusConfigured()) return true;
    int r = 0;
    const BusOwner owner = OpenSessionBus(r);
    // Not reachable at all: SDL and the service find that out at once by themselves.
    if (!owner) return true;
    sd_bus* bus = owner.get();
    bool answered = false;
    // Asynchronous, so that the wait is this function's own: a synchronous call first waits
    // for the connection's authentication, which has a limit of its own far above ours.
    r = sd_bus_call_method_async(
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
    // A bus that refused or broke the connection is no danger; only one that is silent is.
    if (answered || r < 0) return true;
    setenv("DBUS_SESSION_BUS_ADDRESS", kNoBusAddress, 1);
    Complain("the session bus does not answer");
    return false;
}

class MprisService::Connection {
  public:
    Connection(BusOwner bus, TMainForm& form, window::Application& application,
               std::function<void()> wake)
        : bus_(std::move(bus)),
          form_(form),
          application_(application),
          wake_(wake),
          watcher_(std::make_unique<FdWatcher>(sd_bus_get_fd(bus_.get()), std::move(wake))),
          announced_(form.State()) {}

    ~Connection() {
        application_.SetPassHandler(nullptr);
        watcher_.reset();  // its thread stops polling before the descriptor closes
        FlushWithin(kCloseFlushLimit);
    }

    // Adds the two interfaces and takes a name. An empty result on success, else why not.
    std::string Publish();
    void Serve();
    const std::string& Name() const { return name_; }

  private:
    // The bus's callbacks, as the tables name them: each hands the call to a member of the
    // connection that sd-bus was given as userdata. Methods reply (or fail with `error`),
    // getters append their value to `reply`, setters read theirs from `value`.
    using MethodHandler = int (Connection::*)(sd_bus_message* call, sd_bus_error* error);
    using Getter = int (Connection::*)(const char* property, sd_bus_message* reply);
    using Setter = int (Connection::*)(sd_bus_message* value, sd_bus_error* error);
    template <MethodHandler handler>
    static int Method(sd_bus_message* call, void* userdata, sd_bus_error* error) {
        return (static_cast<Connection*>(userdata)->*handler)(call, error);
    }
    template <Getter getter>
    static int Get(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                   void* userdata, sd_bus_error*) {
        return (static_cast<Connection*>(userdata)->*getter)(property, reply);
    }
    template <Setter setter>
    static int Set(sd_bus*, const char*, const char*, const char*, sd_bus_message* value,
                   void* userdata, sd_bus_error* error) {
        return (static_cast<Connection*>(userdata)->*setter)(value, error);
    }

    // A call that is one of the form's own operations, whose effect may depend on what plays:
    // what earlier calls left pending is done first.
    template <void (TMainForm::*operation)()>
    static int Perform(sd_bus_message* call, void* userdata, sd_bus_error*) {
        Connection& self = *static_cast<Connection*>(userdata);
        self.ApplyPending();
        (self.form_.*operation)();
        return sd_bus_reply_method_return(call, "");
    }
    int Next(sd_bus_message* call, sd_bus_error*);
    int Previous(sd_bus_message* call, sd_bus_error*);
    int Seek(sd_bus_message* call, sd_bus_error*);
    int SetPosition(sd_bus_message* call, sd_bus_error*);
    int OpenUri(sd_bus_message* call, sd_bus_error* error);
    // Moves the track that plays to `microseconds` and tells the new place with Seeked.
    void MoveTo(int64_t microseconds);

    int GetTrue(const char*, sd_bus_message* reply);
    int GetFalse(const char*, sd_bus_message* reply);
    int GetText(const char* property, sd_bus_message* reply);
    int GetNoTexts(const char*, sd_bus_message* reply);
    int GetOne(const char*, sd_bus_message* reply);
    int GetFullScreen(const char*, sd_bus_message* reply);
    int SetFullScreen(sd_bus_message* value, sd_bus_error* error);
    int GetStatus(const char*, sd_bus_message* reply);
    int GetMetadata(const char*, sd_bus_message* reply);
    int GetPosition(const char*, sd_bus_message* reply);
    int GetVolume(const char*, sd_bus_message* reply);
    int SetVolume(sd_bus_message* value, sd_bus_error* error);
    int GetLoop(const char*, sd_bus_message* reply);
    int SetLoop(sd_bus_message* value, sd_bus_error* error);
    int GetShuffle(const char*, sd_bus_message* reply);
    int SetShuffle(sd_bus_message* value, sd_bus_error*);
    int GetCanGo(const char* property, sd_bus_message* reply);
    int GetAudioReady(const char*, sd_bus_message* reply);

    void Announce();
    // Carries out what calls left for the end of the pass: of a run of Next and Previous only
    // the last track is played, of a run of Fullscreen sets only the last is switched to.
    void ApplyPending();
    bool Pending() const { return play_pending_ || full_screen_pending_.has_value(); }
    uint64_t QueuedWrites() const;
    // Writes what is queued, without dispatching calls, until the queue is empty or `limit`
    // has passed.
    void FlushWithin(std::chrono::milliseconds limit);

    static const sd_bus_vtable kRootVtable[];
    static const sd_bus_vtable kPlayerVtable[];

    BusOwner bus_;  // first: closed after everything that uses it
    TMainForm& form_;
    window::Application& application_;
    const std::function<void()> wake_;
    std::unique_ptr<FdWatcher> watcher_;
    PlayerView announced_;
    std::string name_;
    bool broken_ = false;
    bool play_pending_ = false;                // Next or Previous moved the cursor
    std::optional<bool> full_screen_pending_;  // the last Fullscreen set
};

namespace {

constexpr uint64_t kAnyone = SD_BUS_VTABLE_UNPRIVILEGED;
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
    SD_BUS_METHOD("Raise", "", "", Perform<&TMainForm::Raise>, kAnyone),
    SD_BUS_METHOD("Quit", "", "", Perform<&TMainForm::Close>, kAnyone),
    SD_BUS_PROPERTY("CanQuit", "b", Get<&Connection::GetTrue>, 0, kConst),
    SD_BUS_PROPERTY("CanRaise", "b", Get<&Connection::GetTrue>, 0, kConst),
    SD_BUS_PROPERTY("CanSetFullscreen", "b", Get<&Connection::GetTrue>, 0, kConst),
    SD_BUS_WRITABLE_PROPERTY("Fullscreen", "b", Get<&Connection::GetFullScreen>,
                             Set<&Connection::SetFullScreen>, 0, kChanges),
    SD_BUS_PROPERTY("HasTrackList", "b", Get<&Connection::GetFalse>, 0, kConst),
    SD_BUS_PROPERTY("Identity", "s", Get<&Connection::GetText>, 0, kConst),
    SD_BUS_PROPERTY("DesktopEntry", "s", Get<&Connection::GetText>, 0, kConst),
    SD_BUS_PROPERTY("SupportedUriSchemes", "as", Get<&Connection::GetNoTexts>, 0, kConst),
    SD_BUS_PROPERTY("SupportedMimeTypes", "as", Get<&Connection::GetNoTexts>, 0, kConst),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable MprisService::Connection::kPlayerVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Next", "", "", Method<&Connection::Next>, kAnyone),
    SD_BUS_METHOD("Previous", "", "", Method<&Connection::Previous>, kAnyone),
    SD_BUS_METHOD("Pause", "", "", Perform<&TMainForm::MediaPause>, kAnyone),
    SD_BUS_METHOD("PlayPause", "", "", Perform<&TMainForm::MediaPlayPause>, kAnyone),
    SD_BUS_METHOD("Stop", "", "", Perform<&TMainForm::MediaStop>, kAnyone),
    SD_BUS_METHOD("Play", "", "", Perform<&TMainForm::MediaPlay>, kAnyone),
    SD_BUS_METHOD("Seek", "x", "", Method<&Connection::Seek>, kAnyone),
    SD_BUS_METHOD("SetPosition", "ox", "", Method<&Connection::SetPosition>, kAnyone),
    SD_BUS_METHOD("OpenUri", "s", "", Method<&Connection::OpenUri>, kAnyone),
    SD_BUS_SIGNAL("Seeked", "x", 0),
    SD_BUS_PROPERTY("PlaybackStatus", "s", Get<&Connection::GetStatus>, 0, kChanges),
    SD_BUS_PROPERTY("Rate", "d", Get<&Connection::GetOne>, 0, kConst),
    SD_BUS_PROPERTY("MinimumRate", "d", Get<&Connection::GetOne>, 0, kConst),
    SD_BUS_PROPERTY("MaximumRate", "d", Get<&Connection::GetOne>, 0, kConst),
    SD_BUS_WRITABLE_PROPERTY("Volume", "d", Get<&Connection::GetVolume>,
                             Set<&Connection::SetVolume>, 0, kChanges),
    SD_BUS_WRITABLE_PROPERTY("LoopStatus", "s", Get<&Connection::GetLoop>,
                             Set<&Connection::SetLoop>, 0, kChanges),
    SD_BUS_WRITABLE_PROPERTY("Shuffle", "b", Get<&Connection::GetShuffle>,
                             Set<&Connection::SetShuffle>, 0, kChanges),
    SD_BUS_PROPERTY("Metadata", "a{sv}", Get<&Connection::GetMetadata>, 0, kChanges),
    SD_BUS_PROPERTY("Position", "x", Get<&Connection::GetPosition>, 0, 0),
    SD_BUS_PROPERTY("CanGoNext", "b", Get<&Connection::GetCanGo>, 0, kChanges),
    SD_BUS_PROPERTY("CanGoPrevious", "b", Get<&Connection::GetCanGo>, 0, kChanges),
    SD_BUS_PROPERTY("CanPlay", "b", Get<&Connection::GetAudioReady>, 0, kConst),
    SD_BUS_PROPERTY("CanPause", "b", Get<&Connection::GetAudioReady>, 0, kConst),
    SD_BUS_PROPERTY("CanSeek", "b", Get<&Connection::GetAudioReady>, 0, kConst),
    SD_BUS_PROPERTY("CanControl", "b", Get<&Connection::GetTrue>, 0, kConst),
    SD_BUS_VTABLE_END,
};
// clang-format on

int MprisService::Connection::Next(sd_bus_message* call, sd_bus_error*) {
    if (form_.SelectNext()) play_pending_ = true;
    return sd_bus_reply_method_return(call, "");
}
int MprisService::Connection::Previous(sd_bus_message* call, sd_bus_error*) {
    if (form_.SelectPrevious()) play_pending_ = true;
    return sd_bus_reply_method_return(call, "");
}

// Seek and SetPosition reply first and then signal the new place, as a desktop expects.
// Both do nothing while no track plays.
int MprisService::Connection::Seek(sd_bus_message* call, sd_bus_error*) {
    int64_t offset = 0;
    int r = sd_bus_message_read(call, "x", &offset);
    if (r < 0) return r;
    ApplyPending();
    r = sd_bus_reply_method_return(call, "");
    const std::optional<double> position = form_.PositionSeconds();
    const std::optional<double> length = form_.LengthSeconds();
    if (r < 0 || !position || !length) return r;
    const double target = *position + static_cast<double>(offset) / 1e6;
    if (target >= *length) {
        // Past the end: what the track's end brings in continuous play, else Next.
        if (!form_.EndTrack() && form_.SelectNext()) play_pending_ = true;
        return r;
    }
    MoveTo(static_cast<int64_t>(std::max(0.0, target) * 1e6));
    return r;
}
int MprisService::Connection::SetPosition(sd_bus_message* call, sd_bus_error*) {
    const char* track_id = nullptr;
    int64_t microseconds = 0;
    int r = sd_bus_message_read(call, "ox", &track_id, &microseconds);
    if (r < 0) return r;
    ApplyPending();
    r = sd_bus_reply_method_return(call, "");
    // A place in another track than the one that plays is stale: ignored, as is one outside it.
    const int32_t playing = form_.State().playing_track;
    const std::optional<double> length = form_.LengthSeconds();
    if (r < 0 || playing == 0 || !length || kTrackIdPrefix + std::to_string(playing) != track_id ||
        microseconds < 0 || static_cast<double>(microseconds) / 1e6 >= *length)
        return r;
    MoveTo(microseconds);
    return r;
}
void MprisService::Connection::MoveTo(int64_t microseconds) {
    if (!form_.SetPosition(static_cast<double>(microseconds) / 1e6)) return;
    const int64_t now =
        static_cast<int64_t>(std::llround(form_.PositionSeconds().value_or(0.0) * 1e6));
    sd_bus_emit_signal(bus_.get(), kObjectPath, kPlayerInterface, "Seeked", "x", now);
}
int MprisService::Connection::OpenUri(sd_bus_message*, sd_bus_error* error) {
    return sd_bus_error_set(error, SD_BUS_ERROR_NOT_SUPPORTED,
                            "the disk plays only its own tracks");
}

int MprisService::Connection::GetTrue(const char*, sd_bus_message* reply) {
    return sd_bus_message_append(reply, "b", 1);
}
int MprisService::Connection::GetFalse(const char*, sd_bus_message* reply) {
    return sd_bus_message_append(reply, "b", 0);
}
int MprisService::Connection::GetText(const char* property, sd_bus_message* reply) {
    const std::string identity(kTitle);
    return sd_bus_message_append(
        reply, "s", std::strcmp(property, "Identity") == 0 ? identity.c_str() : kDesktopEntry);
}
int MprisService::Connection::GetNoTexts(const char*, sd_bus_message* reply) {
    return sd_bus_message_append_strv(reply, nullptr);
}
int MprisService::Connection::GetOne(const char*, sd_bus_message* reply) {
    return sd_bus_message_append(reply, "d", 1.0);
}
int MprisService::Connection::GetFullScreen(const char*, sd_bus_message* reply) {
    const bool on = full_screen_pending_.value_or(form_.State().full_screen);
    return sd_bus_message_append(reply, "b", on ? 1 : 0);
}
int MprisService::Connection::SetFullScreen(sd_bus_message* value, sd_bus_error* error) {
    int on = 0;
    const int r = sd_bus_message_read(value, "b", &on);
    if (r < 0) return r;
    // A minimised window's switch would not be seen, nor carried out by every window manager.
    if (on != 0 && !application_.WindowSeen()) {
        return sd_bus_error_set(error, SD_BUS_ERROR_FAILED,
                                "the window is minimised: show it before switching to full screen");
    }
    full_screen_pending_ = on != 0;
    return 0;
}
int MprisService::Connection::GetStatus(const char*, sd_bus_message* reply) {
    ApplyPending();
    return sd_bus_message_append(reply, "s", StatusText(form_.State().status));
}
int MprisService::Connection::GetMetadata(const char*, sd_bus_message* reply) {
    ApplyPending();
    const PlayerView state = form_.State();
    const int32_t track = DescribedTrack(state);
    const std::string track_id = kTrackIdPrefix + std::to_string(track);
    const std::string title(form_.TrackTitle(track));
    const std::string composer(form_.TrackComposer(track));
    const std::string album(kTitle);
    int r = sd_bus_message_open_container(reply, 'a', "{sv}");
    if (r >= 0) r = AppendEntry(reply, "mpris:trackid", "o", track_id.c_str());
    if (r >= 0) r = AppendEntry(reply, "xesam:title", "s", title.c_str());
    if (r >= 0) r = AppendEntry(reply, "xesam:album", "s", album.c_str());
    if (r >= 0) r = AppendEntry(reply, "xesam:trackNumber", "i", track);
    // One pass, known from the library for the track that plays.
    const std::optional<double> length =
        track == state.playing_track ? form_.LengthSeconds() : std::nullopt;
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
int MprisService::Connection::GetPosition(const char*, sd_bus_message* reply) {
    ApplyPending();
    const double seconds = form_.PositionSeconds().value_or(0.0);
    return sd_bus_message_append(reply, "x", static_cast<int64_t>(std::llround(seconds * 1e6)));
}
int MprisService::Connection::GetVolume(const char*, sd_bus_message* reply) {
    return sd_bus_message_append(reply, "d", form_.State().volume);
}
// Below 0 means silence and above 1 full volume; the value is kept as set, and read back so.
int MprisService::Connection::SetVolume(sd_bus_message* value, sd_bus_error* error) {
    double volume = 0.0;
    const int r = sd_bus_message_read(value, "d", &volume);
    if (r < 0) return r;
    if (std::isnan(volume))
        return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "the volume is not a number");
    form_.SetVolume(volume);
    return 0;
}
int MprisService::Connection::GetLoop(const char*, sd_bus_message* reply) {
    return sd_bus_message_append(reply, "s", LoopText(form_.State().loop));
}
int MprisService::Connection::SetLoop(sd_bus_message* value, sd_bus_error* error) {
    const char* text = nullptr;
    const int r = sd_bus_message_read(value, "s", &text);
    if (r < 0) return r;
    for (size_t i = 0; i < std::size(kLoopTexts); ++i) {
        if (std::strcmp(text, kLoopTexts[i]) != 0) continue;
        ApplyPending();
        form_.SetLoop(kLoopModes[i]);
        return 0;
    }
    return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS,
                             "no loop status '%s': Track, Playlist or None", text);
}
int MprisService::Connection::GetShuffle(const char*, sd_bus_message* reply) {
    return sd_bus_message_append(reply, "b", form_.State().shuffle ? 1 : 0);
}
int MprisService::Connection::SetShuffle(sd_bus_message* value, sd_bus_error*) {
    int on = 0;
    const int r = sd_bus_message_read(value, "b", &on);
    if (r < 0) return r;
    ApplyPending();
    form_.SetShuffle(on != 0);
    return 0;
}
int MprisService::Connection::GetCanGo(const char* property, sd_bus_message* reply) {
    const PlayerView state = form_.State();
    const bool can =
        std::strcmp(property, "CanGoNext") == 0 ? state.can_go_next : state.can_go_previous;
    return sd_bus_message_append(reply, "b", can ? 1 : 0);
}
int MprisService::Connection::GetAudioReady(const char*, sd_bus_message* reply) {
    return sd_bus_message_append(reply, "b", form_.State().audio_ready ? 1 : 0);
}

std::string MprisService::Connection::Publish() {
    sd_bus_set_method_call_timeout(bus_.get(), kCallTimeoutMicroseconds);
    int r = sd_bus_add_object_vtable(bus_.get(), nullptr, kObjectPath, kRootInterface, kRootVtable,
                                     this);
    if (r >= 0)
        r = sd_bus_add_object_vtable(bus_.get(), nullptr, kObjectPath, kPlayerInterface,
                                     kPlayerVtable, this);
    if (r < 0) return std::string("cannot publish the player: ") + std::strerror(-r);
    name_ = kMprisBusName;
    r = sd_bus_request_name(bus_.get(), name_.c_str(), 0);
    if (r == -EEXIST) {
        // Another copy of the disk has the name: this one takes its own.
        name_ += ".instance" + std::to_string(getpid());
        r = sd_bus_request_name(bus_.get(), name_.c_str(), 0);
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
        while (steps < kBusStepsPerPass && (r = sd_bus_process(bus_.get(), nullptr)) > 0) {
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
            const int events = sd_bus_get_events(bus_.get());
            watcher_->Rearm(static_cast<short>(events > 0 ? events : POLLIN));
        }
    }
    ApplyPending();
    Announce();
}

void MprisService::Connection::ApplyPending() {
    // What continuous play did by itself since the last look, so that every answer is current.
    form_.FollowMusic();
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
    return sd_bus_get_n_queued_write(bus_.get(), &queued) >= 0 ? queued : 0;
}

void MprisService::Connection::FlushWithin(std::chrono::milliseconds limit) {
    // No call is dispatched any more: the form may be on its way out. Unanswered callers see
    // their own timeouts.
    sd_bus_add_filter(
        bus_.get(), nullptr, [](sd_bus_message*, void*, sd_bus_error*) { return 1; }, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!broken_ && QueuedWrites() > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        if (sd_bus_process(bus_.get(), nullptr) < 0) return;
        if (QueuedWrites() == 0) return;
        if (sd_bus_wait(bus_.get(), static_cast<uint64_t>(left.count())) < 0) return;
    }
}

void MprisService::Connection::Announce() {
    // A change is announced once nothing is left pending, and only while the bus takes what
    // was sent before: a bus that does not read gets one announcement of where things stand
    // once it reads again, not one per change.
    if (Pending() || QueuedWrites() > 0) return;
    const PlayerView now = form_.State();
    if (now == announced_) return;
    std::vector<const char*> changed;
    if (now.status != announced_.status) changed.push_back("PlaybackStatus");
    if (DescribedTrack(now) != DescribedTrack(announced_) ||
        now.playing_track != announced_.playing_track)
        changed.push_back("Metadata");
    if (now.can_go_next != announced_.can_go_next) changed.push_back("CanGoNext");
    if (now.can_go_previous != announced_.can_go_previous) changed.push_back("CanGoPrevious");
    if (now.volume != announced_.volume) changed.push_back("Volume");
    if (now.loop != announced_.loop) changed.push_back("LoopStatus");
    if (now.shuffle != announced_.shuffle) changed.push_back("Shuffle");
    if (!changed.empty()) {
        changed.push_back(nullptr);
        sd_bus_emit_properties_changed_strv(bus_.get(), kObjectPath, kPlayerInterface,
                                            const_cast<char**>(changed.data()));
    }
    if (now.full_screen != announced_.full_screen) {
        sd_bus_emit_properties_changed(bus_.get(), kObjectPath, kRootInterface, "Fullscreen",
                                       nullptr);
    }
    announced_ = now;
}

std::unique_ptr<MprisService> MprisService::Start(TMainForm& form, window::Application& application,
                                                  std::function<void()> wake) {
    if (!SessionBusConfigured()) return nullptr;
    int r = 0;
    BusOwner bus = OpenSessionBus(r);
    if (!bus) {
        Complain(std::string("cannot reach the session bus: ") + std::strerror(-r));
        return nullptr;
    }
    std::unique_ptr<Connection> connection;
    try {
        connection =
            std::make_unique<Connection>(std::move(bus), form, application, std::move(wake));
    } catch (const std::exception& error) {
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
