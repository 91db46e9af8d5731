// The track check's measurements on small compiled songs, its spectrogram, and its verdict on
// a table of measured tracks around each limit.
#include "tools/trackcheck/track_stats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/modwriter/song_compiler.h"

namespace vantrel::trackcheck {
namespace {

// 4 channels; notes only in channels 1 and 3; two orders of 16 rows at 0.12 s a row.
std::string Song(int volume) {
    // Speed 6 at tempo 125 gives 6 ticks of 2.5/125 s, the 0.12 s row. Orders 0 0 play pattern 0
    // twice. Row 00 starts notes with instrument 01 in channels 1 and 3 and row 08 stops them with
    // a note-off; channels 2 and 4 hold no note, so both count as silent. Only the instrument's
    // volume changes between calls.
    return "format xm\nchannels 4\nspeed 6\ntempo 125\norders 0 0\n"
           "instrument 1\n  wave square\n  length 0.5\n  loop forward\n  volume " +
           std::to_string(volume) +
           "\npattern 0 rows 16\n00 | C-5 01 | ... .. ... F06 | E-5 01\n08 | === | | ===\n";
}

TEST(Measure, LengthChannelsAndSilentChannels) {
    // Two orders of 16 rows: 32 rows at 0.12 s, 3.84 s in all.
    const TrackStats t = Measure("01.xm", modwriter::CompileSong(Song(64)).bytes);
    EXPECT_EQ(t.name, "01.xm");
    EXPECT_EQ(t.channels, 4);
    EXPECT_NEAR(t.duration_seconds, 32 * 0.12, 0.01);
    // Channels are numbered from 1, as in the song text.
    EXPECT_EQ(t.silent_channels, (std::vector<int>{2, 4}));
    EXPECT_LT(t.sound.rms_dbfs, t.sound.peak_dbfs);
    // The note stops at row 8 of 16 and starts again with the song: half a pattern of silence
    // at the seam, and no change of level across it.
    EXPECT_NEAR(t.sound.seam_gap_seconds, 8 * 0.12, 0.03);
}

TEST(Measure, HalfTheVolumeIsSixDecibelsDown) {
    // Volume 32 against 64 halves the amplitude, 20 log10(2) ≈ 6.02 dB down, and peak, RMS and
    // loudness must each show it within 0.5.
    const TrackStats full = Measure("a", modwriter::CompileSong(Song(64)).bytes);
    const TrackStats half = Measure("b", modwriter::CompileSong(Song(32)).bytes);
    EXPECT_NEAR(full.sound.peak_dbfs - half.sound.peak_dbfs, 6.02, 0.5);
    EXPECT_NEAR(full.sound.rms_dbfs - half.sound.rms_dbfs, 6.02, 0.5);
    EXPECT_NEAR(full.sound.loudness_lufs - half.sound.loudness_lufs, 6.02, 0.5);
}

TEST(Measure, DrawsASpectrogramWithSox) {
    const std::filesystem::path dir = ::testing::TempDir() + "trackcheck_spectrogram";
    std::filesystem::create_directories(dir);
    const std::string png = (dir / "01.xm.png").string();
    // Removed first so a file left by an earlier run cannot pass the size and PNG-signature checks
    // below.
    std::filesystem::remove(png);
    Measure("01.xm", modwriter::CompileSong(Song(64)).bytes, png);
    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST(Measure, ASpectrogramThatCannotBeWrittenIsAnError) {
    // The path lies in a folder that does not exist, so the image cannot be written.
    EXPECT_THROW(
        Measure("01.xm", modwriter::CompileSong(Song(64)).bytes, "/nonexistent-folder/01.xm.png"),
        std::runtime_error);
}

TEST(Measure, UnreadableBytesAreAnError) {
    // A hundred identical bytes that do not form a song must throw.
    EXPECT_THROW(Measure("junk.xm", std::vector<uint8_t>(100, 0x55)), std::runtime_error);
}

// A track inside every limit the table tests, with loudness and length set per case: 200 s lies
// between 150 and 270 s, the peak under -0.5 dBFS, a range of 6 over 3 LU, a dip of 8 over 6 LU,
// width 0.08 over 0.03, and a click figure under 0 dB.
TrackStats Good(const std::string& name, double lufs = -18.0, double seconds = 200.0) {
    TrackStats t;
    t.name = name;
    t.duration_seconds = seconds;
    t.channels = 4;
    t.sound.peak_dbfs = -3.0;
    t.sound.loudness_lufs = lufs;
    t.sound.loudness_range_lu = 6.0;
    t.sound.section_dip_lu = 8.0;
    t.sound.width = 0.08;
    t.sound.centroid_hz = 600.0;
    t.sound.air_db = -30.0;
    t.sound.seam_click_db = -6.0;
    return t;
}

// Problems are matched as substrings of the reported lines, in order, so a case gives only the
// part it cares about; whole_disk also asks for the checks over the whole set.
struct Verdict {
    const char* what;
    std::vector<TrackStats> tracks;
    std::vector<std::string> problems;  // each a part of one reported line, in order
    bool whole_disk = false;
};

// Applies one change to a copy and returns it as a one-track list; the several-faults case takes
// element [0] of two such lists to combine them.
std::vector<TrackStats> With(TrackStats t, void (*change)(TrackStats&)) {
    change(t);
    return {t};
}

// 14 tracks of `seconds` each; the first `dull` of them dark and without air.
std::vector<TrackStats> Disk(double seconds, size_t dull = 0) {
    // All share one name and -16 LUFS, so no loudness spread is reported; only length and dullness
    // vary between cases.
    std::vector<TrackStats> disk(14, Good("nn.xm", -16.0, seconds));
    for (size_t i = 0; i < dull; ++i) {
        disk[i].sound.centroid_hz = 400.0;
        disk[i].sound.air_db = -50.0;
    }
    return disk;
}

// Limits are inclusive: 150 and 270 s, -0.5 dBFS, 3 LU, 6 LU, 0.03, 0.005 and a 0.05 s gap pass,
// values just past them fail. The spread of -15.5 against -18 is 2.5 LU. A disk of 14 × 193 s is
// 2702 s, just over 45 min; 14 × 190 s is 2660 s, 44.3 min. With 7 dull tracks the sorted
// centroids have 400 and 600 Hz as the middle two, a median of 500 Hz, and only 7 tracks keep air
// at -30 dB; with 6 dull the middle two are both 600 Hz and 8 tracks have air.
const Verdict kVerdicts[] = {
    {"all within limits", {Good("01.xm", -18.0), Good("02.it", -16.5)}, {}},
    {"exactly 150 s", With(Good("01.xm"), [](TrackStats& t) { t.duration_seconds = 150.0; }), {}},
    {"too short",
     With(Good("01.xm"), [](TrackStats& t) { t.duration_seconds = 149.9; }),
     {"01.xm: plays 149.9 s, less than 150 s"}},
    {"exactly 270 s", With(Good("01.xm"), [](TrackStats& t) { t.duration_seconds = 270.0; }), {}},
    {"too long",
     With(Good("01.xm"), [](TrackStats& t) { t.duration_seconds = 270.1; }),
     {"01.xm: plays 270.1 s, more than 270 s"}},
    {"peak exactly at the limit",
     With(Good("01.xm"), [](TrackStats& t) { t.sound.peak_dbfs = -0.5; }),
     {}},
    {"peak too high",
     With(Good("01.xm"), [](TrackStats& t) { t.sound.peak_dbfs = -0.2; }),
     {"01.xm: peak -0.20 dBFS"}},
    {"loudness range exactly 3 LU",
     With(Good("01.xm"), [](TrackStats& t) { t.sound.loudness_range_lu = 3.0; }),
     {}},
    {"too even in loudness",
     With(Good("01.xm"), [](TrackStats& t) { t.sound.loudness_range_lu = 2.9; }),
     {"01.xm: loudness range 2.9 LU, less than 3 LU"}},
    {"a 6 LU dip", With(Good("01.xm"), [](TrackStats& t) { t.sound.section_dip_lu = 6.0; }), {}},
    {"no real contrast",
     With(Good("01.xm"), [](TrackStats& t) { t.sound.section_dip_lu = 5.9; }),
     {"01.xm: its quietest section lies 5.9 LU under its loudest"}},
    {"width exactly 0.03", With(Good("01.xm"), [](TrackStats& t) { t.sound.width = 0.03; }), {}},
    {"too narrow",
     With(Good("01.xm"), [](TrackStats& t) { t.sound.width = 0.029; }),
     {"01.xm: width 0.029, less than 0.03"}},
    {"DC exactly at the limit", With(Good("01.xm"), [](TrackStats& t) { t.sound.dc = 0.005; }), {}},
    {"too much DC",
     With(Good("01.xm"), [](TrackStats& t) { t.sound.dc = 0.0051; }),
     {"01.xm: DC 0.0051, more than 0.005"}},
    {"a 0.05 s gap at the seam",
     With(Good("01.xm"), [](TrackStats& t) { t.sound.seam_gap_seconds = 0.05; }),
     {}},
    {"a longer gap at the seam",
     With(Good("01.xm"), [](TrackStats& t) { t.sound.seam_gap_seconds = 0.06; }),
     {"01.xm: silent for 0.06 s at the loop seam"}},
    {"a click at the seam",
     With(Good("01.xm"), [](TrackStats& t) { t.sound.seam_click_db = 0.0; }),
     {"01.xm: clicks at the loop seam: 0.0 dB"}},
    {"silent channels",
     With(Good("03.xm"),
          [](TrackStats& t) {
              // Channel numbers are listed comma-separated in the reported line.
              t.silent_channels = {2, 7};
          }),
     {"03.xm: no note in channels 2, 7"}},
    {"spread of exactly 2 LU", {Good("01.xm", -18.0), Good("02.it", -16.0)}, {}},
    {"spread over 2 LU",
     {Good("01.xm", -18.0), Good("02.it", -15.5), Good("03.xm", -16.0)},
     {"loudness spread 2.50 LU, more than 2 LU: 02.it is loudest (-15.5 LUFS), 01.xm quietest"}},
    {"several faults",
     {With(Good("01.xm"), [](TrackStats& t) { t.duration_seconds = 10; })[0],
      With(Good("02.xm"), [](TrackStats& t) { t.silent_channels = {4}; })[0]},
     {"01.xm: plays 10.0 s", "02.xm: no note in channel 4"}},
    {"a disk of 45 minutes", Disk(193.0), {}, true},
    {"a short disk", Disk(190.0), {"the disk plays 44.3 min, less than 45 min"}, true},
    {"a short set that is not the whole disk", Disk(190.0), {}, false},
    {"a disk with 6 dull tracks of 14", Disk(200.0, 6), {}, true},
    {"a disk with 7 dull tracks of 14",
     Disk(200.0, 7),
     {"the disk's median centroid is 500 Hz, under 550 Hz",
      "7 tracks have air (power above 11 kHz at -35 dB or more), fewer than 8"},
     true},
};

void PrintTo(const Verdict& v, std::ostream* os) {
    *os << v.what;
}

class Verdicts : public ::testing::TestWithParam<Verdict> {};

TEST_P(Verdicts, ReportEachFault) {
    const std::vector<std::string> got = Problems(GetParam().tracks, GetParam().whole_disk);
    // The count is asserted first, so the loop below never indexes past either list; on a mismatch
    // the first reported line is printed.
    ASSERT_EQ(got.size(), GetParam().problems.size()) << (got.empty() ? "" : got[0]);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NE(got[i].find(GetParam().problems[i]), std::string::npos) << got[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Verdicts, ::testing::ValuesIn(kVerdicts));

}  // namespace
}  // namespace vantrel::trackcheck
