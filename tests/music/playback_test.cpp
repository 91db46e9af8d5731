// The arguments the music code hands the audio library, and its answers to the library's
// results. The order of the calls at start-up and shutdown, with the display's, is checked
// one layer up, in the main form's tests.
#include "music/playback.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/music/recording_audio_library.h"

namespace vantrel::music {
namespace {

using testing::RecordedCall;
using testing::RecordingAudioLibrary;

// Members are constructed in declaration order, so recorder and warnings already exist when
// playback is built from them; playback must stay declared last.
class PlaybackTest : public ::testing::Test {
  protected:
    // Playback gets the recording library's function table and a sink that stores every warning
    // text, so the tests can inspect both.
    PlaybackTest()
        : playback(recorder.Library(),
                   [this](std::string_view text) { warnings.emplace_back(text); }) {
        // Runs in the constructor body, after playback is built, so every test's PlayTrack call
        // sees a filled track table.
        tracks.InitTrackTable();
    }

    // The exact MusicLoad call expected for a track: in_memory -1, the embedded module's address
    // as an integer, its size, offset 0 and kLoadFlags.
    RecordedCall LoadOf(int track) const {
        auto module = tracks.Module(track);
        return {"MusicLoad",
                {-1, static_cast<int64_t>(reinterpret_cast<intptr_t>(module.data)),
                 static_cast<int64_t>(module.size), 0, kLoadFlags}};
    }

    RecordingAudioLibrary recorder;
    std::vector<std::string> warnings;
    TrackTable tracks;
    Playback playback;
};

// After StartAudio and PlayTrack(1), the only calls with arguments are Init(-1, 44100, 0) and the
// load of track 1, and no warning is raised.
TEST_F(PlaybackTest, InitOpensTheDefaultDeviceAndLoadsComeFromMemory) {
    ASSERT_TRUE(playback.StartAudio());
    playback.PlayTrack(1, tracks);
    // Only Init and MusicLoad take arguments.
    std::vector<RecordedCall> with_arguments;
    // Argument-free calls are dropped here, so this test pins down arguments only, not the whole
    // call order.
    for (const RecordedCall& call : recorder.calls) {
        if (!call.args.empty()) with_arguments.push_back(call);
    }
    EXPECT_EQ(with_arguments, (std::vector<RecordedCall>{{"Init", {-1, 44100, 0}}, LoadOf(1)}));
    EXPECT_TRUE(playback.Ready());
    EXPECT_TRUE(warnings.empty());
}

// Any version other than VANTREL_VERSION, its neighbours on both sides included, fails after a
// GetVersion call alone, with one warning and Ready() false.
TEST_F(PlaybackTest, OnlyTheExactVersionIsAccepted) {
    for (int32_t version : {0, VANTREL_VERSION - 1, VANTREL_VERSION + 1, 0x10003, -1}) {
        // The same playback object is reused, so calls and warnings are cleared each round to hold
        // only that version's attempt.
        recorder.calls.clear();
        warnings.clear();
        recorder.version = version;
        EXPECT_FALSE(playback.StartAudio()) << version;
        EXPECT_EQ(recorder.Names(), std::vector<std::string>{"GetVersion"}) << version;
        EXPECT_EQ(warnings, std::vector<std::string>{"Can't find VANTREL.DLL"});
        EXPECT_FALSE(playback.Ready());
    }
}

// Repeating the playing track is not skipped: the module is freed, loaded again and played from
// the start.
TEST_F(PlaybackTest, EnterOnThePlayingTrackStartsItAgain) {
    ASSERT_TRUE(playback.StartAudio());
    playback.PlayTrack(3, tracks);
    recorder.calls.clear();
    playback.PlayTrack(3, tracks);
    EXPECT_EQ(recorder.calls,
              (std::vector<RecordedCall>{{"MusicFree", {}}, LoadOf(3), {"MusicPlay", {}}}));
}

// A load answered with 0 gets no MusicPlay; the next successful load of another track plays
// normally.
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

// For a number outside the table the current module is freed, and nothing is loaded or played.
TEST_F(PlaybackTest, TrackNumbersOutsideTheTableOnlyRelease) {
    ASSERT_TRUE(playback.StartAudio());
    for (int track : {0, -1, 15, 1000}) {
        recorder.calls.clear();
        playback.PlayTrack(track, tracks);
        EXPECT_EQ(recorder.Names(), std::vector<std::string>{"MusicFree"}) << track;
    }
}

// Without a device the volume is only remembered (and read back); a value that is no number
// changes nothing.
TEST_F(PlaybackTest, VolumeWithoutADeviceIsKeptButNotSent) {
    // Init fails here, yet StartAudio still returns true once the version check passed, so the
    // music code runs without a device.
    recorder.init_result = 0;
    ASSERT_TRUE(playback.StartAudio());
    recorder.calls.clear();
    playback.SetVolume(0.5);
    EXPECT_EQ(playback.Volume(), 0.5);
    playback.SetVolume(std::nan(""));
    EXPECT_EQ(playback.Volume(), 0.5);
    EXPECT_TRUE(recorder.calls.empty());
}

// Each menu line: 36 printable ASCII characters, a name, then an unbroken run of dots starting at
// offset 4 to 20 and reaching '(', then a handle of 3 to 12 characters in parentheses.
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
        // The length size - open - 2 leaves out both parentheses; with '(' at offset 30 of 36, it
        // takes the four characters at offsets 31 to 34.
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
