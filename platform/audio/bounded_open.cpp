#include "platform/audio/bounded_open.h"

#include <SDL.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace vantrel::audio {

namespace {

// What the opening thread and the waiting caller share; it lives as long as either needs it.
struct PendingOpen {
    std::mutex mutex;
    std::condition_variable finished_signal;
    bool finished = false;
    bool given_up = false;
    std::unique_ptr<MusicPlayer> player;
};

std::mutex given_up_mutex;
std::shared_ptr<PendingOpen> given_up_open;  // the last open given up on, until it ends

bool GivenUpOpenRuns() {
    std::lock_guard lock(given_up_mutex);
    if (!given_up_open) return false;
    std::lock_guard pending_lock(given_up_open->mutex);
    if (!given_up_open->finished) return true;
    given_up_open.reset();
    return false;
}

void RunOpen(const std::shared_ptr<PendingOpen>& pending, int device, int rate) {
    std::unique_ptr<MusicPlayer> player;
    try {
        player = MusicPlayer::Open(device, rate);
    } catch (...) {
        // An open that throws is a failed open: the player stays null.
    }
    std::unique_lock lock(pending->mutex);
    pending->finished = true;
    if (pending->given_up) {
        lock.unlock();
        return;  // nobody takes the player: it is released here, on this thread
    }
    pending->player = std::move(player);
    pending->finished_signal.notify_all();
}

struct OpenRequest {
    std::shared_ptr<PendingOpen> pending;
    int device;
    int rate;
};

int RunOpenThread(void* data) {
    const std::unique_ptr<OpenRequest> request(static_cast<OpenRequest*>(data));
    RunOpen(request->pending, request->device, request->rate);
    return 0;
}

}  // namespace

std::unique_ptr<MusicPlayer> OpenPlayerWithin(int device, int rate,
                                              std::chrono::milliseconds limit) {
    if (GivenUpOpenRuns()) return nullptr;
    auto pending = std::make_shared<PendingOpen>();
    // An SDL thread rather than a plain one: SDL keeps data per thread (its error text) and
    // frees it only when a thread of its own ends.
    auto request = std::make_unique<OpenRequest>(OpenRequest{pending, device, rate});
    SDL_Thread* thread = SDL_CreateThread(RunOpenThread, "vantrel-open", request.get());
    if (thread == nullptr) return nullptr;
    request.release();  // the thread owns it now
    SDL_DetachThread(thread);
    std::unique_lock lock(pending->mutex);
    if (pending->finished_signal.wait_for(lock, limit, [&] { return pending->finished; })) {
        return std::move(pending->player);
    }
    pending->given_up = true;
    lock.unlock();
    std::lock_guard given_up_lock(given_up_mutex);
    given_up_open = pending;
    return nullptr;
}

}  // namespace vantrel::audio
