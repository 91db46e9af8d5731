// What VANTREL_Free leaves behind, against the sound server the environment names. SDL's audio
// must be shut down once a Free returns whose close ended, since nothing else in this process
// uses it. Exit 1, saying why, when it is not.
//   vantrel-device-close healthy ROUNDS: rounds of Init, Load, Play, 100 to 400 ms of music and
//     Free on a server that runs throughout.
//   vantrel-device-close stuck SERVER_PID: the server is held by SIGSTOP while a track plays,
//     then Free and Init (which must give up at once while the abandoned close hangs), then
//     the server goes on, and Init, play and Free must work again and leave nothing behind.
#include <SDL.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "music/load_flags.h"
#include "platform/audio/vantrel.h"
#include "tests/audio/song_fixtures.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool Play(const std::vector<uint8_t>& song) {
    return VANTREL_MusicLoad(-1, song.data(), static_cast<uint32_t>(song.size()), 0,
                             vantrel::music::kLoadFlags) != 0 &&
           VANTREL_MusicPlay() != 0;
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    return 1;
}

int Healthy(const std::vector<uint8_t>& song, int rounds) {
    for (int round = 1; round <= rounds; ++round) {
        const std::string name = "round " + std::to_string(round) + ": ";
        if (VANTREL_Init(-1, 44100, 0) == 0) return Fail(name + "no device");
        if (!Play(song)) return Fail(name + "the song does not play");
        // 100 to 400 ms: the stream is still young when it is closed.
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + 300 * (round - 1) / rounds));
        const auto asked = Clock::now();
        VANTREL_Free();
        std::printf("%sFree took %.2f s\n", name.c_str(), SecondsSince(asked));
        if (SDL_WasInit(SDL_INIT_AUDIO) != 0) return Fail(name + "SDL's audio still runs");
    }
    return 0;
}

int Stuck(const std::vector<uint8_t>& song, pid_t server) {
    if (VANTREL_Init(-1, 44100, 0) == 0) return Fail("no device");
    if (!Play(song)) return Fail("the song does not play");
    std::this_thread::sleep_for(1s);
    kill(server, SIGSTOP);
    std::this_thread::sleep_for(300ms);
    auto asked = Clock::now();
    VANTREL_Free();
    std::printf("Free of a stuck device took %.2f s\n", SecondsSince(asked));
    asked = Clock::now();
    const int32_t beside = VANTREL_Init(-1, 44100, 0);
    const double took = SecondsSince(asked);
    std::printf("Init beside the stuck close took %.2f s\n", took);
    kill(server, SIGCONT);
    if (beside != 0) return Fail("Init opened a device beside the stuck close");
    if (took > 1.0) return Fail("Init waited for the stuck server");

    // Once the server goes on, the abandoned close ends by itself.
    int32_t opened = 0;
    const auto deadline = Clock::now() + 15s;
    while (opened == 0 && Clock::now() < deadline) {
        opened = VANTREL_Init(-1, 44100, 0);
        if (opened == 0) std::this_thread::sleep_for(100ms);
    }
    if (opened == 0) return Fail("no device after the server went on");
    if (!Play(song)) return Fail("the song does not play after the server went on");
    std::this_thread::sleep_for(3s);  // an older stream: its close is quick
    VANTREL_Free();
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) return Fail("SDL's audio still runs after the last Free");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    const std::vector<uint8_t> song = vantrel::test::FixtureModule("chords");
    if (mode == "healthy") return Healthy(song, std::atoi(argv[2]));
    if (mode == "stuck") return Stuck(song, static_cast<pid_t>(std::atoi(argv[2])));
    return Fail("usage: vantrel-device-close healthy ROUNDS | stuck SERVER_PID");
}
