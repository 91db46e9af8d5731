// Writing the tracks out as files, without the program around it: the FLAC encoding read back
// by libFLAC's decoder, the one-pass rendering against libopenmpt's own render, and the export
// of two small fixture songs into a scratch folder, with its refusals and failures.
#include <FLAC/stream_decoder.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <map>
#include <string>
#include <vector>

#include "music/flac_encoding.h"
#include "music/new_file.h"
#include "music/one_pass_render.h"
#include "music/track_export.h"
#include "tests/audio/audio_compare.h"
#include "tests/audio/song_fixtures.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;
using music::ExportOutcome;

constexpr int kRate = 44100;

// What libFLAC's decoder reads back from a file in memory.
struct DecodedFlac {
    bool ok = false;
    unsigned channels = 0, bits = 0, rate = 0;
    uint64_t total_frames = 0;
    bool has_seek_table = false;
    std::vector<std::string> comments;  // "NAME=value", in the file's order
    Frames stereo;
};

// Decodes a FLAC file held in memory by feeding it to libFLAC through stream callbacks. No seek,
// tell, length or EOF callbacks are given, so the decoder reads strictly forward. The Reader
// struct is the state all callbacks share through the client pointer.
DecodedFlac DecodeFlac(const std::vector<std::byte>& file) {
    struct Reader {
        // A reference: the caller's vector must outlive the decode, which holds because decoding
        // ends before DecodeFlac returns.
        const std::vector<std::byte>& file;
        size_t position = 0;
        DecodedFlac decoded;
    } reader{file, 0, {}};
    // Read callback: hands out at most the bytes left, then reports end of stream on a zero-byte
    // read. For example, a 10,000-byte file read in 8,192-byte requests gives 8,192 bytes, then
    // 1,808, then 0.
    const auto read = [](const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                         void* client) {
        auto& r = *static_cast<Reader*>(client);
        *bytes = std::min(*bytes, r.file.size() - r.position);
        std::memcpy(buffer, r.file.data() + r.position, *bytes);
        r.position += *bytes;
        return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                           : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    };
    // Write callback: takes channels 0 and 1 of every frame in the block and narrows each value to
    // int16_t, so it assumes a stereo 16-bit stream. The checks on channels and bits afterwards
    // confirm that assumption.
    const auto write = [](const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                          const FLAC__int32* const channels[], void* client) {
        auto& r = *static_cast<Reader*>(client);
        for (unsigned i = 0; i < frame->header.blocksize; ++i)
            for (unsigned c = 0; c < 2; ++c)
                r.decoded.stereo.push_back(static_cast<int16_t>(channels[c][i]));
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    // Metadata callback: copies the stream info, notes any seek table, and keeps each Vorbis
    // comment as a string of its stated length rather than relying on a terminating zero.
    const auto metadata = [](const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block,
                             void* client) {
        auto& d = static_cast<Reader*>(client)->decoded;
        if (block->type == FLAC__METADATA_TYPE_STREAMINFO) {
            d.channels = block->data.stream_info.channels;
            d.bits = block->data.stream_info.bits_per_sample;
            d.rate = block->data.stream_info.sample_rate;
            d.total_frames = block->data.stream_info.total_samples;
        } else if (block->type == FLAC__METADATA_TYPE_SEEKTABLE) {
            d.has_seek_table = true;
        } else if (block->type == FLAC__METADATA_TYPE_VORBIS_COMMENT) {
            const auto& comments = block->data.vorbis_comment;
            for (uint32_t i = 0; i < comments.num_comments; ++i) {
                d.comments.emplace_back(reinterpret_cast<const char*>(comments.comments[i].entry),
                                        comments.comments[i].length);
            }
        }
    };
    // Errors reported here are ignored; a failed decode still shows up as
    // process_until_end_of_stream or finish returning false.
    const auto error = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    // With MD5 checking on, finish() compares the decoded samples with the signature stored in the
    // stream info.
    FLAC__stream_decoder_set_md5_checking(decoder, true);
    // Without this, only STREAMINFO would reach the metadata callback, and the seek table and
    // comments would go unseen.
    FLAC__stream_decoder_set_metadata_respond_all(decoder);
    // Init and processing are joined with &&, so a failed init skips processing; finish still runs
    // below either way.
    bool ok = FLAC__stream_decoder_init_stream(decoder, read, nullptr, nullptr, nullptr, nullptr,
                                               write, metadata, error,
                                               &reader) == FLAC__STREAM_DECODER_INIT_STATUS_OK &&
              FLAC__stream_decoder_process_until_end_of_stream(decoder);
    // finish() reports a mismatch of the decoded samples with the MD5 in the header.
    ok = FLAC__stream_decoder_finish(decoder) && ok;
    // The decoder is deleted only after finish; the result travels in reader.decoded, which is
    // returned by value.
    FLAC__stream_decoder_delete(decoder);
    reader.decoded.ok = ok;
    return reader.decoded;
}

// Left and right differ everywhere, and both reach the extremes of 16 bits.
Frames TestSignal(size_t frames) {
    // Interleaved layout: two samples per frame, left at even indices and right at odd ones.
    Frames stereo(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        // Left walks through the 16-bit range with a prime stride, and converting to int16_t takes
        // the value modulo 65536. For example, i = 0 gives -32768 and i = 1 gives 7919 - 32768 =
        // -24849.
        stereo[2 * i] = static_cast<int16_t>((i * 7919) % 65536 - 32768);
        // Right is 32767 on every third frame and otherwise runs from 0 down to -999, so it
        // reaches the positive extreme and differs from left. For example, frame 4 gives -4.
        stereo[2 * i + 1] = static_cast<int16_t>(i % 3 == 0 ? 32767 : -static_cast<int>(i % 1000));
    }
    return stereo;
}

// Frame counts around libFLAC's 4096-frame blocks, and a file of no sound at all.
class FlacRoundTrip : public testing::TestWithParam<size_t> {};

// Encodes, then decodes and compares the stream info, the exact samples, the tags in their given
// order, and the presence of a seek table.
TEST_P(FlacRoundTrip, DecodesToTheSamplesAndTagsItWasGiven) {
    const Frames stereo = TestSignal(GetParam());
    const std::vector<music::FlacTag> tags = {
        {"TITLE", "Neon Overture"}, {"ARTIST", "Pixelfox"}, {"ALBUM", "Vantrel'n'Beeps #02"}};
    const DecodedFlac decoded = DecodeFlac(music::EncodeFlac(stereo, kRate, tags));
    ASSERT_TRUE(decoded.ok) << "libFLAC cannot read the file, or its MD5 does not match";
    EXPECT_EQ(decoded.channels, 2u);
    EXPECT_EQ(decoded.bits, 16u);
    EXPECT_EQ(decoded.rate, static_cast<unsigned>(kRate));
    EXPECT_EQ(decoded.total_frames, GetParam()) << "the header must know the exact length";
    EXPECT_TRUE(decoded.stereo == stereo) << "the samples differ";
    EXPECT_EQ(decoded.comments, (std::vector<std::string>{"TITLE=Neon Overture", "ARTIST=Pixelfox",
                                                          "ALBUM=Vantrel'n'Beeps #02"}));
    EXPECT_TRUE(decoded.has_seek_table);
}

// 4096 fills exactly one block and 4097 spills one frame into a second. 100003 ends in a partial
// block, and 0 gives a file with no audio frames.
INSTANTIATE_TEST_SUITE_P(Frames, FlacRoundTrip, testing::Values(0, 1, 4096, 4097, 100003));

struct FadeCase {
    size_t frames;
    size_t fade;
};
void PrintTo(const FadeCase& c, std::ostream* os) {
    *os << c.frames << " frames, fade " << c.fade;
}

class EndFade : public testing::TestWithParam<FadeCase> {};

// On a constant level the fade shows itself: untouched before it, never rising within it, half
// way down at its middle, silent at the last frame.
TEST_P(EndFade, FallsFromFullVolumeToSilenceOverTheLastFrames) {
    // Every frame starts at the same level of 1000 in both channels, so any change comes from the
    // fade.
    const auto [frames, fade] = GetParam();
    Frames stereo(2 * frames, 1000);
    music::FadeOutEnd(stereo, fade);
    // first is the index of the first faded frame. For {10, 4} it is 6. For {3, 8} the fade is
    // longer than the signal, so first is 0 and everything fades. For {6, 0} first is 6, so
    // nothing changes.
    const size_t first = frames - std::min(frames, fade);
    for (size_t i = 0; i < frames; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(stereo[2 * i], stereo[2 * i + 1]);
        if (i < first) {
            EXPECT_EQ(stereo[2 * i], 1000);
        } else if (i > first) {
            EXPECT_LE(stereo[2 * i], stereo[2 * i - 2]);
        }
    }
    // These end checks need at least one faded frame, so they skip a zero fade and an empty
    // signal.
    if (fade > 0 && frames > 0) {
        EXPECT_EQ(stereo.back(), 0);
        // Half way through an even-length fade the level is half.
        const size_t length = frames - first;
        if (length % 2 == 0) {
            EXPECT_NEAR(stereo[2 * (first + length / 2 - 1)], 500, 1);
        }
    }
}

// The cases are a fade inside the signal, a fade longer than the signal, no fade, no frames, and a
// fade spanning exactly the whole two seconds.
INSTANTIATE_TEST_SUITE_P(Cases, EndFade,
                         testing::Values(FadeCase{10, 4}, FadeCase{3, 8}, FadeCase{6, 0},
                                         FadeCase{0, 5}, FadeCase{88200, 88200}));

// A stop callback that never asks the render to stop.
const auto kNeverStop = [] { return false; };

// One pass of the module, as libopenmpt measures it, in frames.
size_t OnePassFrames(const std::vector<uint8_t>& module) {
    // Seconds times 44100, rounded to the nearest frame; the one-pass rendering must have exactly
    // this many frames.
    return static_cast<size_t>(
        std::llround(openmpt::module(module).get_duration_seconds() * kRate));
}

// "chords" lasts about 1.9 s, so the end fade covers all of it: the rendering is libopenmpt's
// looping render, block for block, cut at one pass and faded.
TEST(RenderOnePass, IsTheMixersOnePassWithTheEndFaded) {
    const auto module = FixtureModule("chords");
    const auto stereo =
        music::RenderOnePass(std::as_bytes(std::span(module)), {kRate, false}, kNeverStop);
    ASSERT_TRUE(stereo);
    const size_t frames = FrameCount(*stereo);
    EXPECT_EQ(frames, OnePassFrames(module));
    Frames expected = RenderReference(module, true, frames);
    // The fade length in frames is 44100 × kEndFadeMilliseconds / 1000; multiplying before
    // dividing keeps the result exact for whole milliseconds.
    music::FadeOutEnd(expected, static_cast<size_t>(kRate) * music::kEndFadeMilliseconds / 1000);
    EXPECT_TRUE(*stereo == expected) << "not the mixer's samples with the end fade";
}

TEST(RenderOnePass, StartsFromSilenceWithTheRamp) {
    const auto module = FixtureModule("chords");
    const auto ramped =
        music::RenderOnePass(std::as_bytes(std::span(module)), {kRate, true}, kNeverStop);
    const auto cut =
        music::RenderOnePass(std::as_bytes(std::span(module)), {kRate, false}, kNeverStop);
    ASSERT_TRUE(ramped && cut);
    // The ramp changes sample values only, never the length.
    ASSERT_EQ(ramped->size(), cut->size());
    // A first sounding frame above 0 means the ramped rendering begins with silence.
    EXPECT_GT(FirstSoundingFrame(*ramped), 0u);
    // Past the ramp's 10 ms the two are the same.
    EXPECT_TRUE(std::equal(ramped->begin() + 2 * 441, ramped->end(), cut->begin() + 2 * 441));
}

TEST(RenderOnePass, GivesNothingForBytesThatAreNoModuleOrWhenStopped) {
    // 4000 copies of one byte value, which libopenmpt does not load as a module.
    const std::vector<uint8_t> junk(4000, 0x5a);
    EXPECT_FALSE(music::RenderOnePass(std::as_bytes(std::span(junk)), {}, kNeverStop));
    const auto module = FixtureModule("chords");
    // A stop callback that answers true at once yields no rendering, even for a valid module.
    EXPECT_FALSE(music::RenderOnePass(std::as_bytes(std::span(module)), {}, [] { return true; }));
}

TEST(ExportFileStem, NumbersTheTitleAndKeepsItToOneFileName) {
    EXPECT_EQ(music::ExportFileStem(1, "Neon Overture"), "01 Neon Overture");
    EXPECT_EQ(music::ExportFileStem(14, "Long Goodbye"), "14 Long Goodbye");
    EXPECT_EQ(music::ExportFileStem(3, "A/B: C\\D?*\"<>|\t."), "03 A-B- C-D-------.");
}

// Reads a whole file as bytes; a file that cannot be opened yields an empty vector.
std::vector<std::byte> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto* first = reinterpret_cast<const std::byte*>(bytes.data());
    return {first, first + bytes.size()};
}

// Names are sorted so that comparisons do not depend on the order the directory lists them in.
std::vector<std::string> FolderContents(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Two small songs as tracks 1 and 2, exported into a scratch folder.
class TrackExportTest : public testing::Test {
  protected:
    void SetUp() override {
        // The folder is named after the test, and anything left by an earlier run is removed
        // before it is recreated.
        scratch_ = fs::temp_directory_path() /
                   ("vantrel-export-test-" +
                    std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
        // "out" is not created here, so the export must make it; KeepsNothingWhenATrackFails
        // checks that the export also removes it.
        folder_ = scratch_ / "out";
        chords_ = FixtureModule("chords");
        blip_ = FixtureModule("blip");
        // The tracks hold spans into chords_ and blip_, so those vectors must stay alive and
        // unchanged while tracks_ is in use.
        tracks_ = {{1, "Chords", "Pixelfox", std::as_bytes(std::span(chords_)), "xm"},
                   {2, "Blip", "Moxie", std::as_bytes(std::span(blip_)), "xm"}};
        settings_.render = {kRate, true};
        // With two threads both tracks can render at once, so their order of completion may vary
        // from run to run.
        settings_.threads = 2;
    }
    void TearDown() override { fs::remove_all(scratch_); }

    ExportOutcome Export() {
        // done_ is cleared so that each call's reports stand on their own.
        done_.clear();
        return music::ExportTracks(
            tracks_, album_, folder_, settings_,
            [this](const music::ExportedTrack& track) { done_[track.track->number] = track.done; },
            stop_);
    }

    fs::path scratch_, folder_;
    std::vector<uint8_t> chords_, blip_;
    std::vector<music::ExportTrack> tracks_;
    // The album fields surface in the ALBUM, TRACKTOTAL, DATE and LICENSE tags checked below.
    music::AlbumTags album_{"Album", 2, "2026-12-14", "CC BY 4.0"};
    music::ExportSettings settings_;
    std::atomic<bool> stop_{false};
    std::map<int, int> done_;  // track number -> its place in the order of completion
};

TEST_F(TrackExportTest, WritesEachModuleAsGivenAndItsTaggedRendering) {
    const ExportOutcome outcome = Export();
    ASSERT_EQ(outcome.result, ExportOutcome::Result::kDone) << outcome.reason;
    EXPECT_EQ(FolderContents(folder_), (std::vector<std::string>{"01 Chords.flac", "01 Chords.xm",
                                                                 "02 Blip.flac", "02 Blip.xm"}))
        << "no temporary file may stay";
    // The module file must be the given bytes, unchanged.
    EXPECT_TRUE(ReadFile(folder_ / "01 Chords.xm") ==
                std::vector<std::byte>(tracks_[0].module.begin(), tracks_[0].module.end()));
    EXPECT_TRUE(ReadFile(folder_ / "02 Blip.xm") ==
                std::vector<std::byte>(tracks_[1].module.begin(), tracks_[1].module.end()));
    const DecodedFlac blip = DecodeFlac(ReadFile(folder_ / "02 Blip.flac"));
    ASSERT_TRUE(blip.ok);
    EXPECT_EQ(blip.comments, (std::vector<std::string>{"TITLE=Blip", "ARTIST=Moxie", "ALBUM=Album",
                                                       "TRACKNUMBER=2", "TRACKTOTAL=2",
                                                       "DATE=2026-12-14", "LICENSE=CC BY 4.0"}));
    // The FLAC holds exactly one pass of the song, as libopenmpt measures it.
    EXPECT_EQ(blip.total_frames, OnePassFrames(blip_));
    EXPECT_EQ(done_.size(), 2u) << "one report per track";
    // Completion places 1 and 2 sum to 3, whichever track the threads finish first.
    EXPECT_EQ(done_[1] + done_[2], 3) << "counted 1 and 2";
}

TEST_F(TrackExportTest, WritesNothingWhenAnyTargetExists) {
    fs::create_directories(folder_);
    // A single existing target is enough to stop the whole export before anything is written.
    std::ofstream(folder_ / "02 Blip.flac") << "mine";
    const ExportOutcome outcome = Export();
    EXPECT_EQ(outcome.result, ExportOutcome::Result::kFilesExist);
    EXPECT_EQ(outcome.files, std::vector<fs::path>{folder_ / "02 Blip.flac"});
    EXPECT_EQ(FolderContents(folder_), std::vector<std::string>{"02 Blip.flac"});
    std::ifstream in(folder_ / "02 Blip.flac");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
    // No track is reported done when the export is refused.
    EXPECT_TRUE(done_.empty());
}

// A track that cannot be rendered fails the export after the other track's files may already
// be in place: those go again, and so does the folder the export made.
TEST_F(TrackExportTest, KeepsNothingWhenATrackFails) {
    // These bytes make RenderOnePass give nothing, so track 2 fails to render.
    const std::vector<uint8_t> junk(4000, 0x5a);
    tracks_[1].module = std::as_bytes(std::span(junk));
    const ExportOutcome outcome = Export();
    EXPECT_EQ(outcome.result, ExportOutcome::Result::kFailed);
    // files names the failing track's rendering.
    EXPECT_EQ(outcome.files, std::vector<fs::path>{folder_ / "02 Blip.flac"});
    EXPECT_FALSE(outcome.reason.empty());
    // The folder the export created is removed along with any files already written into it.
    EXPECT_FALSE(fs::exists(folder_));
}

TEST_F(TrackExportTest, NamesTheFolderWhenItCannotBeMade) {
    // A plain file sits where a folder is needed, so "out" cannot be created beneath it.
    std::ofstream(scratch_ / "file") << "not a folder";
    folder_ = scratch_ / "file" / "out";
    const ExportOutcome outcome = Export();
    EXPECT_EQ(outcome.result, ExportOutcome::Result::kFailed);
    // files names the folder that could not be made.
    EXPECT_EQ(outcome.files, std::vector<fs::path>{folder_});
}

TEST_F(TrackExportTest, KeepsWhatWasThereAndNothingOfItsOwnWhenStopped) {
    fs::create_directories(folder_);
    std::ofstream(folder_ / "notes.txt") << "mine";
    // Stop is raised before the export starts.
    stop_ = true;
    EXPECT_EQ(Export().result, ExportOutcome::Result::kInterrupted);
    // The folder existed beforehand, so it stays, together with the file that was already there.
    EXPECT_EQ(FolderContents(folder_), std::vector<std::string>{"notes.txt"});
}

TEST(WriteNewFile, LeavesAFileThatExistsAsItIs) {
    const fs::path folder = fs::temp_directory_path() / "vantrel-new-file-test";
    fs::remove_all(folder);
    fs::create_directories(folder);
    // "old" is 3 bytes; the size checks below show the file was not overwritten.
    std::ofstream(folder / "a") << "old";
    const std::byte bytes[] = {std::byte{1}, std::byte{2}};
    // A refusal comes back as a message, and success as an empty string.
    EXPECT_EQ(music::WriteNewFile(folder / "a", bytes), "the file exists");
    EXPECT_EQ(music::WriteNewFile(folder / "b", bytes), "");
    EXPECT_EQ(FolderContents(folder), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(fs::file_size(folder / "a"), 3u);
    EXPECT_EQ(fs::file_size(folder / "b"), 2u);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace vantrel::test
