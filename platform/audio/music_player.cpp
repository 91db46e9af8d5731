#include "platform/audio/music_player.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/audio/vantrel.h"

namespace vantrel::audio {
namespace {

constexpr int kMinRate = 8000;
constexpr int kMaxRate = 192000;
// How long the reopen thread waits before trying again when no device can be opened.
constexpr auto kReopenRetry = std::chrono::milliseconds(500);

}  // namespace

std::unique_ptr<MusicPlayer> MusicPlayer::Open(int device, int rate) {
    if (rate < kMinRate || rate > kMaxRate || device < -1) return nullptr;
    std::unique_ptr<MusicPlayer> player(new MusicPlayer(rate));
    if (!player->subsystem_.ok()) return nullptr;

    std::string name;
    if (device >= 0) {
        // Names are only valid for the list the last count made.
        if (device >= SDL_GetNumAudioDevices(0)) return nullptr;
        const char* listed = SDL_GetAudioDeviceName(device, 0);
        if (listed == nullptr) return nullptr;
        name = listed;
    }
    {
        std::lock_guard lock(player->device_mutex_);
        if (!player->OpenDevice(name.empty() ? nullptr : name.c_str())) return nullptr;
        player->device_.Unpause();
    }
    SDL_AddEventWatch(&MusicPlayer::WatchEvents, player.get());
    player->reopen_thread_ = std::thread(&MusicPlayer::ReopenLoop, player.get());
    return player;
}

MusicPlayer::MusicPlayer(int rate) : rate_(rate), volume_(rate) {}

// Shutdown order: fade the music out while the device still plays, stop listening for
// removals, stop the reopen thread, close the device (which ends the callbacks), and only then
// let the members go: the mixers, and last the audio subsystem.
MusicPlayer::~MusicPlayer() {
    Unload();
    {
        std::unique_lock lock(mix_mutex_);
        if (fading_ && output_running_.load()) {
            // The fade begins at the next buffer at the latest; the limit covers a device that
            // stalls without reporting its removal.
            const auto limit = std::chrono::milliseconds(
                200 + 1000 * (2 * kDeviceFrames + fading_->ramp_frames()) / rate_);
            fade_done_.wait_for(lock, limit, [this] { return fading_->Finished(); });
        }
    }
    SDL_DelEventWatch(&MusicPlayer::WatchEvents, this);
    {
        std::lock_guard lock(reopen_mutex_);
        stopping_ = true;
    }
    reopen_wake_.notify_all();
    if (reopen_thread_.joinable()) reopen_thread_.join();
    std::lock_guard lock(device_mutex_);
    device_id_.store(0);
    device_.Close();
}

bool MusicPlayer::OpenDevice(const char* name) {
    SDL_AudioSpec wanted{};
    wanted.freq = rate_;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kDeviceFrames;
    wanted.callback = &MusicPlayer::FillAudio;
    wanted.userdata = this;
    AudioDevice opened = AudioDevice::Open(name, wanted);
    if (!opened) return false;
    device_ = std::move(opened);
    device_id_.store(device_.id());
    output_running_.store(true);
    return true;
}

std::unique_ptr<ModuleMixer> MusicPlayer::TakeFinishedFade() {
    if (fading_ && fading_->Finished()) return std::move(fading_);
    return nullptr;
}

bool MusicPlayer::Load(std::span<const std::byte> bytes, uint32_t flags) {
    Unload();
    // Every load decodes into a new module, so it starts from the first order with fresh
    // channel state whether or not VANTREL_MUSIC_FROM_START is set. Decoding happens outside
    // the mix lock: the audio thread never waits for it.
    std::unique_ptr<ModuleMixer> mixer =
        ModuleMixer::Load(bytes, MixerOptions::FromLoadFlags(flags, rate_));
    if (!mixer) return false;
    std::lock_guard lock(mix_mutex_);
    mixer_ = std::move(mixer);
    return true;
}

bool MusicPlayer::Queue(std::span<const std::byte> bytes, uint32_t flags) {
    std::unique_ptr<ModuleMixer> next =
        ModuleMixer::Load(bytes, MixerOptions::FromLoadFlags(flags, rate_));
    if (!next) return false;
    std::unique_ptr<ModuleMixer> replaced;
    std::unique_ptr<ModuleMixer> spent;
    {
        std::lock_guard lock(mix_mutex_);
        if (!mixer_) return false;
        mixer_->EndAtPassEnd();
        replaced = std::move(queued_);
        queued_ = std::move(next);
        spent = std::move(spent_);
    }
    return true;  // the replaced and spent modules are freed here, outside the lock
}

bool MusicPlayer::Unqueue() {
    std::unique_ptr<ModuleMixer> dropped;
    {
        std::lock_guard lock(mix_mutex_);
        if (!queued_) return false;
        dropped = std::move(queued_);
        mixer_->SetLoop(mixer_->Loops());  // back to its own ending
    }
    return true;  // freed here, outside the lock
}

bool MusicPlayer::SetLoop(bool loop) {
    std::lock_guard lock(mix_mutex_);
    if (!mixer_ || mixer_->Finished()) return false;
    mixer_->SetLoop(loop);
    if (queued_) mixer_->EndAtPassEnd();
    return true;
}

bool MusicPlayer::HasQueued() {
    std::lock_guard lock(mix_mutex_);
    return queued_ != nullptr;
}

bool MusicPlayer::Playing() {
    std::lock_guard lock(mix_mutex_);
    return mixer_ && mixer_->Started() && !mixer_->Finished();
}

bool MusicPlayer::Play() {
    std::lock_guard lock(mix_mutex_);
    if (!mixer_) return false;
    mixer_->Start();
    return true;
}

bool MusicPlayer::Pause() {
    std::lock_guard lock(mix_mutex_);
    if (!mixer_) return false;
    mixer_->Pause();
    return mixer_->Paused();
}

bool MusicPlayer::Unpause() {
    std::lock_guard lock(mix_mutex_);
    if (!mixer_ || !mixer_->Paused()) return false;
    mixer_->Unpause();
    return true;
}

std::optional<double> MusicPlayer::PositionSeconds() {
    std::lock_guard lock(mix_mutex_);
    if (!mixer_) return std::nullopt;
    return mixer_->PositionSeconds();
}

std::optional<double> MusicPlayer::DurationSeconds() {
    std::lock_guard lock(mix_mutex_);
    if (!mixer_) return std::nullopt;
    return mixer_->DurationSeconds();
}

bool MusicPlayer::SetPositionSeconds(double seconds) {
    std::lock_guard lock(mix_mutex_);
    return mixer_ && mixer_->SetPositionSeconds(seconds);
}

void MusicPlayer::SetVolume(int32_t volume) {
    std::lock_guard lock(mix_mutex_);
    volume_.SetTarget(volume);
}

void MusicPlayer::Unload() {
    std::unique_ptr<ModuleMixer> finished_fade;
    std::unique_ptr<ModuleMixer> released;
    std::unique_ptr<ModuleMixer> queued;
    std::unique_ptr<ModuleMixer> spent;
    {
        std::lock_guard lock(mix_mutex_);
        finished_fade = TakeFinishedFade();
        queued = std::move(queued_);
        spent = std::move(spent_);
        if (!mixer_) return;
        mixer_->BeginFadeOut();
        if (mixer_->Finished() || !output_running_.load()) {
            released = std::move(mixer_);  // silent already, or nothing would play the fade
        } else {
            released = std::move(fading_);  // only ever a fade that has not sounded: see fading_
            fading_ = std::move(mixer_);
        }
    }
    // Modules are freed here, outside the lock, so the audio thread never waits for it.
}

void MusicPlayer::FillAudio(void* userdata, uint8_t* stream, int length) {
    auto* self = static_cast<MusicPlayer*>(userdata);
    const size_t frames = static_cast<size_t>(length) / (2 * sizeof(int16_t));
    // SDL hands over a buffer aligned for its sample format.
    auto* out = reinterpret_cast<int16_t*>(stream);
    std::lock_guard lock(self->mix_mutex_);
    // The released module's fade first, then the loaded module from where the fade ended.
    size_t faded = 0;
    if (self->fading_ && !self->fading_->Finished()) {
        faded = self->fading_->Render(out, frames);
        if (self->fading_->Finished()) self->fade_done_.notify_all();
    }
    if (faded < frames) {
        if (self->mixer_) {
            size_t done = faded + self->mixer_->Render(out + 2 * faded, frames - faded);
            if (done < frames && self->mixer_->Finished() && self->queued_) {
                // The queued module starts at the frame after the end, in this same buffer.
                // A module still waiting to be freed is freed here after all: that takes two
                // ends of songs between two calls of the caller.
                self->spent_ = std::move(self->mixer_);
                self->mixer_ = std::move(self->queued_);
                self->mixer_->Start();
                done += self->mixer_->Render(out + 2 * done, frames - done);
            }
        } else {
            std::fill(out + 2 * faded, out + 2 * frames, int16_t{0});
        }
    }
    self->volume_.Apply(out, frames);
}

// May run on SDL's audio thread with the device locked, so it only records the loss and wakes
// the reopen thread: closing the device from here would wait for this very thread.
int MusicPlayer::WatchEvents(void* userdata, SDL_Event* event) {
    if (event->type != SDL_AUDIODEVICEREMOVED || event->adevice.iscapture != 0) return 1;
    auto* self = static_cast<MusicPlayer*>(userdata);
    const SDL_AudioDeviceID open_id = self->device_id_.load();
    if (open_id == 0 || event->adevice.which != open_id) return 1;
    self->output_running_.store(false);
    {
        std::lock_guard lock(self->reopen_mutex_);
        self->device_lost_ = true;
    }
    self->reopen_wake_.notify_all();
    return 1;
}

void MusicPlayer::ReopenLoop() {
    std::unique_lock lock(reopen_mutex_);
    for (;;) {
        reopen_wake_.wait(lock, [this] { return stopping_ || device_lost_; });
        if (stopping_) return;
        // Cleared before the attempt, so a removal of the new device is not lost.
        device_lost_ = false;
        lock.unlock();
        const bool reopened = ReopenDefaultDevice();
        lock.lock();
        if (!reopened) {
            device_lost_ = true;
            reopen_wake_.wait_for(lock, kReopenRetry, [this] { return stopping_; });
        }
    }
}

bool MusicPlayer::ReopenDefaultDevice() {
    std::lock_guard lock(device_mutex_);
    device_id_.store(0);
    device_.Close();
    if (!OpenDevice(nullptr)) return false;
    {
        // The old device stopped mid-music: come back with a fade-in instead of a click.
        std::lock_guard mix_lock(mix_mutex_);
        // A fade cut off by the removal has nothing to finish.
        if (fading_) fading_->RecoverFromDeviceLoss();
        if (mixer_) mixer_->RecoverFromDeviceLoss();
    }
    device_.Unpause();
    return true;
}

}  // namespace vantrel::audio
