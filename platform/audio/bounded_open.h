// Opening the music player with a limit on the wait. A sound server that has stopped (a hung
// daemon, one held by SIGSTOP) accepts the connection and never answers, and SDL waits for it
// without end; so the open runs on a thread of its own, and the caller stops waiting at the
// limit. An open given up on goes on by itself and releases whatever it gets in the end. Called
// from one thread at a time.
#pragma once

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/audio/music_player.h"

namespace vantrel::audio {

// The opened player (as MusicPlayer::Open), or null when it cannot be opened within `limit`.
// Null at once while an open given up on earlier has not ended: SDL's audio is still busy with
// it.
std::unique_ptr<MusicPlayer> OpenPlayerWithin(int device, int rate,
                                              std::chrono::milliseconds limit);

// The waiting behind OpenPlayerWithin, for any kind of object whose open may hang. One opener
// remembers the last open it gave up on; Open refuses to start another until that one has ended,
// its object released included.
template <typename T>
class BoundedOpener {
  public:
    using OpenFunction = std::function<std::unique_ptr<T>()>;

    // What `open` returns when it returns within `limit`, else null (the open goes on by itself
    // and releases what it gets).
    std::unique_ptr<T> Open(OpenFunction open, std::chrono::milliseconds limit) {
        if (GivenUpOpenRuns()) return nullptr;
        auto pending = std::make_shared<Pending>();
        // An SDL thread rather than a plain one: SDL keeps data per thread (its error text) and
        // frees it only when a thread of its own ends.
        auto request = std::make_unique<Request>(Request{pending, std::move(open)});
        SDL_Thread* thread = SDL_CreateThread(&RunThread, "vantrel-open", request.get());
        if (thread == nullptr) return nullptr;
        request.release();  // the thread owns it now
        SDL_DetachThread(thread);
        std::unique_lock lock(pending->mutex);
        if (pending->finished_signal.wait_for(lock, limit, [&] { return pending->finished; })) {
            return std::move(pending->opened);
        }
        pending->given_up = true;
        lock.unlock();
        std::lock_guard given_up_lock(given_up_mutex_);
        given_up_open_ = pending;
        return nullptr;
    }

  private:
    // What the opening thread and the waiting caller share; it lives as long as either needs it.
    struct Pending {
        std::mutex mutex;
        std::condition_variable finished_signal;
        bool finished = false;
        bool given_up = false;
        std::unique_ptr<T> opened;
    };
    struct Request {
        std::shared_ptr<Pending> pending;
        OpenFunction open;
    };

    bool GivenUpOpenRuns() {
        std::shared_ptr<Pending> ended;  // may be the last reference: dropped after every lock
        std::lock_guard lock(given_up_mutex_);
        if (!given_up_open_) return false;
        {
            std::lock_guard pending_lock(given_up_open_->mutex);
            if (!given_up_open_->finished) return true;
        }
        ended = std::move(given_up_open_);
        return false;
    }

    static void Run(const std::shared_ptr<Pending>& pending, const OpenFunction& open) {
        std::unique_ptr<T> opened;
        try {
            opened = open();
        } catch (...) {
            // An open that throws is a failed open: the object stays null.
        }
        std::unique_lock lock(pending->mutex);
        if (pending->given_up) {
            // Nobody takes the object: it is released here, and only then does the open count
            // as ended, so a retried open never runs beside the release (for the player: SDL's
            // audio shutting down).
            lock.unlock();
            opened.reset();
            lock.lock();
        } else {
            pending->opened = std::move(opened);
        }
        pending->finished = true;
        pending->finished_signal.notify_all();
    }

    static int RunThread(void* data) {
        const std::unique_ptr<Request> request(static_cast<Request*>(data));
        Run(request->pending, request->open);
        return 0;
    }

    std::mutex given_up_mutex_;
    std::shared_ptr<Pending> given_up_open_;  // the last open given up on, until it ends
};

}  // namespace vantrel::audio
