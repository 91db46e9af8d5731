// The SDL backend's wake from another thread, on SDL's dummy video driver: a wake that SDL's
// full event queue refuses must still end the loop's next wait, or the work it announced (a
// bus call) waits for some unrelated event.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "platform/window/sdl_window_backend.h"
#include "tests/support/system.h"

namespace vantrel::window {
namespace {

TEST(SdlWake, AWakeTheQueueRefusedIsDeliveredByTheNextWait) {
    test::SetEnvironment("SDL_VIDEODRIVER", "dummy");
    SdlVideo video;
    ASSERT_TRUE(video.Ok()) << SDL_GetError();
    SdlWindowBackend backend;
    ASSERT_TRUE(backend.CreateMainWindow("wake", 40, 30)) << backend.LastError();
    Event event;
    while (backend.PollEvent(event)) {
    }

    SDL_Event filler{};
    filler.type = SDL_KEYUP;  // an event the backend passes over
    while (SDL_PushEvent(&filler) == 1) {
    }
    backend.Wake();  // refused: the queue is full
    SDL_FlushEvent(SDL_KEYUP);

    // A wait that does not know of the lost wake blocks: a quit after five seconds ends it.
    std::promise<void> waited;
    std::thread quit([done = waited.get_future()] {
        if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return;
        SDL_Event quit_event{};
        quit_event.type = SDL_QUIT;
        SDL_PushEvent(&quit_event);
    });
    backend.WaitEvent(event);
    waited.set_value();
    quit.join();
    EXPECT_EQ(event.type, Event::Type::Wake);
}

}  // namespace
}  // namespace vantrel::window
