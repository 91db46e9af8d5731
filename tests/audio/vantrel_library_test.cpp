// libvantrel.so through its C functions, playing into SDL's disk driver: each test writes the
// device's output to a raw file (44100 Hz, 16-bit stereo) in its own temporary folder and
// compares it with libopenmpt's render of the same module.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <libopenmpt/libopenmpt.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "music/load_flags.h"
#include "platform/audio/module_mixer.h"
#include "platform/audio/music_player.h"
#include "platform/audio/vantrel.h"
#include "tests/audio/audio_compare.h"
#include "tests/audio/guarded_bytes.h"
#include "tests/audio/song_fixtures.h"
#include "tests/support/system.h"

extern "C" int32_t vantrel_version_seen_from_c(void);

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kRate = 44100;
using music::kLoadFlags;  // what the program passes: ramp, loop, from start
constexpr size_t kRampFrames = audio::ModuleMixer::kRampMilliseconds * kRate / 1000;
constexpr size_t kDeviceFrames = audio::MusicPlayer::kDeviceFrames;
// Between Play and the first frame of music: a buffer may be in flight, written before the
// call, plus SDL's own buffering.
constexpr size_t kStartSlack = 2 * kDeviceFrames;

size_t FramesIn(const fs::path& file) {
    std::error_code error;
    const auto bytes = fs::file_size(file, error);
    return error ? 0 : static_cast<size_t>(bytes) / 4;
}

Frames ReadFrames(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    Frames out(FramesIn(file) * 2);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size() * 2));
    return out;
}

// The disk driver writes in real time; waits until `file` holds `frames` frames.
bool WaitForFrames(const fs::path& file, size_t frames) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (FramesIn(file) < frames) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

bool AllSilent(std::span<const int16_t> s) {
    return std::all_of(s.begin(), s.end(), [](int16_t v) { return v == 0; });
}

int32_t Load(const std::vector<uint8_t>& module, uint32_t flags = kLoadFlags) {
    return VANTREL_MusicLoad(-1, module.data(), static_cast<uint32_t>(module.size()), 0, flags);
}

// Where the music that `ref` begins with starts in `out`, looked for from frame `played_from`
// (the output's length when Play was called). The fade-in is skipped, after it the samples
// must be libopenmpt's.
std::optional<size_t> FindStart(const Frames& out, const Frames& ref, size_t played_from,
                                size_t compare_frames) {
    const auto at = FindFrames(out, FrameSpan(ref, kRampFrames, compare_frames),
                               played_from + kRampFrames, played_from + kRampFrames + kStartSlack);
    if (!at) return std::nullopt;
    return *at - kRampFrames;
}

class LibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = test::MakeScratchFolder("vantrel-audio-");
        test::SetEnvironment("SDL_AUDIODRIVER", "disk");
        output_ = UseOutputFile("out.raw");
    }
    void TearDown() override {
        VANTREL_Free();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // What a device wrote while one module played, and the output's length when Play came.
    struct Played {
        Frames out;
        size_t played_from = 0;
    };
    // Opens the device, loads `song` with `flags` and plays it; closes the library once
    // `frames` frames (and the start's slack) have been written after Play.
    Played PlayOnce(const std::vector<uint8_t>& song, uint32_t flags, size_t frames) {
        Played played;
        EXPECT_NE(VANTREL_Init(-1, kRate, 0), 0);
        EXPECT_NE(Load(song, flags), 0);
        played.played_from = FramesIn(output_);
        EXPECT_NE(VANTREL_MusicPlay(), 0);
        EXPECT_TRUE(WaitForFrames(output_, played.played_from + kStartSlack + frames));
        VANTREL_Free();
        played.out = ReadFrames(output_);
        return played;
    }
    // Devices opened from now on write into this file of the test's folder.
    fs::path UseOutputFile(const std::string& name) {
        const fs::path file = dir_ / name;
        test::SetEnvironment("SDL_DISKAUDIOFILE", file.string().c_str());
        return file;
    }

    fs::path dir_;
    fs::path output_;
};

TEST_F(LibraryTest, ReportsItsVersionWithoutInitAndToCCallers) {
    EXPECT_EQ(VANTREL_GetVersion(), 196609);
    EXPECT_EQ(kLoadFlags, 261u) << "the program's load flags are bits 0, 2 and 8";
    EXPECT_EQ(vantrel_version_seen_from_c(), 0x30001);
}

TEST_F(LibraryTest, PlaysWhatLibopenmptRendersAfterTheFadeIn) {
    const std::vector<uint8_t> song = FixtureModule("chords");
    constexpr size_t kCompare = kRate;  // one second
    const auto [out, played_from] = PlayOnce(song, kLoadFlags, kRampFrames + kCompare);
    const Frames ref = RenderReference(song, true, kRampFrames + kCompare);
    const auto start = FindStart(out, ref, played_from, kCompare);
    ASSERT_TRUE(start) << "one second of libopenmpt's render not found in the output";
    EXPECT_TRUE(AllSilent(FrameSpan(out, 0, *start))) << "sound before Play";
    // The fade-in rises from silence and never exceeds the music itself.
    EXPECT_TRUE(AllSilent(FrameSpan(out, *start, 1)));
    for (size_t k = 0; k < 2 * kRampFrames; ++k)
        ASSERT_LE(std::abs(out[2 * *start + k]), std::abs(ref[k])) << "sample " << k;
    EXPECT_LT(Loudness(FrameSpan(out, *start, kRampFrames)),
              Loudness(FrameSpan(ref, 0, kRampFrames)) * 3 / 4);
}

// Pause silences the device with a fade and Resume plays the song on from the first frame not
// heard, with a fade-in: no click either way, nothing skipped and nothing played twice.
TEST_F(LibraryTest, PauseSilencesAndResumePlaysOnWhereTheSongWasHeld) {
    const std::vector<uint8_t> song = FixtureModule("chords");
    const Frames ref = RenderReference(song, true, 4 * kRate);
    constexpr size_t kCompare = kRate / 5;
    ASSERT_NE(VANTREL_Init(-1, kRate, 0), 0);
    EXPECT_EQ(VANTREL_MusicPause(), 0) << "nothing loaded";
    EXPECT_EQ(VANTREL_MusicResume(), 0) << "nothing loaded";
    ASSERT_NE(Load(song), 0);
    EXPECT_EQ(VANTREL_MusicPause(), 0) << "loaded but not started";
    const size_t played_from = FramesIn(output_);
    ASSERT_NE(VANTREL_MusicPlay(), 0);
    EXPECT_EQ(VANTREL_MusicResume(), 0) << "playing, not paused";
    ASSERT_TRUE(WaitForFrames(output_, played_from + kStartSlack + kRate / 4));
    ASSERT_NE(VANTREL_MusicPause(), 0);
    EXPECT_NE(VANTREL_MusicPause(), 0) << "a second pause keeps it paused";
    const size_t paused_at = FramesIn(output_);
    ASSERT_TRUE(WaitForFrames(output_, paused_at + kRate / 2));
    const size_t resumed_from = FramesIn(output_);
    ASSERT_NE(VANTREL_MusicResume(), 0);
    ASSERT_TRUE(WaitForFrames(output_, resumed_from + kStartSlack + kRampFrames + kCompare + 64));
    VANTREL_Free();

    const Frames out = ReadFrames(output_);
    const auto start = FindStart(out, ref, played_from, kCompare);
    ASSERT_TRUE(start);
    // Buffers written before the call may still reach the file after it.
    const size_t silent_from = paused_at + kStartSlack + kRampFrames;
    ASSERT_LT(silent_from, resumed_from);
    EXPECT_TRUE(AllSilent(FrameSpan(out, silent_from, resumed_from - silent_from)))
        << "sound while paused";
    size_t heard_until = silent_from;  // one past the last sounding frame before the pause
    while (heard_until > *start && AllSilent(FrameSpan(out, heard_until - 1, 1))) --heard_until;
    const size_t heard = heard_until - *start;

    const size_t sounding = resumed_from + FirstSoundingFrame(FrameSpan(
                                               out, resumed_from, FrameCount(out) - resumed_from));
    ASSERT_LT(sounding, FrameCount(out)) << "silence after Resume";
    const auto position =
        FindFrames(ref, FrameSpan(out, sounding + kRampFrames, kCompare), 0, FrameCount(ref));
    ASSERT_TRUE(position) << "output after Resume is not the module's music";
    // A fade's silent end frames make both ends a frame or two uncertain.
    EXPECT_NEAR(static_cast<double>(*position), static_cast<double>(heard + kRampFrames), 4.0)
        << "the song did not go on where it was held";
    EXPECT_LE(MaxStep(out), MaxStep(ref) + 32768 / static_cast<int>(kRampFrames) + 1)
        << "pause or resume clicked";
}

// Load flags and whether the behaviour under test (looping, ramping) must follow from them.
struct FlagCase {
    const char* name;
    uint32_t flags;
    bool takes_effect;
};
void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << c.name;
}

class LibraryFlagTest : public LibraryTest, public ::testing::WithParamInterface<FlagCase> {};
class LibraryLoopTest : public LibraryFlagTest {};
class LibrarySwitchTest : public LibraryFlagTest {};

// The song lasts 0.24 s; the output is watched for 0.9 s.
TEST_P(LibraryLoopTest, ShortSongLoopsOnlyWithTheLoopFlag) {
    const std::vector<uint8_t> song = FixtureModule("blip");
    constexpr size_t kWatched = kRate * 9 / 10;
    const auto [out, played_from] = PlayOnce(song, GetParam().flags, kWatched);
    const Frames ref = RenderReference(song, GetParam().takes_effect, kWatched);
    const auto start = FindStart(out, ref, played_from, kWatched - kRampFrames);
    ASSERT_TRUE(start) << "output differs from libopenmpt's render over 0.9 s";
    const Frames tail(out.begin() + 2 * (*start + kRate * 6 / 10),
                      out.begin() + 2 * (*start + kWatched));
    EXPECT_EQ(AllSilent(tail), !GetParam().takes_effect);
}

INSTANTIATE_TEST_SUITE_P(Flags, LibraryLoopTest,
                         ::testing::Values(FlagCase{"loop", kLoadFlags, true},
                                           FlagCase{"once", VANTREL_MUSIC_RAMP, false},
                                           FlagCase{"once_from_start",
                                                    VANTREL_MUSIC_RAMP | VANTREL_MUSIC_FROM_START,
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A module that does not loop falls silent at its end; Play must then start it again from its
// beginning, as the first Play did, and not merely report success.
TEST_F(LibraryTest, PlayAfterTheEndStartsTheModuleAgain) {
    const std::vector<uint8_t> song = FixtureModule("blip");  // 0.24 s, then silence
    constexpr size_t kHeard = kRate / 5;
    ASSERT_NE(VANTREL_Init(-1, kRate, 0), 0);
    ASSERT_NE(Load(song, VANTREL_MUSIC_RAMP), 0);
    const size_t played_from = FramesIn(output_);
    ASSERT_NE(VANTREL_MusicPlay(), 0);
    ASSERT_TRUE(WaitForFrames(output_, played_from + kStartSlack + kRate / 2));
    const size_t replayed_from = FramesIn(output_);
    ASSERT_NE(VANTREL_MusicPlay(), 0);
    ASSERT_TRUE(WaitForFrames(output_, replayed_from + kStartSlack + kRampFrames + kHeard));
    VANTREL_Free();

    const Frames out = ReadFrames(output_);
    const Frames ref = RenderReference(song, false, kRampFrames + kHeard);
    const auto first = FindStart(out, ref, played_from, kHeard);
    ASSERT_TRUE(first) << "the first Play did not sound";
    const size_t ended = *first + kRate * 35 / 100;
    ASSERT_LT(ended, replayed_from);
    EXPECT_TRUE(AllSilent(FrameSpan(out, ended, replayed_from - ended)))
        << "the song had not ended before the second Play";
    EXPECT_TRUE(FindStart(out, ref, replayed_from, kHeard))
        << "the second Play did not start the module from its beginning";
}

// `frames` frames of `song`, looping, rendered by libopenmpt after its own move to `seconds`.
Frames RenderFrom(const std::vector<uint8_t>& song, double seconds, size_t frames) {
    std::ostringstream log;
    openmpt::module module(song.data(), song.size(), log);
    module.set_repeat_count(-1);
    module.ctl_set_integer("dither", 0);
    module.set_position_seconds(seconds);
    Frames out(2 * frames, 0);
    for (size_t done = 0; done < frames;) {
        const size_t got =
            module.read_interleaved_stereo(kRate, frames - done, out.data() + 2 * done);
        if (got == 0) break;
        done += got;
    }
    return out;
}

double PassSeconds(const std::vector<uint8_t>& song) {
    std::ostringstream log;
    return openmpt::module(song.data(), song.size(), log).get_duration_seconds();
}

// A move lands at the start of the row that holds its time: a row of these songs is far shorter.
constexpr int32_t kRowSlack = 150;

int32_t Position() {
    int32_t milliseconds = -1;
    return VANTREL_MusicGetPosition(&milliseconds) != 0 ? milliseconds : -1;
}

// Length, position and a move while the song sounds: the music goes on at the new place as
// libopenmpt plays it from there, after a fade out and in instead of a jump in the wave.
TEST_F(LibraryTest, SetPositionMovesTheSongWithoutAClickAndPositionFollowsIt) {
    const std::vector<uint8_t> song = FixtureModule("chords");
    const int32_t pass = static_cast<int32_t>(std::lround(PassSeconds(song) * 1000));
    constexpr int32_t kTarget = 1000;  // inside the third chord
    constexpr size_t kCompare = kRate / 5;
    int32_t length = -1;
    EXPECT_EQ(VANTREL_MusicGetLength(&length), 0) << "no Init";
    ASSERT_NE(VANTREL_Init(-1, kRate, 0), 0);
    EXPECT_EQ(VANTREL_MusicGetLength(&length), 0) << "nothing loaded";
    EXPECT_EQ(Position(), -1) << "nothing loaded";
    EXPECT_EQ(VANTREL_MusicSetPosition(0), 0) << "nothing loaded";
    ASSERT_NE(Load(song), 0);
    EXPECT_EQ(VANTREL_MusicGetLength(nullptr), 0);
    EXPECT_EQ(VANTREL_MusicGetPosition(nullptr), 0);
    ASSERT_NE(VANTREL_MusicGetLength(&length), 0);
    EXPECT_EQ(length, pass);
    EXPECT_GT(length, kTarget + 500);
    EXPECT_EQ(Position(), 0) << "loaded, not started";
    EXPECT_EQ(VANTREL_MusicSetPosition(length), 0) << "past the end of one pass";
    EXPECT_EQ(VANTREL_MusicSetPosition(-1), 0);
    EXPECT_EQ(Position(), 0) << "a refused move moved";

    const size_t played_from = FramesIn(output_);
    ASSERT_NE(VANTREL_MusicPlay(), 0);
    ASSERT_TRUE(WaitForFrames(output_, played_from + kStartSlack + kRate / 4));
    EXPECT_GT(Position(), 200);
    EXPECT_LT(Position(), kTarget - 200);
    const size_t moved_at = FramesIn(output_);
    ASSERT_NE(VANTREL_MusicSetPosition(kTarget), 0);
    // libopenmpt moves to the row that holds the time.
    EXPECT_NEAR(Position(), kTarget, kRowSlack) << "the position is not the move's";
    ASSERT_TRUE(WaitForFrames(output_, moved_at + 2 * kStartSlack + kCompare));
    EXPECT_GT(Position(), kTarget);
    VANTREL_Free();

    const Frames out = ReadFrames(output_);
    const Frames ref = RenderReference(song, true, kRate);
    const Frames moved = RenderFrom(song, kTarget / 1000.0, kRampFrames + kCompare);
    ASSERT_TRUE(FindStart(out, ref, played_from, kRate / 10)) << "the start did not sound";
    const auto at = FindFrames(out, FrameSpan(moved, kRampFrames, kCompare), moved_at,
                               moved_at + kStartSlack + 4 * kRampFrames);
    EXPECT_TRUE(at) << "the music after the move is not the song from the new place";
    EXPECT_LE(MaxStep(out), MaxStep(ref) + 32768 / static_cast<int>(kRampFrames) + 1)
        << "the move clicked";
}

// Paused or not yet started, a move waits at the new place; after a stop or the end of a song
// that does not loop there is nothing to move.
TEST_F(LibraryTest, SetPositionWhilePausedStaysAndAfterTheEndIsRefused) {
    ASSERT_NE(VANTREL_Init(-1, kRate, 0), 0);
    ASSERT_NE(Load(FixtureModule("chords")), 0);
    ASSERT_NE(VANTREL_MusicSetPosition(500), 0);
    EXPECT_NEAR(Position(), 500, kRowSlack);
    ASSERT_NE(VANTREL_MusicPlay(), 0);
    std::this_thread::sleep_for(300ms);
    ASSERT_NE(VANTREL_MusicPause(), 0);
    ASSERT_NE(VANTREL_MusicSetPosition(1500), 0);
    std::this_thread::sleep_for(300ms);
    const int32_t held = Position();
    EXPECT_NEAR(held, 1500, kRowSlack);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Position(), held) << "a paused song moved on";
    EXPECT_NE(VANTREL_MusicResume(), 0);

    const size_t played_from = FramesIn(output_);
    ASSERT_NE(Load(FixtureModule("blip"), VANTREL_MUSIC_RAMP), 0);  // 0.24 s, once
    ASSERT_NE(VANTREL_MusicPlay(), 0);
    ASSERT_TRUE(WaitForFrames(output_, played_from + kStartSlack + kRate / 2));
    EXPECT_EQ(VANTREL_MusicSetPosition(100), 0) << "the song has ended";
    VANTREL_MusicFree();
    EXPECT_EQ(VANTREL_MusicSetPosition(100), 0) << "released";
}

int32_t Queue(const std::vector<uint8_t>& module, uint32_t flags = kLoadFlags) {
    return VANTREL_MusicQueue(-1, module.data(), static_cast<uint32_t>(module.size()), 0, flags);
}

// A queued module follows the loaded one at the end of its song, which no longer loops: no gap
// to speak of and no click between them, and the queued one is then the loaded module.
TEST_F(LibraryTest, AQueuedModuleStartsWhereTheLoadedOneEnds) {
    const std::vector<uint8_t> blip = FixtureModule("blip");  // 0.24 s
    const std::vector<uint8_t> chords = FixtureModule("chords");
    constexpr size_t kCompare = kRate / 10;
    constexpr double kGapLimit = 0.05 * kRate;
    EXPECT_EQ(Queue(chords), 0) << "no Init";
    ASSERT_NE(VANTREL_Init(-1, kRate, 0), 0);
    EXPECT_EQ(Queue(chords), 0) << "nothing loaded";
    ASSERT_NE(Load(blip), 0);
    EXPECT_EQ(VANTREL_MusicPlaying(), 0) << "not started";
    EXPECT_EQ(Queue({1, 2, 3}), 0) << "not a module";
    EXPECT_EQ(VANTREL_MusicQueued(), 0);
    const size_t played_from = FramesIn(output_);
    ASSERT_NE(VANTREL_MusicPlay(), 0);
    ASSERT_NE(Queue(chords), 0);
    EXPECT_NE(VANTREL_MusicQueued(), 0);
    EXPECT_NE(VANTREL_MusicPlaying(), 0);
    ASSERT_TRUE(WaitForFrames(output_, played_from + 2 * kStartSlack + kRate));
    EXPECT_EQ(VANTREL_MusicQueued(), 0) << "the queued module has not started";
    EXPECT_NE(VANTREL_MusicPlaying(), 0) << "the queued module is not the loaded one";
    int32_t length = 0;
    ASSERT_NE(VANTREL_MusicGetLength(&length), 0);
    EXPECT_EQ(length, std::lround(PassSeconds(chords) * 1000));
    VANTREL_Free();

    const Frames out = ReadFrames(output_);
    const auto first =
        FindStart(out, RenderReference(blip, false, kRampFrames + kCompare), played_from, kCompare);
    ASSERT_TRUE(first) << "the loaded module did not sound";
    const Frames ref = RenderReference(chords, true, kRampFrames + kCompare);
    const size_t pass = static_cast<size_t>(PassSeconds(blip) * kRate);
    const auto next = FindFrames(out, FrameSpan(ref, kRampFrames, kCompare), *first + pass / 2,
                                 *first + 2 * pass + kRate / 4);
    ASSERT_TRUE(next) << "the queued module did not follow";
    EXPECT_NEAR(static_cast<double>(*next - kRampFrames), static_cast<double>(*first + pass),
                kGapLimit)
        << "the queued module did not start where the loaded one's song ended";
    EXPECT_LE(MaxStep(out), MaxStep(ref) + 32768 / static_cast<int>(kRampFrames) + 1)
        << "the change clicked";
}

// A module that does not loop stops playing at its end; a load drops what was queued.
TEST_F(LibraryTest, PlayingEndsWithTheSongAndALoadDropsTheQueue) {
    const std::vector<uint8_t> blip = FixtureModule("blip");
    ASSERT_NE(VANTREL_Init(-1, kRate, 0), 0);
    ASSERT_NE(Load(blip, VANTREL_MUSIC_RAMP), 0);
    const size_t played_from = FramesIn(output_);
    ASSERT_NE(VANTREL_MusicPlay(), 0);
    EXPECT_NE(VANTREL_MusicPlaying(), 0);
    ASSERT_TRUE(WaitForFrames(output_, played_from + 2 * kStartSlack + kRate / 2));
    EXPECT_EQ(VANTREL_MusicPlaying(), 0) << "the song has ended";
    EXPECT_NE(VANTREL_MusicPlay(), 0);
    EXPECT_NE(VANTREL_MusicPlaying(), 0) << "started again";
    ASSERT_NE(Queue(blip), 0);
    ASSERT_NE(Load(blip), 0);
    EXPECT_EQ(VANTREL_MusicQueued(), 0) << "the load kept the queue";
    ASSERT_NE(Queue(blip), 0);
    VANTREL_MusicFree();
    EXPECT_EQ(VANTREL_MusicQueued(), 0) << "the release kept the queue";
    EXPECT_EQ(VANTREL_MusicPlaying(), 0);
}

// What follows the end of a short looping song (blip, 0.24 s) once the calls after Play have
// changed its ending: it loops on, or it ends and the device falls silent.
struct EndingCase {
    const char* name;
    uint32_t flags;
    bool queue;    // chords queued right after Play
    int set_loop;  // -1: no VANTREL_MusicSetLoop call, else its argument (before any unqueue)
    bool unqueue;  // VANTREL_MusicUnqueue after that; it must report the dropped module
    bool loops;    // blip repeats over the 0.9 s watched; else it ends at 0.24 s in silence
};
void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << c.name;
}
class LibraryEndingTest : public LibraryTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(LibraryEndingTest, SetLoopAndUnqueueDecideWhatTheEndBrings) {
    const EndingCase& c = GetParam();
    const std::vector<uint8_t> blip = FixtureModule("blip");
    const std::vector<uint8_t> chords = FixtureModule("chords");
    constexpr size_t kWatched = kRate * 9 / 10;
    ASSERT_NE(VANTREL_Init(-1, kRate, 0), 0);
    ASSERT_NE(Load(blip, c.flags), 0);
    const size_t played_from = FramesIn(output_);
    ASSERT_NE(VANTREL_MusicPlay(), 0);
    if (c.queue) {
        ASSERT_NE(Queue(chords), 0);
    }
    if (c.set_loop >= 0) {
        EXPECT_NE(VANTREL_MusicSetLoop(c.set_loop), 0);
    }
    if (c.unqueue) {
        EXPECT_NE(VANTREL_MusicUnqueue(), 0);
        EXPECT_EQ(VANTREL_MusicQueued(), 0);
    }
    EXPECT_EQ(VANTREL_MusicUnqueue(), 0) << "nothing waits any more";
    ASSERT_TRUE(WaitForFrames(output_, played_from + kStartSlack + kWatched));
    EXPECT_EQ(VANTREL_MusicPlaying() != 0, c.loops);
    if (!c.loops) {
        EXPECT_EQ(VANTREL_MusicSetLoop(1), 0) << "the song has ended";
    }
    VANTREL_Free();

    const Frames out = ReadFrames(output_);
    // Looping, the whole watch is libopenmpt's looping render: the queued module never came.
    const size_t compared = c.loops ? kWatched - kRampFrames : kRate / 5;
    const auto start =
        FindStart(out, RenderReference(blip, c.loops, kWatched), played_from, compared);
    ASSERT_TRUE(start) << "blip did not play as expected";
    const Frames tail(out.begin() + 2 * (*start + kRate * 6 / 10),
                      out.begin() + 2 * (*start + kWatched));
    EXPECT_EQ(AllSilent(tail), !c.loops);
    EXPECT_LE(MaxStep(out), MaxStep(RenderReference(blip, true, kWatched)) +
                                32768 / static_cast<int>(kRampFrames) + 1)
        << "the end clicked";
}

INSTANTIATE_TEST_SUITE_P(
    Calls, LibraryEndingTest,
    ::testing::Values(EndingCase{"loop_off", kLoadFlags, false, 0, false, false},
                      EndingCase{"loop_on", VANTREL_MUSIC_RAMP, false, 1, false, true},
                      EndingCase{"unqueued_loops_again", kLoadFlags, true, -1, true, true},
                      EndingCase{"unqueued_after_loop_off", kLoadFlags, true, 0, true, false},
                      EndingCase{"unqueued_without_loop_flag", VANTREL_MUSIC_RAMP, true, -1, true,
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// Once the queued module has started, there is nothing to unqueue, and SetLoop applies to it.
TEST_F(LibraryTest, UnqueueAfterTheQueuedModuleStartedDropsNothing) {
    const std::vector<uint8_t> blip = FixtureModule("blip");
    EXPECT_EQ(VANTREL_MusicUnqueue(), 0) << "no Init";
    EXPECT_EQ(VANTREL_MusicSetLoop(0), 0) << "no Init";
    ASSERT_NE(VANTREL_Init(-1, kRate, 0), 0);
    EXPECT_EQ(VANTREL_MusicSetLoop(0), 0) << "nothing loaded";
    ASSERT_NE(Load(blip), 0);
    const size_t played_from = FramesIn(output_);
    ASSERT_NE(VANTREL_MusicPlay(), 0);
    ASSERT_NE(Queue(blip), 0);
    ASSERT_TRUE(WaitForFrames(output_, played_from + 2 * kStartSlack + kRate / 2));
    EXPECT_EQ(VANTREL_MusicQueued(), 0);
    EXPECT_EQ(VANTREL_MusicUnqueue(), 0);
    EXPECT_NE(VANTREL_MusicSetLoop(0), 0);
    const size_t set_at = FramesIn(output_);
    ASSERT_TRUE(WaitForFrames(output_, set_at + 2 * kStartSlack + kRate / 2));
    EXPECT_EQ(VANTREL_MusicPlaying(), 0) << "the second blip looped on";
}

// The samples at `volume` (0 to VANTREL_VOLUME_FULL), scaled as the library scales them.
Frames AtVolume(Frames frames, int32_t volume) {
    for (int16_t& sample : frames)
        sample = static_cast<int16_t>(int64_t{sample} * volume / VANTREL_VOLUME_FULL);
    return frames;
}

// A volume set while a module plays takes over within a buffer and the ramp, without a click,
// and holds for the module loaded next; without a device there is nothing to set.
TEST_F(LibraryTest, VolumeRampsToWhatWasSetAndHoldsForTheNextModule) {
    EXPECT_EQ(VANTREL_SetVolume(VANTREL_VOLUME_FULL / 2), 0) << "no Init yet";
    const std::vector<uint8_t> a = FixtureModule("chords");
    const std::vector<uint8_t> b = FixtureModule("chords-up");
    constexpr int32_t kQuarter = VANTREL_VOLUME_FULL / 4;
    constexpr size_t kCompare = kRate / 5;
    ASSERT_NE(VANTREL_Init(-1, kRate, 0), 0);
    ASSERT_NE(Load(a), 0);
    const size_t played_from = FramesIn(output_);
    ASSERT_NE(VANTREL_MusicPlay(), 0);
    ASSERT_TRUE(WaitForFrames(output_, played_from + kStartSlack + kRate / 4));
    const size_t set_at = FramesIn(output_);
    ASSERT_NE(VANTREL_SetVolume(kQuarter), 0);
    ASSERT_TRUE(WaitForFrames(output_, set_at + kStartSlack + kRampFrames + kCompare));
    ASSERT_NE(Load(b), 0);
    const size_t switched_at = FramesIn(output_);
    ASSERT_NE(VANTREL_MusicPlay(), 0);
    ASSERT_TRUE(WaitForFrames(output_, switched_at + 2 * kStartSlack + 2 * kRampFrames + kCompare));
    VANTREL_Free();

    const Frames out = ReadFrames(output_);
    const Frames ref_a = RenderReference(a, true, 2 * kRate);
    const auto start = FindStart(out, ref_a, played_from, kCompare);
    ASSERT_TRUE(start) << "the first module did not play at full volume";
    // From a buffer and a ramp after the call on, module a sounds at a quarter.
    const size_t quiet_from = set_at + kStartSlack + kRampFrames;
    EXPECT_TRUE(FindFrames(out, FrameSpan(AtVolume(ref_a, kQuarter), quiet_from - *start, kCompare),
                           quiet_from, quiet_from))
        << "module a is not at a quarter of its volume";
    // Module b starts from a fade-in at the same quarter.
    const Frames ref_b = RenderReference(b, true, kRampFrames + kCompare);
    EXPECT_TRUE(FindFrames(out, FrameSpan(AtVolume(ref_b, kQuarter), kRampFrames, kCompare),
                           switched_at, switched_at + 2 * kStartSlack + 2 * kRampFrames))
        << "module b does not play at the quarter set before it was loaded";
    EXPECT_LE(MaxStep(out), MaxStep(ref_a) + 32768 / static_cast<int>(kRampFrames) + 1)
        << "the volume change clicked";
}

// Switches between two modules a few times the way the program does (free, load, play), lets
// the last one play, then frees it. With the ramp no switch and no stop may click; without it
// they cut, which also shows that the click measure can see a cut.
TEST_P(LibrarySwitchTest, SwitchesModulesAndStops) {
    const std::vector<uint8_t> a = FixtureModule("chords");
    const std::vector<uint8_t> b = FixtureModule("chords-up");
    const uint32_t flags = GetParam().flags;
    constexpr size_t kCompare = kRate / 2;
    ASSERT_NE(VANTREL_Init(-1, kRate, 0), 0);
    for (const std::vector<uint8_t>* module : {&a, &b, &a}) {
        VANTREL_MusicFree();
        ASSERT_NE(Load(*module, flags), 0);
        VANTREL_MusicPlay();
        std::this_thread::sleep_for(120ms);
    }
    VANTREL_MusicFree();
    ASSERT_NE(Load(b, flags), 0);
    const size_t played_from = FramesIn(output_);
    VANTREL_MusicPlay();
    ASSERT_TRUE(WaitForFrames(output_, played_from + kStartSlack + kRampFrames + kCompare));
    VANTREL_MusicFree();
    const size_t freed_at = FramesIn(output_);
    ASSERT_TRUE(WaitForFrames(output_, freed_at + 2 * kDeviceFrames + kRate / 10));
    VANTREL_Free();

    const Frames out = ReadFrames(output_);
    const Frames ref_a = RenderReference(a, true, kRate);
    const Frames ref_b = RenderReference(b, true, kRampFrames + kCompare);
    if (GetParam().takes_effect) {
        EXPECT_TRUE(FindStart(out, ref_b, played_from, kCompare)) << "the last module not found";
    } else {
        EXPECT_TRUE(
            FindFrames(out, FrameSpan(ref_b, 0, kCompare), played_from, played_from + kStartSlack));
    }
    // MusicFree returns before the fade is played: the fade lies in the buffer after the one
    // that may have been mixed, but not yet written, when it returned.
    EXPECT_TRUE(AllSilent(FrameSpan(out, freed_at + 2 * kDeviceFrames, kRate / 20)))
        << "sound after MusicFree";
    const int music_step = std::max(MaxStep(ref_a), MaxStep(FrameSpan(ref_b, 0, kCompare)));
    const int limit = music_step + 32768 / static_cast<int>(kRampFrames) + 1;
    if (GetParam().takes_effect) {
        EXPECT_LE(MaxStep(out), limit);
    } else {
        EXPECT_GT(MaxStep(out), limit);
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, LibrarySwitchTest,
                         ::testing::Values(FlagCase{"ramped", kLoadFlags, true},
                                           FlagCase{"cut", VANTREL_MUSIC_LOOP, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// SDL hands out device ids from 2 upwards; the one the library opened is the one that plays.
SDL_AudioDeviceID OpenOutputDevice() {
    for (SDL_AudioDeviceID id = 1; id < 64; ++id)
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
    return 0;
}

// A switch while the audio thread cannot run, as on a busy machine: free, load and play must
// not wait for it. Once it runs again the old module still fades out without a click, and the
// new one follows right after the fade.
TEST_F(LibraryTest, SwitchesWhileTheAudioThreadIsHeldAndStillFades) {
    const std::vector<uint8_t> a = FixtureModule("chords");
    const std::vector<uint8_t> b = FixtureModule("chords-up");
    constexpr size_t kCompare = kRate / 2;
    ASSERT_NE(VANTREL_Init(-1, kRate, 0), 0);
    ASSERT_NE(Load(a), 0);
    VANTREL_MusicPlay();
    ASSERT_TRUE(WaitForFrames(output_, kStartSlack + kRate / 5));

    const SDL_AudioDeviceID device = OpenOutputDevice();
    ASSERT_NE(device, 0u);
    const size_t switched_at = FramesIn(output_);
    SDL_LockAudioDevice(device);  // the audio callback waits until the unlock
    VANTREL_MusicFree();
    const int32_t loaded = Load(b);
    VANTREL_MusicPlay();
    SDL_UnlockAudioDevice(device);
    ASSERT_NE(loaded, 0);
    ASSERT_TRUE(WaitForFrames(output_, switched_at + kStartSlack + kRampFrames + kCompare));
    VANTREL_Free();

    const Frames out = ReadFrames(output_);
    const Frames ref_a = RenderReference(a, true, kRate);
    const Frames ref_b = RenderReference(b, true, kRampFrames + kCompare);
    const auto start = FindStart(out, ref_b, switched_at, kCompare);
    ASSERT_TRUE(start) << "the new module not found";
    // At most a buffer already mixed before the lock, then the fade, then the new module.
    EXPECT_LE(*start, switched_at + kDeviceFrames + kRampFrames);
    const int music_step = std::max(MaxStep(ref_a), MaxStep(FrameSpan(ref_b, 0, kCompare)));
    EXPECT_LE(MaxStep(FrameSpan(out, 0, *start + kCompare)),
              music_step + 32768 / static_cast<int>(kRampFrames) + 1)
        << "the old module was cut off";
}

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> out(n);
    for (uint8_t& b : out) b = static_cast<uint8_t>(rng());
    return out;
}

std::vector<uint8_t> Prefix(const std::vector<uint8_t>& bytes, size_t n) {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(n, bytes.size()))};
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A RIFF WAVE file: 44100 Hz, 16-bit stereo, a short burst of noise.
std::vector<uint8_t> WaveFile() {
    const std::vector<uint8_t> samples = RandomBytes(4000, 7);
    std::vector<uint8_t> out;
    const auto text = [&](const char* s) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(s[i]));
    };
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    text("RIFF");
    u32(static_cast<uint32_t>(36 + samples.size()));
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    text("data");
    u32(static_cast<uint32_t>(samples.size()));
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

TEST_F(LibraryTest, BadModuleBytesNeverCrashAndAreRefused) {
    const std::vector<uint8_t> song = FixtureModule("chords");
    constexpr size_t kXmHeader = 336;  // fixed header and order table
    enum Expect { kRefused, kEither };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        Expect expect;
    } cases[] = {
        {"empty", {}, kRefused},
        {"one byte", {'E'}, kRefused},
        {"random 64", RandomBytes(64, 1), kRefused},
        {"random 4 KiB", RandomBytes(4096, 2), kRefused},
        {"random 64 KiB", RandomBytes(65536, 3), kRefused},
        {"all zeros", std::vector<uint8_t>(4096, 0), kRefused},
        {"text", {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'u', 'l', 'e'}, kRefused},
        {"wave file", WaveFile(), kRefused},
        {"xm id only", Prefix(song, 17), kRefused},
        {"xm cut at 60", Prefix(song, 60), kRefused},
        {"xm cut inside order table", Prefix(song, 200), kRefused},
        {"xm id then random", Concat(Prefix(song, 17), RandomBytes(2000, 4)), kRefused},
        // Cut before the instrument: a song without a sample cannot sound.
        {"xm cut after header", Prefix(song, kXmHeader), kRefused},
        {"xm cut in a pattern", Prefix(song, kXmHeader + 30), kRefused},
        {"xm cut in half", Prefix(song, song.size() / 2), kEither},
        {"xm one byte short", Prefix(song, song.size() - 1), kEither},
        {"xm header then random", Concat(Prefix(song, kXmHeader), RandomBytes(3000, 5)), kEither},
    };
    ASSERT_NE(VANTREL_Init(-1, kRate, 0), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GuardedBytes guarded(c.bytes);
        const int32_t loaded = VANTREL_MusicLoad(
            -1, guarded.data(), static_cast<uint32_t>(c.bytes.size()), 0, kLoadFlags);
        if (c.expect == kRefused) {
            EXPECT_EQ(loaded, 0);
        }
        // What loads must also play and stop without trouble.
        EXPECT_EQ(VANTREL_MusicPlay(), loaded != 0 ? 1 : 0);
        std::this_thread::sleep_for(30ms);
        VANTREL_MusicFree();
    }
    // The library is still fine afterwards.
    EXPECT_NE(Load(song), 0);
}

TEST_F(LibraryTest, LoadArgumentsSelectTheBytes) {
    const std::vector<uint8_t> song = FixtureModule("chords");
    const std::vector<uint8_t> padded = Concat(RandomBytes(100, 9), song);
    const GuardedBytes guarded(padded);
    const auto size = static_cast<uint32_t>(song.size());
    EXPECT_EQ(VANTREL_MusicLoad(-1, song.data(), size, 0, kLoadFlags), 0) << "load before Init";
    ASSERT_NE(VANTREL_Init(-1, kRate, 0), 0);
    EXPECT_NE(VANTREL_MusicLoad(-1, guarded.data(), size, 100, kLoadFlags), 0)
        << "module at offset 100";
    EXPECT_NE(VANTREL_MusicLoad(1, song.data(), size, 0, kLoadFlags), 0) << "any nonzero is true";
    EXPECT_EQ(VANTREL_MusicLoad(0, song.data(), size, 0, kLoadFlags), 0) << "not from memory";
    EXPECT_EQ(VANTREL_MusicLoad(-1, nullptr, size, 0, kLoadFlags), 0) << "no address";
    EXPECT_EQ(VANTREL_MusicPlay(), 0) << "the failed load released the module before it";
}

// The call sequences of the program's start-up, with and without a device, and the harmless
// calls: nothing here may crash or hang.
TEST_F(LibraryTest, CallsWithNothingLoadedOrNoDeviceAreHarmless) {
    VANTREL_Free();  // without Init
    VANTREL_MusicFree();
    EXPECT_EQ(VANTREL_MusicPlay(), 0);
    EXPECT_EQ(VANTREL_MusicPause(), 0);
    EXPECT_EQ(VANTREL_MusicResume(), 0);

    ASSERT_NE(VANTREL_Init(-1, kRate, 0), 0);
    EXPECT_NE(VANTREL_Init(-1, kRate, 0), 0) << "a second Init keeps the open device";
    VANTREL_MusicFree();
    EXPECT_EQ(VANTREL_MusicPlay(), 0) << "nothing loaded";
    const std::vector<uint8_t> song = FixtureModule("chords");
    ASSERT_NE(Load(song), 0);
    EXPECT_NE(VANTREL_MusicPlay(), 0);
    EXPECT_NE(VANTREL_MusicPlay(), 0) << "playing already";
    VANTREL_MusicFree();
    VANTREL_MusicFree();
    VANTREL_Free();
    VANTREL_Free();

    // And Init works again after Free.
    ASSERT_NE(VANTREL_Init(-1, kRate, 0), 0);
    EXPECT_NE(Load(song), 0);
    EXPECT_NE(VANTREL_MusicPlay(), 0);
}

struct InitFailureCase {
    const char* name;
    const char* driver;
    int32_t device;
    int32_t rate;
};
void PrintTo(const InitFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class LibraryInitFailureTest : public LibraryTest,
                               public ::testing::WithParamInterface<InitFailureCase> {};

// The program's path when the device does not start: Init fails, then Free, MusicFree,
// MusicPlay, and later loads that must fail quietly.
TEST_P(LibraryInitFailureTest, InitReturnsZeroAndTheLibraryStaysQuiet) {
    test::SetEnvironment("SDL_AUDIODRIVER", GetParam().driver);
    EXPECT_EQ(VANTREL_Init(GetParam().device, GetParam().rate, 0), 0);
    VANTREL_Free();
    VANTREL_MusicFree();
    EXPECT_EQ(VANTREL_MusicPlay(), 0);
    EXPECT_EQ(Load(FixtureModule("chords")), 0);
    VANTREL_Free();
    EXPECT_FALSE(fs::exists(output_)) << "no device may have been opened";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryInitFailureTest,
    ::testing::Values(InitFailureCase{"unknown_driver", "no-such-driver", -1, kRate},
                      InitFailureCase{"device_out_of_range", "disk", 1000, kRate},
                      InitFailureCase{"device_below_default", "disk", -2, kRate},
                      InitFailureCase{"rate_zero", "disk", -1, 0},
                      InitFailureCase{"rate_too_high", "disk", -1, 1000000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibraryTest, ReopensTheDefaultDeviceWhenTheOpenOneIsRemoved) {
    const std::vector<uint8_t> song = FixtureModule("chords");
    const Frames ref = RenderReference(song, true, 4 * kRate);
    constexpr size_t kCompare = kRate * 3 / 10;
    ASSERT_NE(VANTREL_Init(-1, kRate, 0), 0);
    ASSERT_NE(Load(song), 0);
    const size_t played_from = FramesIn(output_);
    VANTREL_MusicPlay();
    ASSERT_TRUE(WaitForFrames(output_, played_from + kStartSlack + kRate * 3 / 10));

    const SDL_AudioDeviceID removed = OpenOutputDevice();
    ASSERT_NE(removed, 0u);
    const fs::path reopened = UseOutputFile("after-removal.raw");
    SDL_Event event{};
    event.type = SDL_AUDIODEVICEREMOVED;
    event.adevice.which = removed;
    event.adevice.iscapture = 0;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    ASSERT_TRUE(WaitForFrames(reopened, kStartSlack + kRampFrames + kCompare + 64))
        << "no output after the removal";
    VANTREL_Free();

    const Frames before = ReadFrames(output_);
    const auto start = FindStart(before, ref, played_from, kRate / 5);
    ASSERT_TRUE(start);
    const size_t played = FrameCount(before) - *start;  // module frames heard before the removal

    // After the new device's fade-in, the music goes on from where it was cut off.
    const Frames after = ReadFrames(reopened);
    const size_t sounding = FirstSoundingFrame(after);
    ASSERT_LT(sounding, FrameCount(after));
    const auto window = FrameSpan(after, sounding + kRampFrames + 64, kCompare);
    const auto position = FindFrames(ref, window, 0, FrameCount(ref));
    ASSERT_TRUE(position) << "output after the reopen is not the module's music";
    EXPECT_GE(*position, played) << "the module started over";
    EXPECT_LE(*position, played + kRampFrames + 64 + 2 * kDeviceFrames) << "music was skipped";
}

}  // namespace
}  // namespace vantrel::test
