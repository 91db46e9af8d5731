#include "app/mpris_service.h"

#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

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

void Complain(const std::string& what) {
    std::fprintf(stderr, "vantrel-n-beeps: no media controls: %s\n", what.c_str());
}

// What the bus shows of the player that can change while it runs.
struct PlayerState {
    music::PlaybackStatus status = music::PlaybackStatus::Stopped;
    int32_t track = 0;  // the track Metadata describes
    bool can_go_next = false;
    bool can_go_previous = false;
    bool full_screen = false;
    double volume = 1.0;
    bool operator==(const PlayerState&) const = default;
};

PlayerState DescribePlayer(const TMainForm& form) {
    PlayerState state;
    state.status = form.Audio.Status();
    // What plays, or when nothing does, what Play would start.
    state.track =
        form.Audio.PlayingTrack != 0 ? form.Audio.PlayingTrack : form.Tracks.SelectedTrack;
    state.can_go_next = form.CanGoNext();
    state.can_go_previous = form.CanGoPrevious();
    state.full_screen = form.FullScreen;
    state.volume = form.Audio.Volume;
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

}  // namespace

class MprisService::Connection {
  public:
    Connection(sd_bus* bus, TMainForm& form, window::Application& application,
               std::function<void()> wake)
        : bus_(bus),
          form_(form),
          application_(application),
          watcher_(std::make_unique<FdWatcher>(sd_bus_get_fd(bus), std::move(wake))),
          announced_(DescribePlayer(form)) {}

    ~Connection() {
        application_.SetPassHandler(nullptr);
        watcher_.reset();  // its thread stops polling before the descriptor closes
        // Replies still queued (Quit's) go out before the connection closes.
        sd_bus_flush_close_unref(bus_);
    }

    // Adds the two interfaces and takes a name. An empty result on success, else why not.
    std::string Publish();
    void Serve();
    const std::string& Name() const { return name_; }

  private:
    static TMainForm& Form(void* userdata) { return static_cast<Connection*>(userdata)->form_; }
    void Announce();

    // The bus's callbacks: methods reply with nothing, getters append their value.
    static int Raise(sd_bus_message* call, void* userdata, sd_bus_error*);
    static int Quit(sd_bus_message* call, void* userdata, sd_bus_error*);
    static int Next(sd_bus_message* call, void* userdata, sd_bus_error*);
    static int Previous(sd_bus_message* call, void* userdata, sd_bus_error*);
    static int Play(sd_bus_message* call, void* userdata, sd_bus_error*);
    static int Pause(sd_bus_message* call, void* userdata, sd_bus_error*);
    static int PlayPause(sd_bus_message* call, void* userdata, sd_bus_error*);
    static int Stop(sd_bus_message* call, void* userdata, sd_bus_error*);
    static int Ignore(sd_bus_message* call, void* userdata, sd_bus_error*);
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
                             void* userdata, sd_bus_error*);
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
    std::unique_ptr<FdWatcher> watcher_;
    PlayerState announced_;
    std::string name_;
    bool broken_ = false;
};

namespace {

constexpr uint64_t kConst = SD_BUS_VTABLE_PROPERTY_CONST;
constexpr uint64_t kChanges = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;

template <void (TMainForm::*operation)()>
int Perform(sd_bus_message* call, TMainForm& form) {
    (form.*operation)();
    return sd_bus_reply_method_return(call, "");
}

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
    // The disk cannot seek: both calls are accepted and do nothing, as CanSeek false asks.
    SD_BUS_METHOD("Seek", "x", "", Ignore, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetPosition", "ox", "", Ignore, SD_BUS_VTABLE_UNPRIVILEGED),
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
    SD_BUS_PROPERTY("CanSeek", "b", GetFalse, 0, kConst),
    SD_BUS_PROPERTY("CanControl", "b", GetTrue, 0, kConst),
    SD_BUS_VTABLE_END,
};
// clang-format on

int MprisService::Connection::Raise(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return Perform<&TMainForm::Raise>(call, Form(userdata));
}
int MprisService::Connection::Quit(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return Perform<&TMainForm::Close>(call, Form(userdata));
}
int MprisService::Connection::Next(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return Perform<&TMainForm::MediaNext>(call, Form(userdata));
}
int MprisService::Connection::Previous(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return Perform<&TMainForm::MediaPrevious>(call, Form(userdata));
}
int MprisService::Connection::Play(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return Perform<&TMainForm::MediaPlay>(call, Form(userdata));
}
int MprisService::Connection::Pause(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return Perform<&TMainForm::MediaPause>(call, Form(userdata));
}
int MprisService::Connection::PlayPause(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return Perform<&TMainForm::MediaPlayPause>(call, Form(userdata));
}
int MprisService::Connection::Stop(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return Perform<&TMainForm::MediaStop>(call, Form(userdata));
}
int MprisService::Connection::Ignore(sd_bus_message* call, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(call, "");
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
    return sd_bus_message_append(reply, "b", Form(userdata).FullScreen ? 1 : 0);
}
int MprisService::Connection::SetFullScreen(sd_bus*, const char*, const char*, const char*,
                                            sd_bus_message* value, void* userdata, sd_bus_error*) {
    int on = 0;
    const int r = sd_bus_message_read(value, "b", &on);
    if (r < 0) return r;
    Form(userdata).SetFullScreen(on != 0);
    return 0;
}
int MprisService::Connection::GetStatus(sd_bus*, const char*, const char*, const char*,
                                        sd_bus_message* reply, void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", StatusText(Form(userdata).Audio.Status()));
}
int MprisService::Connection::GetMetadata(sd_bus*, const char*, const char*, const char*,
                                          sd_bus_message* reply, void* userdata, sd_bus_error*) {
    const TMainForm& form = Form(userdata);
    const int32_t track = DescribePlayer(form).track;
    const std::string track_id = kTrackIdPrefix + std::to_string(track);
    const std::string title(form.Tracks.Title(track));
    const std::string composer(form.Tracks.Composer(track));
    const std::string album(kTitle);
    int r = sd_bus_message_open_container(reply, 'a', "{sv}");
    if (r >= 0) r = AppendEntry(reply, "mpris:trackid", "o", track_id.c_str());
    if (r >= 0) r = AppendEntry(reply, "xesam:title", "s", title.c_str());
    if (r >= 0) r = AppendEntry(reply, "xesam:album", "s", album.c_str());
    if (r >= 0) r = AppendEntry(reply, "xesam:trackNumber", "i", track);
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
                                          sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "x", int64_t{0});  // the disk does not keep time
}
int MprisService::Connection::GetVolume(sd_bus*, const char*, const char*, const char*,
                                        sd_bus_message* reply, void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "d", Form(userdata).Audio.Volume);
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
    Form(userdata).Audio.SetVolume(volume);
    return 0;
}
int MprisService::Connection::GetCanGo(sd_bus*, const char*, const char*, const char* property,
                                       sd_bus_message* reply, void* userdata, sd_bus_error*) {
    const TMainForm& form = Form(userdata);
    const bool can =
        std::strcmp(property, "CanGoNext") == 0 ? form.CanGoNext() : form.CanGoPrevious();
    return sd_bus_message_append(reply, "b", can ? 1 : 0);
}
int MprisService::Connection::GetAudioReady(sd_bus*, const char*, const char*, const char*,
                                            sd_bus_message* reply, void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "b", Form(userdata).Audio.AudioReady ? 1 : 0);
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
    if (watcher_->Fired()) {
        // Announce after every message handled, so a change's signal leaves right after the
        // reply to the call that made it, before any later call in the same batch is answered.
        int r = 0;
        while ((r = sd_bus_process(bus_, nullptr)) > 0) {
            Announce();
        }
        if (r < 0) {
            broken_ = true;
            Complain(std::string("the session bus went away: ") + std::strerror(-r));
            return;
        }
        sd_bus_flush(bus_);
        const int events = sd_bus_get_events(bus_);
        watcher_->Rearm(static_cast<short>(events > 0 ? events : POLLIN));
    }
    Announce();
}

void MprisService::Connection::Announce() {
    const PlayerState now = DescribePlayer(form_);
    if (now == announced_) return;
    std::vector<const char*> changed;
    if (now.status != announced_.status) changed.push_back("PlaybackStatus");
    if (now.track != announced_.track) changed.push_back("Metadata");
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
    sd_bus_flush(bus_);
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
