// The two fixture songs compiled and read back by libopenmpt and libxmp: both readers must see
// the song as written (format, channels, frequency table, orders, pattern cells, instrument
// mode, note-sample maps, sample depths, loops and frames).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>

#include "tests/modwriter/module_readers.h"
#include "tools/modwriter/song_compiler.h"
#include "tools/modwriter/song_parser.h"
#include "tools/modwriter/synth.h"

namespace vantrel::modwriter {
namespace {

using testing::XmpModule;

// Reads the whole file as bytes. A missing file yields an empty string, which SetUp refuses.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(VANTREL_FIXTURES) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What each reader should report for one fixture song, beyond what the parsed song itself holds.
struct Fixture {
    const char* file;
    const char* openmpt_type;
    const char* xmp_type;  // part of libxmp's format name
    // Effects as libopenmpt shows them, by (pattern, row, channel): the IT song's XM-style
    // effects must arrive as IT commands.
    std::map<std::tuple<int, int, int>, std::string> effects;
};

// The effect strings are libopenmpt's effect letter followed by its parameter text, for example
// "A04".
const Fixture kFixtures[] = {
    {"tiny.song",
     "xm",
     "XM",
     {{{0, 4, 1}, "401"}, {{0, 8, 0}, "A04"}, {{1, 0, 1}, "302"}, {{1, 4, 0}, "EC0"}}},
    {"tiny-it.song",
     "it",
     "IT",
     {{{0, 2, 1}, "D04"},
      {{0, 6, 0}, "H01"},
      {{1, 0, 0}, "D2F"},
      {{1, 0, 1}, "A08"},
      {{1, 3, 0}, "C00"}}},
};

void PrintTo(const Fixture& f, std::ostream* os) {
    *os << f.file;
}

// Turns the song's special note values into libxmp's key constants. Ordinary notes pass through
// unchanged, so both sides number notes the same way.
int XmpNote(uint8_t note) {
    switch (note) {
        case kNoteOff:
            return XMP_KEY_OFF;
        case kNoteCut:
            return XMP_KEY_CUT;
        case kNoteFade:
            return XMP_KEY_FADE;
        default:
            return note;
    }
}

class ReadersAgree : public ::testing::TestWithParam<Fixture> {
  protected:
    // The same text is parsed into song_, the reference every test compares against, and compiled
    // into the bytes both readers load. The frame comparisons use song_ after
    // SynthesiseInstruments has run on it.
    void SetUp() override {
        const std::string text = ReadFixture(GetParam().file);
        ASSERT_FALSE(text.empty()) << GetParam().file;
        song_ = ParseSong(text);
        SynthesiseInstruments(song_);
        bytes_ = CompileSong(text).bytes;
    }
    Song song_;
    std::vector<uint8_t> bytes_;
};

TEST_P(ReadersAgree, SongHeader) {
    openmpt::module mpt(bytes_);
    XmpModule xmp(bytes_);
    ASSERT_TRUE(xmp.loaded());

    EXPECT_EQ(mpt.get_metadata("type"), GetParam().openmpt_type);
    // libxmp's type is a longer format name, so only a substring is required.
    EXPECT_NE(std::string(xmp.mod().type).find(GetParam().xmp_type), std::string::npos)
        << xmp.mod().type;
    EXPECT_EQ(mpt.get_metadata("title"), song_.title);
    EXPECT_EQ(std::string(xmp.mod().name), song_.title);
    EXPECT_EQ(mpt.get_num_channels(), song_.channels);
    EXPECT_EQ(xmp.mod().chn, song_.channels);
    EXPECT_EQ(xmp.mod().spd, song_.speed);
    EXPECT_EQ(xmp.mod().bpm, song_.tempo);

    std::vector<int> mpt_orders;
    // libopenmpt gives orders one index at a time, so they are collected into a vector for a
    // single comparison.
    for (int o = 0; o < mpt.get_num_orders(); ++o) mpt_orders.push_back(mpt.get_order_pattern(o));
    EXPECT_EQ(mpt_orders, song_.orders);
    EXPECT_EQ(xmp.orders(), song_.orders);
    EXPECT_EQ(xmp.mod().rst, song_.restart);
}

TEST_P(ReadersAgree, PatternCells) {
    openmpt::module mpt(bytes_);
    XmpModule xmp(bytes_);
    ASSERT_TRUE(xmp.loaded());
    // The reader must hold at least the song's patterns. Only the song's own patterns are walked
    // below.
    ASSERT_GE(mpt.get_num_patterns(), static_cast<int>(song_.patterns.size()));
    // A copy is taken because each expectation is erased once matched. Anything left over means an
    // expected effect landed on a cell the song leaves empty.
    auto effects = GetParam().effects;
    for (size_t p = 0; p < song_.patterns.size(); ++p) {
        const Pattern& pattern = song_.patterns[p];
        const int pat = static_cast<int>(p);
        ASSERT_EQ(mpt.get_pattern_num_rows(pat), pattern.rows);
        ASSERT_EQ(xmp.mod().xxp[p]->rows, pattern.rows);
        for (int r = 0; r < pattern.rows; ++r) {
            for (int c = 0; c < song_.channels; ++c) {
                SCOPED_TRACE("pattern " + std::to_string(p) + " row " + std::to_string(r) +
                             " channel " + std::to_string(c));
                // Row-major: with 4 channels, row 2 channel 1 is cell 9.
                const Cell& cell = pattern.cells[static_cast<size_t>(r) * song_.channels + c];
                // libxmp keeps each pattern's channels as separate tracks: index[c] picks the
                // track, and event[r] picks the row within it.
                const xmp_event& ev = xmp.mod().xxt[xmp.mod().xxp[p]->index[c]]->event[r];
                EXPECT_EQ(
                    mpt.get_pattern_row_channel_command(pat, r, c, openmpt::module::command_note),
                    cell.note);
                EXPECT_EQ(ev.note, XmpNote(cell.note));
                EXPECT_EQ(mpt.get_pattern_row_channel_command(pat, r, c,
                                                              openmpt::module::command_instrument),
                          cell.instrument);
                EXPECT_EQ(ev.ins, cell.instrument);
                // The volume column is checked only for cells whose volume command is 'v'.
                if (cell.volume_command == 'v') {
                    EXPECT_EQ(mpt.format_pattern_row_channel_command(
                                  pat, r, c, openmpt::module::command_volumeffect),
                              "v");
                    EXPECT_EQ(mpt.get_pattern_row_channel_command(pat, r, c,
                                                                  openmpt::module::command_volume),
                              cell.volume_value);
                    EXPECT_EQ(ev.vol, cell.volume_value + 1);  // libxmp counts volumes from 1
                }
                const std::string effect = mpt.format_pattern_row_channel_command(
                                               pat, r, c, openmpt::module::command_effect) +
                                           mpt.format_pattern_row_channel_command(
                                               pat, r, c, openmpt::module::command_parameter);
                auto want = effects.find({pat, r, c});
                if (want != effects.end()) {
                    EXPECT_EQ(effect, want->second);
                    effects.erase(want);
                } else if (cell.effect == 'C' && song_.format == Format::kIt) {
                    EXPECT_EQ(mpt.get_pattern_row_channel_command(pat, r, c,
                                                                  openmpt::module::command_volume),
                              std::min<int>(cell.parameter, 64));
                    EXPECT_EQ(ev.vol, std::min<int>(cell.parameter, 64) + 1);
                } else {
                    // Any cell with an effect must have an expectation in the fixture, so new
                    // fixture effects cannot go unchecked.
                    EXPECT_EQ(cell.effect, 0) << "a fixture effect with no expectation";
                }
            }
        }
    }
    EXPECT_TRUE(effects.empty()) << "expected effects on empty cells";
}

TEST_P(ReadersAgree, InstrumentsAndSamples) {
    openmpt::module mpt(bytes_);
    XmpModule xmp(bytes_);
    ASSERT_TRUE(xmp.loaded());
    // Both readers count samples across all instruments, so the expected count is the sum over
    // instruments.
    size_t total = 0;
    for (const Instrument& ins : song_.instruments) total += ins.samples.size();
    // Instrument mode: libopenmpt reports instruments only when the module uses them.
    EXPECT_EQ(mpt.get_num_instruments(), static_cast<int>(song_.instruments.size()));
    EXPECT_EQ(xmp.mod().ins, static_cast<int>(song_.instruments.size()));
    EXPECT_EQ(mpt.get_num_samples(), static_cast<int>(total));
    ASSERT_EQ(xmp.mod().smp, static_cast<int>(total));

    // Position of the current sample in that flat list. It advances once per sample in instrument
    // order, so each instrument's samples follow the previous one's.
    int global = 0;
    for (size_t i = 0; i < song_.instruments.size(); ++i) {
        const Instrument& ins = song_.instruments[i];
        const xmp_instrument& xi = xmp.mod().xxi[i];
        SCOPED_TRACE("instrument " + std::to_string(i + 1));
        EXPECT_EQ(mpt.get_instrument_names()[i], ins.name);
        ASSERT_EQ(xi.nsm, static_cast<int>(ins.samples.size()));
        // XM maps notes C-1..B-8 only.
        const int lo = song_.format == Format::kXm ? 13 : 1;
        const int hi = song_.format == Format::kXm ? 108 : 120;
        for (int note = lo; note <= hi; ++note) {
            // map gives the instrument's own sample index for the note, and sub[].sid the flat
            // sample number. With keymap value 1 in an instrument whose first sample is flat
            // number 3, sid must be 4.
            const int sub = xi.map[note - 1].ins;
            ASSERT_LT(sub, xi.nsm) << "note " << note;
            EXPECT_EQ(xi.sub[sub].sid, global + ins.keymap[note - 1]) << "note " << note;
        }
        for (const Sample& s : ins.samples) {
            const xmp_sample& xs = xmp.mod().xxs[global];
            SCOPED_TRACE("sample " + std::to_string(global + 1));
            EXPECT_EQ((xs.flg & XMP_SAMPLE_16BIT) != 0, s.sixteen_bit);
            ASSERT_EQ(xs.len, static_cast<int>(s.frames.size()));
            EXPECT_EQ((xs.flg & XMP_SAMPLE_LOOP) != 0, s.loop != LoopType::kNone);
            EXPECT_EQ((xs.flg & XMP_SAMPLE_LOOP_BIDIR) != 0, s.loop == LoopType::kPingPong);
            // For a looped sample, frames past the loop end are left uncompared.
            size_t checked = s.frames.size();
            if (s.loop != LoopType::kNone) {
                EXPECT_EQ(xs.lps, static_cast<int>(s.loop_start));
                EXPECT_EQ(xs.lpe, static_cast<int>(s.loop_end));
                checked = s.loop_end;
            }
            ASSERT_NE(xs.data, nullptr);
            size_t differing = 0;
            for (size_t f = 0; f < checked; ++f) {
                // The raw sample data is read as 16-bit or 8-bit signed frames according to the
                // song's depth.
                const int got = s.sixteen_bit ? reinterpret_cast<const int16_t*>(xs.data)[f]
                                              : reinterpret_cast<const int8_t*>(xs.data)[f];
                if (got != s.frames[f]) ++differing;
            }
            EXPECT_EQ(differing, 0u);
            ++global;
        }
    }
}

// Test names come from the libopenmpt type, giving "xm" and "it".
INSTANTIATE_TEST_SUITE_P(Fixtures, ReadersAgree, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::string(info.param.openmpt_type); });

}  // namespace
}  // namespace vantrel::modwriter
