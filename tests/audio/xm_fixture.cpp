/*
 * Serialises XmSong values into XM module bytes. WriteXm lays down the file header and order
 * table, then each pattern packed cell by cell, then one instrument whose looped 8-bit sine is
 * stored as deltas. ByteWriter appends every field little-endian into one growing buffer, so the
 * file's layout rests only on the order of the calls. ChordSong and BlipSong build the songs:
 * ChordPattern fills chord rows with Note cells and leaves the other rows empty, so the looped
 * sample keeps sounding.
 */
#include "tests/audio/xm_fixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel::test {
namespace {

class ByteWriter {
  public:
    void U8(uint32_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
    // Low byte first: U32(0x12345678) appends 78 56 34 12.
    void U16(uint32_t v) {
        U8(v & 0xFF);
        U8(v >> 8);
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    // A fixed-width text field, padded with zeros.
    void Text(const std::string& s, size_t width) {
        // Longer strings are cut to width with no terminating zero.
        for (size_t i = 0; i < width; ++i) U8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    }
    void Zeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
    void Append(const std::vector<uint8_t>& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
    size_t size() const { return bytes_.size(); }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
};

// Packed cells: a leading byte with bit 7 set says which of the five fields follow.
std::vector<uint8_t> PackPattern(const XmPattern& p, int channels) {
    ByteWriter w;
    for (int row = 0; row < p.rows; ++row) {
        for (int ch = 0; ch < channels; ++ch) {
            XmCell c;
            // Rows or channels missing from cells are written as empty cells.
            if (row < static_cast<int>(p.cells.size()) &&
                ch < static_cast<int>(p.cells[row].size()))
                c = p.cells[row][ch];
            const uint8_t fields[5] = {c.note, c.instrument, c.volume, c.effect, c.param};
            uint8_t mask = 0;
            for (int i = 0; i < 5; ++i)
                if (fields[i] != 0) mask |= static_cast<uint8_t>(1u << i);
            // An empty cell still takes one byte, 0x80. Note 49, instrument 1 and volume 0x38 give
            // mask 7, so the bytes are 0x87, 49, 1, 0x38.
            w.U8(0x80u | mask);
            for (int i = 0; i < 5; ++i)
                if (fields[i] != 0) w.U8(fields[i]);
        }
    }
    return w.Take();
}

// 8-bit sample data is stored as differences between neighbouring values.
std::vector<uint8_t> SineSampleDeltas(int period, int amplitude) {
    std::vector<uint8_t> out;
    int8_t previous = 0;
    for (int i = 0; i < period; ++i) {
        const double phase = 2.0 * std::numbers::pi * i / period;
        const auto value = static_cast<int8_t>(std::lround(amplitude * std::sin(phase)));
        // The difference is taken in int and wrapped to a byte; a reader that sums modulo 256 gets
        // the values back. The first delta is the first value itself.
        out.push_back(static_cast<uint8_t>(value - previous));
        previous = value;
    }
    return out;
}

void WriteInstrument(ByteWriter& w, const XmSong& song) {
    const std::vector<uint8_t> deltas = SineSampleDeltas(song.sample_period, song.sample_amplitude);
    constexpr uint32_t kInstrumentHeaderSize = 263;
    const size_t start = w.size();
    w.U32(kInstrumentHeaderSize);
    w.Text("sine", 22);
    w.U8(0);                 // type
    w.U16(1);                // samples
    w.U32(40);               // sample header size
    w.Zeros(96);             // every note plays sample 0
    w.Zeros(48 + 48);        // volume and panning envelope points
    w.Zeros(2 + 6 + 2 + 4);  // point counts, sustain/loop points, envelope types (off), vibrato
    w.U16(0);                // fade-out
    // The fields above take 241 bytes, so 22 zero bytes bring the header to the 263 it declares,
    // counted from its own size field.
    w.Zeros(kInstrumentHeaderSize - (w.size() - start));

    w.U32(static_cast<uint32_t>(deltas.size()));  // length in bytes
    w.U32(0);                                     // loop start
    w.U32(static_cast<uint32_t>(deltas.size()));  // loop length: the whole period
    w.U8(64);                                     // volume
    w.U8(0);                                      // finetune
    w.U8(1);                                      // forward loop, 8-bit
    w.U8(128);                                    // panning: centre
    w.U8(0);                                      // relative note
    // Completes the 40-byte sample header declared above, before the 22-byte name.
    w.U8(0);
    w.Text("sine", 22);
    w.Append(deltas);
}

XmCell Note(int note) {
    XmCell c;
    c.note = static_cast<uint8_t>(note);
    c.instrument = 1;
    // Sets volume 40 of 64 through the volume column.
    c.volume = 0x10 + 40;
    return c;
}

XmPattern ChordPattern(int rows, int channels,
                       const std::vector<std::pair<int, std::vector<int>>>& chords) {
    XmPattern p;
    p.rows = rows;
    p.cells.assign(rows, std::vector<XmCell>(channels));
    for (const auto& [row, notes] : chords) {
        for (int ch = 0; ch < channels; ++ch) {
            // Channel ch plays notes[ch % n], raised 12 semitones for each full set of n channels
            // before it and capped at note 96: with four notes, channel 5 plays notes[1] + 12.
            const int octave = ch / static_cast<int>(notes.size());
            p.cells[row][ch] = Note(std::min(96, notes[ch % notes.size()] + 12 * octave));
        }
    }
    return p;
}

}  // namespace

std::vector<uint8_t> WriteXm(const XmSong& song) {
    ByteWriter w;
    w.Text("Extended Module: ", 17);
    w.Text(song.name, 20);
    w.U8(0x1A);
    w.Text("vantrel tests", 20);
    w.U16(0x0104);
    // A 4-byte size, eight 16-bit fields and the 256-byte order table make 276.
    w.U32(276);  // header size, counted from this field
    w.U16(static_cast<uint32_t>(song.order.size()));
    w.U16(song.restart);
    w.U16(static_cast<uint32_t>(song.channels));
    w.U16(static_cast<uint32_t>(song.patterns.size()));
    w.U16(1);  // instruments
    w.U16(song.linear_frequencies ? 1 : 0);
    w.U16(static_cast<uint32_t>(song.speed));
    w.U16(static_cast<uint32_t>(song.bpm));
    // Orders past 256 are dropped; unused entries are zero.
    for (size_t i = 0; i < 256; ++i) w.U8(i < song.order.size() ? song.order[i] : 0);

    for (const XmPattern& p : song.patterns) {
        const std::vector<uint8_t> packed = PackPattern(p, song.channels);
        // 9 bytes: this size, the packing type and two 16-bit counts.
        w.U32(9);  // pattern header size
        w.U8(0);   // packing type
        w.U16(static_cast<uint32_t>(p.rows));
        w.U16(static_cast<uint32_t>(packed.size()));
        w.Append(packed);
    }
    // Written once, matching the instrument count of 1 above.
    WriteInstrument(w, song);
    return w.Take();
}

XmSong ChordSong(int transpose, int channels) {
    const int t = transpose;
    XmSong song;
    song.channels = channels;
    // Each chord stacks 4, 7 and 12 semitones over its lowest note; rows 0 and 4 of each pattern
    // strike one.
    song.patterns.push_back(ChordPattern(
        8, channels,
        {{0, {49 + t, 53 + t, 56 + t, 61 + t}}, {4, {46 + t, 50 + t, 53 + t, 58 + t}}}));
    song.patterns.push_back(ChordPattern(
        8, channels,
        {{0, {44 + t, 48 + t, 51 + t, 56 + t}}, {4, {47 + t, 51 + t, 54 + t, 59 + t}}}));
    song.order = {0, 1};
    return song;
}

XmSong BlipSong() {
    XmSong song;
    song.speed = 3;
    song.patterns.push_back(ChordPattern(4, 4, {{0, {49, 53, 56, 61}}}));
    song.order = {0};
    return song;
}

}  // namespace vantrel::test
