// The C functions of libvantrel.so over the one MusicPlayer that lives between Init and Free.
// No exception crosses the C boundary: every failure becomes a 0 result.
#include "platform/audio/vantrel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "platform/audio/bounded_open.h"
#include "platform/audio/music_player.h"

namespace {

using vantrel::audio::MusicPlayer;

// How long Init waits for the sound system. A working one starts and opens a device in well
// under a second, a server that has to be started first in about one.
constexpr auto kOpenLimit = std::chrono::seconds(3);

// The calls are meant to come from one thread; the lock makes a stray second caller wait
// instead of racing.
std::mutex api_mutex;
std::unique_ptr<MusicPlayer> player;

// Rounded to the nearest millisecond; a song lasts far less than the 24 days that fit.
int32_t ToMilliseconds(double seconds) {
    return static_cast<int32_t>(std::lround(std::clamp(seconds, 0.0, 2.0e9 / 1000.0) * 1000.0));
}

}  // namespace

extern "C" {

int32_t VANTREL_GetVersion(void) {
    return VANTREL_VERSION;
}

int32_t VANTREL_Init(int32_t device, int32_t rate, int32_t /*flags: reserved*/) {
    try {
        std::lock_guard lock(api_mutex);
        if (!player) player = vantrel::audio::OpenPlayerWithin(device, rate, kOpenLimit);
        return player ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t VANTREL_MusicLoad(int32_t in_memory, const void* address, uint32_t length, uint32_t offset,
                          uint32_t flags) {
    try {
        std::lock_guard lock(api_mutex);
        if (!player) return 0;
        // Only loads from memory are offered: other bytes become an empty, unplayable span
        // that still releases the previous module, as every load does.
        std::span<const std::byte> bytes;
        if (in_memory != 0 && address != nullptr)
            bytes = {static_cast<const std::byte*>(address) + offset, length};
        return player->Load(bytes, flags) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t VANTREL_MusicPlay(void) {
    std::lock_guard lock(api_mutex);
    return player && player->Play() ? 1 : 0;
}

int32_t VANTREL_MusicPause(void) {
    std::lock_guard lock(api_mutex);
    return player && player->Pause() ? 1 : 0;
}

int32_t VANTREL_MusicResume(void) {
    std::lock_guard lock(api_mutex);
    return player && player->Unpause() ? 1 : 0;
}

int32_t VANTREL_SetVolume(int32_t volume) {
    std::lock_guard lock(api_mutex);
    if (!player) return 0;
    player->SetVolume(volume);
    return 1;
}

int32_t VANTREL_MusicGetPosition(int32_t* milliseconds) {
    std::lock_guard lock(api_mutex);
    if (!player || milliseconds == nullptr) return 0;
    const std::optional<double> seconds = player->PositionSeconds();
    if (!seconds) return 0;
    *milliseconds = ToMilliseconds(*seconds);
    return 1;
}

int32_t VANTREL_MusicGetLength(int32_t* milliseconds) {
    std::lock_guard lock(api_mutex);
    if (!player || milliseconds == nullptr) return 0;
    const std::optional<double> seconds = player->DurationSeconds();
    if (!seconds) return 0;
    *milliseconds = ToMilliseconds(*seconds);
    return 1;
}

int32_t VANTREL_MusicSetPosition(int32_t milliseconds) {
    std::lock_guard lock(api_mutex);
    if (!player) return 0;
    // Measured in the length's own rounded milliseconds, so that the length itself is outside.
    const std::optional<double> length = player->DurationSeconds();
    if (!length || milliseconds < 0 || milliseconds >= ToMilliseconds(*length)) return 0;
    return player->SetPositionSeconds(milliseconds / 1000.0) ? 1 : 0;
}

int32_t VANTREL_MusicQueue(int32_t in_memory, const void* address, uint32_t length, uint32_t offset,
                           uint32_t flags) {
    try {
        std::lock_guard lock(api_mutex);
        if (!player || in_memory == 0 || address == nullptr) return 0;
        const std::span<const std::byte> bytes{static_cast<const std::byte*>(address) + offset,
                                               length};
        return player->Queue(bytes, flags) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t VANTREL_MusicQueued(void) {
    std::lock_guard lock(api_mutex);
    return player && player->HasQueued() ? 1 : 0;
}

int32_t VANTREL_MusicUnqueue(void) {
    std::lock_guard lock(api_mutex);
    return player && player->Unqueue() ? 1 : 0;
}

int32_t VANTREL_MusicSetLoop(int32_t loop) {
    std::lock_guard lock(api_mutex);
    return player && player->SetLoop(loop != 0) ? 1 : 0;
}

int32_t VANTREL_MusicPlaying(void) {
    std::lock_guard lock(api_mutex);
    return player && player->Playing() ? 1 : 0;
}

void VANTREL_MusicFree(void) {
    std::lock_guard lock(api_mutex);
    if (player) player->Unload();
}

void VANTREL_Free(void) {
    std::lock_guard lock(api_mutex);
    player.reset();
}

}  // extern "C"
