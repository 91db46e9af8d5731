// The mixing path without a device: the fade-in and fade-out around libopenmpt's samples.
#include "platform/audio/module_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "assets/embedded.h"
#include "tests/audio/audio_compare.h"
#include "tests/audio/song_fixtures.h"

namespace vantrel::test {
namespace {

using audio::ModuleMixer;

constexpr size_t kChunk = 1024;  // frames per call, as a device asks for them

std::unique_ptr<ModuleMixer> LoadMixer(const std::vector<uint8_t>& bytes, bool ramp) {
    audio::MixerOptions options;
    options.rate = 44100;
    options.ramp = ramp;
    return ModuleMixer::Load(std::as_bytes(std::span(bytes)), options);
}

Frames RenderFrames(ModuleMixer& mixer, size_t frames) {
    Frames out(2 * frames);
    for (size_t done = 0; done < frames; done += kChunk)
        mixer.Render(out.data() + 2 * done, std::min(kChunk, frames - done));
    return out;
}

// Counts samples of `got` louder than the same sample of `full`: a fade never adds volume.
size_t LouderThan(std::span<const int16_t> got, std::span<const int16_t> full) {
    size_t louder = 0;
    for (size_t k = 0; k < got.size(); ++k) louder += std::abs(got[k]) > std::abs(full[k]);
    return louder;
}

bool AllSilent(std::span<const int16_t> s) {
    return std::all_of(s.begin(), s.end(), [](int16_t v) { return v == 0; });
}

// A fade-in starts at silence, never exceeds the music and, rising linearly, lets through
// about half of its sound.
void ExpectFadeIn(std::span<const int16_t> faded, std::span<const int16_t> full) {
    EXPECT_TRUE(AllSilent(FrameSpan(faded, 0, 1))) << "the fade-in must begin at silence";
    EXPECT_EQ(LouderThan(faded, full), 0u);
    EXPECT_LT(Loudness(faded), Loudness(full) * 3 / 4);
}

struct RampCase {
    const char* name;
    bool ramp;
};
void PrintTo(const RampCase& c, std::ostream* os) {
    *os << c.name;
}

class MixerRampTest : public ::testing::TestWithParam<RampCase> {};

TEST_P(MixerRampTest, StartAndStopFollowTheRampSetting) {
    const bool ramp = GetParam().ramp;
    const std::vector<uint8_t> song = FixtureModule("chords");
    std::unique_ptr<ModuleMixer> mixer = LoadMixer(song, ramp);
    ASSERT_TRUE(mixer);
    const size_t ramp_frames = ramp ? mixer->ramp_frames() : 0;
    constexpr size_t kPlayed = 4 * kChunk;
    constexpr size_t kAfter = 2 * kChunk;
    const Frames ref = RenderReference(song, false, kPlayed + kAfter);

    EXPECT_TRUE(AllSilent(RenderFrames(*mixer, kChunk))) << "sound before Start";
    mixer->Start();
    const Frames played = RenderFrames(*mixer, kPlayed);
    EXPECT_TRUE(
        std::equal(played.begin() + 2 * ramp_frames, played.end(), ref.begin() + 2 * ramp_frames))
        << "after the fade-in the samples must be libopenmpt's own";
    if (ramp) ExpectFadeIn(FrameSpan(played, 0, ramp_frames), FrameSpan(ref, 0, ramp_frames));

    mixer->BeginFadeOut();
    const Frames after = RenderFrames(*mixer, kAfter);
    EXPECT_TRUE(mixer->Finished());
    EXPECT_EQ(LouderThan(FrameSpan(after, 0, ramp_frames), FrameSpan(ref, kPlayed, ramp_frames)),
              0u);
    EXPECT_TRUE(AllSilent(FrameSpan(after, ramp_frames, kAfter - ramp_frames)));
    if (ramp) {
        Frames whole = played;
        whole.insert(whole.end(), after.begin(), after.end());
        // The gain moves by 1/ramp_frames per frame, so a fade adds at most that share of the
        // loudest sample to a step; a cut would add the whole sample.
        EXPECT_LE(MaxStep(whole), MaxStep(ref) + 32768 / static_cast<int>(ramp_frames) + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Ramp, MixerRampTest,
                         ::testing::Values(RampCase{"ramped", true}, RampCase{"cut", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModuleMixerTest, RecoveryFromDeviceLossFadesInAgainWhereTheMusicStopped) {
    const std::vector<uint8_t> song = FixtureModule("chords");
    std::unique_ptr<ModuleMixer> mixer = LoadMixer(song, true);
    ASSERT_TRUE(mixer);
    const size_t ramp_frames = mixer->ramp_frames();
    const Frames ref = RenderReference(song, false, 4 * kChunk);
    mixer->Start();
    RenderFrames(*mixer, 2 * kChunk);
    mixer->RecoverFromDeviceLoss();
    const Frames resumed = RenderFrames(*mixer, 2 * kChunk);
    ExpectFadeIn(FrameSpan(resumed, 0, ramp_frames), FrameSpan(ref, 2 * kChunk, ramp_frames));
    EXPECT_TRUE(std::equal(resumed.begin() + 2 * ramp_frames, resumed.end(),
                           ref.begin() + 2 * (2 * kChunk + ramp_frames)));
}

class MixerPauseTest : public ::testing::TestWithParam<RampCase> {};

// Pause holds the song and Unpause plays it on from the first frame not heard: with the ramp
// both fade, so nothing clicks; without it they cut.
TEST_P(MixerPauseTest, PauseHoldsTheSongAndUnpausePlaysItOn) {
    const bool ramp = GetParam().ramp;
    const std::vector<uint8_t> song = FixtureModule("chords");
    std::unique_ptr<ModuleMixer> mixer = LoadMixer(song, ramp);
    ASSERT_TRUE(mixer);
    const size_t ramp_frames = ramp ? mixer->ramp_frames() : 0;
    constexpr size_t kPlayed = 2 * kChunk;
    const Frames ref = RenderReference(song, false, 4 * kChunk);

    mixer->Start();
    Frames heard = RenderFrames(*mixer, kPlayed);
    mixer->Pause();
    EXPECT_TRUE(mixer->Paused());
    const Frames pausing = RenderFrames(*mixer, kChunk);
    const Frames paused = RenderFrames(*mixer, kChunk);
    EXPECT_TRUE(AllSilent(paused));
    EXPECT_EQ(LouderThan(FrameSpan(pausing, 0, ramp_frames), FrameSpan(ref, kPlayed, ramp_frames)),
              0u);
    EXPECT_TRUE(AllSilent(FrameSpan(pausing, ramp_frames, kChunk - ramp_frames)));
    mixer->Pause();  // neither a second pause nor a start ends the pause
    mixer->Start();
    EXPECT_TRUE(AllSilent(RenderFrames(*mixer, kChunk)));

    mixer->Unpause();
    EXPECT_FALSE(mixer->Paused());
    const Frames resumed = RenderFrames(*mixer, kChunk);
    // The fade to the pause played ramp_frames frames of the song; the music goes on after them.
    const size_t goes_on_at = kPlayed + ramp_frames;
    EXPECT_TRUE(std::equal(resumed.begin() + 2 * ramp_frames, resumed.end(),
                           ref.begin() + 2 * (goes_on_at + ramp_frames)))
        << "after the fade-in the song must go on where the pause held it";
    if (ramp) {
        ExpectFadeIn(FrameSpan(resumed, 0, ramp_frames), FrameSpan(ref, goes_on_at, ramp_frames));
        for (const Frames* part : {&pausing, &paused, &resumed})
            heard.insert(heard.end(), part->begin(), part->end());
        EXPECT_LE(MaxStep(heard), MaxStep(ref) + 32768 / static_cast<int>(ramp_frames) + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Ramp, MixerPauseTest,
                         ::testing::Values(RampCase{"ramped", true}, RampCase{"cut", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pause and Unpause act only on a song that plays or is paused; a stop during the fade to a
// pause goes on fading from there, and a stop while paused ends at once.
TEST(ModuleMixerTest, PauseOnlyActsOnAPlayingSongAndAStopEndsIt) {
    const std::vector<uint8_t> song = FixtureModule("chords");
    std::unique_ptr<ModuleMixer> mixer = LoadMixer(song, true);
    ASSERT_TRUE(mixer);
    mixer->Pause();
    EXPECT_FALSE(mixer->Paused()) << "paused before Start";
    mixer->Unpause();
    EXPECT_TRUE(AllSilent(RenderFrames(*mixer, kChunk))) << "Unpause started the song";

    mixer->Start();
    RenderFrames(*mixer, kChunk);
    mixer->Pause();
    RenderFrames(*mixer, static_cast<size_t>(mixer->ramp_frames()) / 2);
    mixer->BeginFadeOut();
    EXPECT_FALSE(mixer->Finished()) << "the half-done fade must play to its end";
    RenderFrames(*mixer, kChunk);
    EXPECT_TRUE(mixer->Finished());
    mixer->Unpause();
    EXPECT_TRUE(mixer->Finished()) << "a stopped song was paused no more";

    std::unique_ptr<ModuleMixer> held = LoadMixer(song, true);
    held->Start();
    RenderFrames(*held, kChunk);
    held->Pause();
    RenderFrames(*held, kChunk);
    held->BeginFadeOut();
    EXPECT_TRUE(held->Finished()) << "a paused song has nothing left to fade";
}

// The program's own modules must pass the library's checks and sound, looped as it loads them.
TEST(ModuleMixerTest, EveryEmbeddedTrackLoadsAndSounds) {
    const auto tracks = assets::TrackModules();
    for (size_t i = 0; i < tracks.size(); ++i) {
        SCOPED_TRACE("track " + std::to_string(i + 1));
        audio::MixerOptions options;
        options.ramp = true;
        options.loop = true;
        std::unique_ptr<ModuleMixer> mixer = ModuleMixer::Load(tracks[i].Bytes(), options);
        ASSERT_TRUE(mixer);
        mixer->Start();
        const Frames first_seconds = RenderFrames(*mixer, 5 * 44100);
        EXPECT_FALSE(AllSilent(first_seconds));
        EXPECT_FALSE(mixer->Finished());
    }
}

}  // namespace
}  // namespace vantrel::test
