#include "platform/audio/audio_device.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace vantrel::audio {

namespace {

using Clock = std::chrono::steady_clock;

// How long a close waits for SDL's audio thread. A sound server that has stopped answering
// leaves that thread blocked in a write, and SDL's close would wait for it without end. A
// healthy one asks for sound at least every few buffers once a stream runs, and a new
// PulseAudio stream after about two seconds at most; its close ends once it has asked.
constexpr auto kSilenceLimit = std::chrono::seconds(3);       // from the device's last request
constexpr auto kCloseLimit = std::chrono::milliseconds(500);  // the least wait for any close

// Closes given up on that have not ended: SDL's audio thread of each is still blocked, and no
// other use of SDL's audio may run beside them.
std::atomic<int> closes_running{0};
// Quits of SDL's audio held back while such a close ran: quitting closes every device SDL still
// lists, and would wait for the same blocked thread. The next start catches them up once every
// close has ended, so SDL's audio starts afresh.
std::atomic<int> quits_owed{0};

// What a close's thread and the caller that waits for it share.
struct PendingClose {
    std::mutex mutex;
    std::condition_variable ended_signal;
    bool ended = false;
    bool abandoned = false;
};

}  // namespace

struct AudioDevice::Answers {
    SDL_AudioCallback callback;
    void* userdata;
    std::atomic<Clock::rep> last{Clock::now().time_since_epoch().count()};  // the open counts

    static void Fill(void* self, uint8_t* stream, int length) {
        auto* answers = static_cast<Answers*>(self);
        answers->last.store(Clock::now().time_since_epoch().count());
        answers->callback(answers->userdata, stream, length);
    }
    Clock::time_point Last() const { return Clock::time_point(Clock::duration(last.load())); }
};

AudioDevice::AudioDevice() = default;

AudioDevice::~AudioDevice() {
    Close();
}

AudioDevice::AudioDevice(SDL_AudioDeviceID id, std::unique_ptr<Answers> answers)
    : id_(id), answers_(std::move(answers)) {}

AudioDevice::AudioDevice(AudioDevice&& other) noexcept
    : id_(std::exchange(other.id_, 0)), answers_(std::move(other.answers_)) {}

AudioSubsystem::AudioSubsystem() {
    if (closes_running.load() > 0) return;  // SDL's audio is busy with a close that hangs
    for (int owed = quits_owed.exchange(0); owed > 0; --owed) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ok_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

AudioSubsystem::~AudioSubsystem() {
    if (!ok_) return;
    // SDL counts initialisations per subsystem, so the window layer's own use is left alone.
    if (closes_running.load() > 0) {
        quits_owed.fetch_add(1);
    } else {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

AudioDevice AudioDevice::Open(const char* name, const SDL_AudioSpec& wanted) {
    auto answers = std::make_unique<Answers>();
    answers->callback = wanted.callback;
    answers->userdata = wanted.userdata;
    SDL_AudioSpec noted = wanted;
    noted.callback = &Answers::Fill;
    noted.userdata = answers.get();
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants, so the callback always
    // sees the requested rate and sample format.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(name, 0, &noted, &obtained, 0);
    if (id == 0) return AudioDevice();
    return AudioDevice(id, std::move(answers));
}

AudioDevice& AudioDevice::operator=(AudioDevice&& other) noexcept {
    if (this != &other) {
        Close();
        id_ = std::exchange(other.id_, 0);
        answers_ = std::move(other.answers_);
    }
    return *this;
}

void AudioDevice::Unpause() const {
    if (id_ != 0) SDL_PauseAudioDevice(id_, 0);
}

void AudioDevice::Close() {
    if (id_ == 0) return;
    const SDL_AudioDeviceID id = std::exchange(id_, 0);
    // Paused first: once the pause returns, the callback has returned and never runs again, so
    // whatever it uses may go even when the close below is given up on.
    SDL_PauseAudioDevice(id, 1);
    const auto deadline = std::max(Clock::now() + kCloseLimit, answers_->Last() + kSilenceLimit);
    answers_.reset();
    auto pending = std::make_shared<PendingClose>();
    std::thread([id, pending] {
        SDL_CloseAudioDevice(id);
        std::lock_guard lock(pending->mutex);
        pending->ended = true;
        if (pending->abandoned) closes_running.fetch_sub(1);
        pending->ended_signal.notify_all();
    }).detach();
    std::unique_lock lock(pending->mutex);
    if (!pending->ended_signal.wait_until(lock, deadline, [&] { return pending->ended; })) {
        pending->abandoned = true;
        closes_running.fetch_add(1);
    }
}

}  // namespace vantrel::audio
