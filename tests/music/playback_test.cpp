#include "music/playback.h"

#include <gtest/gtest.h>

#include "tests/music/recording_audio_library.h"

namespace vantrel::music {
namespace {

using testing::RecordedCall;
using testing::RecordingAudioLibrary;

class PlaybackTest : public ::testing::Test {
  protected:
    PlaybackTest()
        : playback(recorder.Library(),
                   [this](std::string_view text) { warnings.emplace_back(text); }) {
        tracks.InitTrackTable();
    }

    RecordedCall LoadOf(int track) const {
        auto module = tracks.Module(track);
        return {"MusicLoad",
                {-1, static_cast<int64_t>(reinterpret_cast<intptr_t>(module.data)),
                 static_cast<int64_t>(module.size), 0, 261}};
    }

    RecordingAudioLibrary recorder;
    std::vector<std::string> warnings;
    TrackTable tracks;
    Playback playback;
};

TEST_F(PlaybackTest, NormalStartPlaysTrackOne) {
    ASSERT_TRUE(playback.StartAudio());
    playback.PlayTrack(1, tracks);
    std::vector<RecordedCall> expected{{"GetVersion", {}}, {"Init", {-1, 44100, 0}},
                                       {"MusicFree", {}},  {"MusicPlay", {}},
                                       {"MusicFree", {}},  LoadOf(1),
                                       {"MusicPlay", {}}};
    EXPECT_EQ(recorder.calls, expected);
    EXPECT_TRUE(playback.AudioReady);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(PlaybackTest, RefusedVersionStopsBeforeInit) {
    for (int32_t version : {0, 196608, 196610, 0x10003, -1}) {
        recorder.calls.clear();
        warnings.clear();
        recorder.version = version;
        EXPECT_FALSE(playback.StartAudio()) << version;
        playback.StopAudio();
        EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"GetVersion", "Free"})) << version;
        EXPECT_EQ(warnings, std::vector<std::string>{"Can't find VANTREL.DLL"});
        EXPECT_FALSE(playback.AudioReady);
    }
}

TEST_F(PlaybackTest, FailedInitRunsSilently) {
    recorder.init_result = 0;
    ASSERT_TRUE(playback.StartAudio());
    EXPECT_EQ(warnings, std::vector<std::string>{"ERROR: Can't initialize audio device!"});
    EXPECT_FALSE(playback.AudioReady);
    for (int track : {1, 5, 14}) playback.PlayTrack(track, tracks);
    playback.StopAudio();
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"GetVersion", "Init", "Free", "MusicFree",
                                                          "MusicPlay", "Free"}));
}

TEST_F(PlaybackTest, EnterOnThePlayingTrackStartsItAgain) {
    ASSERT_TRUE(playback.StartAudio());
    playback.PlayTrack(3, tracks);
    recorder.calls.clear();
    playback.PlayTrack(3, tracks);
    EXPECT_EQ(recorder.calls,
              (std::vector<RecordedCall>{{"MusicFree", {}}, LoadOf(3), {"MusicPlay", {}}}));
}

TEST_F(PlaybackTest, FailedLoadIsSilentUntilAnotherTrackLoads) {
    ASSERT_TRUE(playback.StartAudio());
    recorder.calls.clear();
    recorder.load_result = 0;
    playback.PlayTrack(4, tracks);
    EXPECT_EQ(recorder.calls, (std::vector<RecordedCall>{{"MusicFree", {}}, LoadOf(4)}));
    recorder.calls.clear();
    recorder.load_result = 1;
    playback.PlayTrack(5, tracks);
    EXPECT_EQ(recorder.calls,
              (std::vector<RecordedCall>{{"MusicFree", {}}, LoadOf(5), {"MusicPlay", {}}}));
}

TEST_F(PlaybackTest, TrackNumbersOutsideTheTableOnlyRelease) {
    ASSERT_TRUE(playback.StartAudio());
    for (int track : {0, -1, 15, 1000}) {
        recorder.calls.clear();
        playback.PlayTrack(track, tracks);
        EXPECT_EQ(recorder.Names(), std::vector<std::string>{"MusicFree"}) << track;
    }
}

TEST(TrackTableTest, MenuLinesHaveTheirForm) {
    TrackTable tracks;
    tracks.InitTrackTable();
    EXPECT_EQ(tracks.SelectedTrack, 1);
    for (int n = 1; n <= kTrackCount; ++n) {
        const std::string& line = tracks.MenuLine(n);
        SCOPED_TRACE(line);
        ASSERT_EQ(line.size(), 36u);
        for (char ch : line) EXPECT_TRUE(ch >= 32 && ch < 127);
        auto open = line.rfind('(');
        ASSERT_NE(open, std::string::npos);
        EXPECT_EQ(line.back(), ')');
        const auto handle = line.substr(open + 1, line.size() - open - 2);
        EXPECT_GE(handle.size(), 3u);
        EXPECT_LE(handle.size(), 12u);
        auto dots = line.find("....");
        ASSERT_NE(dots, std::string::npos);
        EXPECT_GE(dots, 4u);
        EXPECT_LE(dots, 20u);
        EXPECT_EQ(line.find_first_not_of('.', dots), open);
    }
}

}  // namespace
}  // namespace vantrel::music
