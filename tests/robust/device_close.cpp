// Rounds of Init, Load, Play, a short time of music and Free through the audio library, each
// checked for what Free leaves behind: SDL's audio must be shut down once Free returns, since
// nothing else in this process uses it. Usage: vantrel-device-close ROUNDS. Exit 1 when a round
// left it running, or could not play.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "music/load_flags.h"
#include "platform/audio/vantrel.h"
#include "tests/audio/song_fixtures.h"

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 8;
    const std::vector<uint8_t> song = vantrel::test::FixtureModule("chords");
    for (int round = 0; round < rounds; ++round) {
        if (VANTREL_Init(-1, 44100, 0) == 0) {
            std::fprintf(stderr, "round %d: no device\n", round + 1);
            return 1;
        }
        if (VANTREL_MusicLoad(-1, song.data(), static_cast<uint32_t>(song.size()), 0,
                              vantrel::music::kLoadFlags) == 0 ||
            VANTREL_MusicPlay() == 0) {
            std::fprintf(stderr, "round %d: the song does not play\n", round + 1);
            return 1;
        }
        // 100 to 400 ms: the stream is still young when it is closed.
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + 300 * round / (rounds - 1)));
        const auto asked = std::chrono::steady_clock::now();
        VANTREL_Free();
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
        std::printf("round %d: Free took %.2f s\n", round + 1, took);
        if (SDL_WasInit(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "round %d: SDL's audio still runs after Free\n", round + 1);
            return 1;
        }
    }
    return 0;
}
