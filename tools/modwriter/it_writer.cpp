/*
 * Turns a compiled Song into the bytes of an IT module in instrument mode. WriteIt first checks
 * the counts IT can hold and flattens every instrument's samples into one numbered list. It then
 * packs each pattern, where Translate maps each cell to IT's note, volume-column and
 * lettered-command values, and compresses each sample. Only after that does it lay out the header,
 * the order list and a table of offsets left as zeros. Instruments, sample headers, sample data
 * and patterns follow, each offset patched in as its block lands. Any cell or limit IT cannot
 * express throws SongError before a byte is returned.
 */
#include "tools/modwriter/it_writer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/modwriter/byte_buffer.h"
#include "tools/modwriter/it_compress.h"

namespace vantrel::modwriter {
namespace {

// Fixed size of one new-format instrument: 64 bytes of header, 240 of note-sample table and three
// 82-byte envelopes make 550, padded by 4 zero bytes.
constexpr size_t kInstrumentSize = 554;
// An instrument's note-sample table names a sample in one byte: 1 to 255, 0 for none.
constexpr size_t kMostSamples = 255;

struct ItCell {
    int note = -1;  // stored note or -1
    int instrument = 0;
    int volume = -1;  // stored volume-column byte or -1
    int command = 0;  // 1..26 for A..Z, 0 none
    int parameter = 0;
};

int Letter(char c) {
    return c - 'A' + 1;
}

// Maps one cell; `line` is the source line used in every SongError. The note 0 stays -1 (absent),
// and a real note n is stored as n - 1, so note 1 becomes IT note 0.
ItCell Translate(const Cell& c, int line) {
    ItCell it;
    auto fail = [line](const std::string& what) -> void { throw SongError(line, what); };
    if (c.note == kNoteOff) {
        it.note = 255;
    } else if (c.note == kNoteCut) {
        it.note = 254;
    } else if (c.note == kNoteFade) {
        it.note = 246;
    } else if (c.note) {
        it.note = c.note - 1;
    }
    it.instrument = c.instrument;

    const int v = c.volume_value;
    // The eight small volume-column commands each own ten values, base to base + 9; for example
    // 'c' with 3 becomes 65 + 3 = 68, and 10 or more is rejected.
    auto small = [&](int base) {
        if (v > 9)
            fail(std::string("IT's volume column takes ") + c.volume_command + "00-" +
                 c.volume_command + "09 only");
        return base + v;
    };
    switch (c.volume_command) {
        case 0:
            break;
        case 'v':
            it.volume = v;
            break;
        case 'p':
            it.volume = 128 + v;
            break;
        case 'c':
            it.volume = small(65);
            break;
        case 'd':
            it.volume = small(75);
            break;
        case 'a':
            it.volume = small(85);
            break;
        case 'b':
            it.volume = small(95);
            break;
        case 'g':
            it.volume = small(193);
            break;
        case 'h':
            it.volume = small(203);
            break;
        default:
            fail(std::string("IT's volume column has no '") + c.volume_command + "' command");
    }

    // x and y are the high and low nibbles of the parameter, so 0x3A gives x = 3, y = 10.
    const int p = c.parameter, x = p >> 4, y = p & 15;
    auto set = [&](char letter, int param) {
        it.command = Letter(letter);
        it.parameter = param;
    };
    // XM's volume slides take the up nibble when both are given; IT would read a fine slide.
    auto slide = [&](int param) { return (param >> 4) && (param & 15) ? param & 0xF0 : param; };
    switch (c.effect) {
        case 0:
            break;
        case '0':
            // XM's 000 means no effect at all, so only a non-zero arpeggio becomes J.
            if (p) set('J', p);
            break;
        case '1':
        case '2':
            // IT reads E and F parameters from E0 upward as fine and extra-fine slides, so such
            // values cannot be passed through as plain portamento.
            if (p >= 0xE0) fail("1xx/2xx above DF have no IT equivalent; use E1x/E2x or X1x/X2x");
            set(c.effect == '1' ? 'F' : 'E', p);
            break;
        case '3':
            set('G', p);
            break;
        case '4':
            set('H', p);
            break;
        case '5':
            set('L', slide(p));
            break;
        case '6':
            set('K', slide(p));
            break;
        case '7':
            set('R', p);
            break;
        case '8':
            set('X', p);
            break;
        case '9':
            set('O', p);
            break;
        case 'A':
            set('D', slide(p));
            break;
        case 'B':
            set('B', p);
            break;
        case 'C':
            // C writes into the same volume column as the cell's own volume command, so the two
            // cannot both be kept; the level is capped at 64.
            if (it.volume >= 0)
                fail("Cxx and the volume column both set a volume; IT has one place for it");
            it.volume = std::min(p, 64);
            break;
        case 'D':
            // XM's pattern break parameter is read as two decimal digits; D32 (0x32) becomes C
            // with 3 * 10 + 2 = 32.
            if (x > 9 || y > 9) fail("Dxx takes a decimal row, D00 to D99");
            set('C', x * 10 + y);
            break;
        case 'E':
            switch (x) {
                case 0x1:
                    set('F', 0xF0 | y);
                    break;
                case 0x2:
                    set('E', 0xF0 | y);
                    break;
                case 0x3:
                    set('S', 0x10 | y);
                    break;
                case 0x4:
                    set('S', 0x30 | y);
                    break;
                case 0x5:
                    set('S', 0x20 | y);
                    break;
                case 0x6:
                    set('S', 0xB0 | y);
                    break;
                case 0x7:
                    set('S', 0x40 | y);
                    break;
                case 0x8:
                    set('S', 0x80 | y);
                    break;
                case 0x9:
                    set('Q', y);
                    break;
                case 0xA:
                    set('D', (y << 4) | 0x0F);
                    break;
                case 0xB:
                    set('D', 0xF0 | y);
                    break;
                case 0xC:
                    set('S', 0xC0 | y);
                    break;
                case 0xD:
                    set('S', 0xD0 | y);
                    break;
                case 0xE:
                    set('S', 0xE0 | y);
                    break;
                default:
                    fail("E0x and EFx have no IT equivalent");
            }
            break;
        case 'F':
            if (p == 0) fail("F00 has no IT equivalent");
            set(p < 0x20 ? 'A' : 'T', p);
            break;
        case 'G':
            set('V', std::min(p * 2, 128));
            break;
        case 'H':
            set('W', p);
            break;
        case 'P':
            set('P', ((p & 15) << 4) | (p >> 4));
            break;  // IT slides the other way round
        case 'R':
            set('Q', p);
            break;
        case 'T':
            set('I', p);
            break;
        case 'X':
            set(x == 1 ? 'F' : 'E', 0xE0 | y);
            break;
        case 'K':
            fail("IT has no Kxx; write the note off '===' instead");
            break;
        case 'L':
            fail("IT has no Lxx (set envelope position)");
            break;
        default:
            fail(std::string("effect ") + c.effect + " has no IT equivalent");
            break;
    }
    return it;
}

// Produces one packed pattern: an 8-byte header (data length, row count, four zero bytes) and the
// packed rows. Each stored cell is written as its channel with bit 0x80, a full mask, then only
// the fields the mask names. No last-value shortcuts are used, and each row ends with a 0 byte.
std::vector<uint8_t> PackPattern(const Song& song, const Pattern& p) {
    ByteBuffer data;
    for (int row = 0; row < p.rows; ++row) {
        for (int ch = 0; ch < song.channels; ++ch) {
            const Cell& c = p.cells[static_cast<size_t>(row) * song.channels + ch];
            if (c.empty()) continue;
            // instrument 0 means none; any number up to the instrument count is accepted.
            if (c.instrument > song.instruments.size()) {
                throw SongError(p.row_lines[row],
                                "instrument " + std::to_string(c.instrument) + " is not defined");
            }
            const ItCell it = Translate(c, p.row_lines[row]);
            // Mask bits: 1 note, 2 instrument, 4 volume, 8 command. A note-only cell on channel 0
            // packs as 0x81, 0x01 and the note.
            unsigned mask = (it.note >= 0 ? 1 : 0) | (it.instrument ? 2 : 0) |
                            (it.volume >= 0 ? 4 : 0) | (it.command ? 8 : 0);
            // A non-empty cell can still translate to nothing, such as arpeggio 000, and then
            // nothing is written for it.
            if (!mask) continue;
            data.U8(static_cast<unsigned>(ch + 1) | 0x80);
            data.U8(mask);
            if (it.note >= 0) data.U8(static_cast<unsigned>(it.note));
            if (it.instrument) data.U8(static_cast<unsigned>(it.instrument));
            if (it.volume >= 0) data.U8(static_cast<unsigned>(it.volume));
            if (it.command) {
                data.U8(static_cast<unsigned>(it.command));
                data.U8(static_cast<unsigned>(it.parameter));
            }
        }
        data.U8(0);
    }
    // The pattern header stores the data length in 16 bits.
    if (data.size() > 0xFFFF) throw SongError(p.line, "the pattern is too large for IT");
    ByteBuffer out;
    out.U16(static_cast<unsigned>(data.size()));
    out.U16(static_cast<unsigned>(p.rows));
    out.U32(0);
    out.Append(data.bytes());
    return std::move(out.bytes());
}

// Writes one 82-byte envelope block: flags (1 on, 2 loop, 4 sustain), point count, loop start and
// end, and sustain start and end, with the sustain point written as both. Then come three bytes
// per point, the value less `centre` and the 16-bit tick. Negative indices are written as 0, and
// four points take 18 bytes followed by 64 zeros.
void WriteEnvelope(ByteBuffer& out, const Envelope& env, int centre) {
    const size_t start = out.size();
    unsigned flags = 0;
    if (env.enabled()) {
        flags = 1 | (env.loop_start >= 0 ? 2 : 0) | (env.sustain >= 0 ? 4 : 0);
    }
    out.U8(flags);
    out.U8(static_cast<unsigned>(env.points.size()));
    out.U8(static_cast<unsigned>(std::max(0, env.loop_start)));
    out.U8(static_cast<unsigned>(std::max(0, env.loop_end)));
    out.U8(static_cast<unsigned>(std::max(0, env.sustain)));
    out.U8(static_cast<unsigned>(std::max(0, env.sustain)));
    for (const auto& point : env.points) {
        // With centre 32 a panning point of 0..64 becomes -32..32; volume points keep their value.
        out.U8(static_cast<uint8_t>(static_cast<int8_t>(point[1] - centre)));
        out.U16(static_cast<unsigned>(point[0]));
    }
    out.Zeros(82 - (out.size() - start));
}

// first_sample is the global 0-based index of this instrument's first sample; its samples are
// numbered consecutively from there.
void WriteInstrument(ByteBuffer& out, const Instrument& ins, int first_sample) {
    const size_t start = out.size();
    out.Text("IMPI", 4);
    out.Zeros(12 + 1);
    out.U8(static_cast<unsigned>(ins.nna));
    out.U8(0);  // duplicate check off
    out.U8(0);
    out.U16(
        static_cast<unsigned>(std::min(256, (ins.fadeout + 16) / 32)));  // IT counts 32 XM units
    out.U8(0);
    out.U8(60);  // pitch-pan centre C-5
    out.U8(static_cast<unsigned>(ins.global_volume));
    // A negative pan means no default pan: 32 with the 128 bit set.
    out.U8(ins.pan < 0 ? 32 | 128 : static_cast<unsigned>(ins.pan));
    out.U8(0);
    out.U8(0);
    out.U16(0x0214);
    out.U8(static_cast<unsigned>(ins.samples.size()));
    out.U8(0);
    out.Text(ins.name, 26);
    out.U8(0);  // no filter cutoff
    out.U8(0);
    out.U8(0);
    out.U8(0);
    out.U16(0);
    for (int n = 0; n < 120; ++n) {
        out.U8(static_cast<unsigned>(n));
        // Each of the 120 notes plays itself on the sample keymap[n] of this instrument, turned
        // into IT's 1-based global number; an instrument without samples maps every note to 0.
        out.U8(ins.samples.empty() ? 0 : static_cast<unsigned>(first_sample + ins.keymap[n] + 1));
    }
    WriteEnvelope(out, ins.volume_envelope, 0);
    WriteEnvelope(out, ins.panning_envelope, 32);
    // IT's third envelope slot is filled from a default Envelope.
    WriteEnvelope(out, Envelope{}, 0);
    out.Zeros(kInstrumentSize - (out.size() - start));
}

// data_offset is written at byte 72 of the header; WriteIt passes 0 and patches it once the sample
// data's position is known.
void WriteSampleHeader(ByteBuffer& out, const Sample& s, const Instrument& ins,
                       uint32_t data_offset) {
    // A loop whose end is not past its start is stored as no loop, with both loop points 0.
    const bool looped = s.loop != LoopType::kNone && s.loop_end > s.loop_start;
    out.Text("IMPS", 4);
    out.Zeros(12 + 1);
    out.U8(64);
    // Flags: 1 sample present, 2 sixteen-bit, 8 compressed, then 16 loop and 64 ping-pong.
    unsigned flags = 1 | 8 | (s.sixteen_bit ? 2 : 0);
    if (looped) flags |= 16 | (s.loop == LoopType::kPingPong ? 64 : 0);
    out.U8(flags);
    out.U8(static_cast<unsigned>(s.volume));
    out.Text(s.name, 26);
    out.U8(1);  // signed data
    // A negative pan writes 32 without the 0x80 use bit; otherwise pan 0..255 is quartered, so 128
    // becomes 0x80 | 32.
    out.U8(s.pan < 0 ? 32 : 0x80 | static_cast<unsigned>(std::min(64, s.pan / 4)));
    out.U32(static_cast<uint32_t>(s.frames.size()));
    out.U32(looped ? s.loop_start : 0);
    out.U32(looped ? s.loop_end : 0);
    out.U32(static_cast<uint32_t>(std::lround(s.c5_rate)));
    out.U32(0);
    out.U32(0);
    out.U32(data_offset);
    static const uint8_t kVibratoType[] = {0, 2, 1, 1, 3};  // sine, square, ramp down, -, random
    out.U8(static_cast<unsigned>(ins.vibrato_rate));
    out.U8(static_cast<unsigned>(ins.vibrato_depth));
    out.U8(static_cast<unsigned>(ins.vibrato_sweep));
    out.U8(kVibratoType[static_cast<int>(ins.vibrato_type)]);
}

}  // namespace

std::vector<uint8_t> WriteIt(const Song& song) {
    if (song.instruments.size() > 99) throw SongError(0, "an IT song has at most 99 instruments");
    if (song.orders.size() > 255) throw SongError(0, "an IT song has at most 255 orders");
    if (song.channels < 1 || song.channels > 64)
        throw SongError(0, "an IT song has 1 to 64 channels");
    // samples lists every sample in instrument order, owners holds the instrument of each entry,
    // and first_sample[i] is where instrument i's samples begin.
    std::vector<const Sample*> samples;
    std::vector<const Instrument*> owners;
    std::vector<int> first_sample;
    for (const Instrument& ins : song.instruments) {
        first_sample.push_back(static_cast<int>(samples.size()));
        for (const Sample& s : ins.samples) {
            samples.push_back(&s);
            owners.push_back(&ins);
        }
    }
    if (samples.size() > kMostSamples) {
        // Finds the instrument holding the 256th sample by pointer distance from the start of the
        // instruments. The error then points at that sample's recipe line when the instrument has
        // one, otherwise at the instrument's own line.
        const size_t owner = static_cast<size_t>(owners[kMostSamples] - song.instruments.data());
        const size_t within = kMostSamples - static_cast<size_t>(first_sample[owner]);
        const Instrument& ins = song.instruments[owner];
        throw SongError(within < ins.recipes.size() ? ins.recipes[within].line : ins.line,
                        "an IT song holds at most " + std::to_string(kMostSamples) +
                            " samples in all; this is sample " + std::to_string(kMostSamples + 1));
    }
    std::vector<std::vector<uint8_t>> packed_patterns;
    // Packing and compressing come before any output, so a cell IT cannot express throws before
    // the module is laid out.
    for (const Pattern& p : song.patterns) packed_patterns.push_back(PackPattern(song, p));
    std::vector<std::vector<uint8_t>> sample_data;
    for (const Sample* s : samples) sample_data.push_back(CompressIt214(s->frames, s->sixteen_bit));

    // The order list ends with 255.
    const size_t orders = song.orders.size() + 1;  // with the end marker
    ByteBuffer out;
    out.Text("IMPM", 4);
    out.Text(song.title, 26);
    out.U16(0x1004);  // row highlights every 4 and 16 rows
    out.U16(static_cast<unsigned>(orders));
    out.U16(static_cast<unsigned>(song.instruments.size()));
    out.U16(static_cast<unsigned>(samples.size()));
    out.U16(static_cast<unsigned>(song.patterns.size()));
    out.U16(0x0214);
    out.U16(0x0214);
    out.U16(1 | 4 | (song.linear_frequencies ? 8 : 0));  // stereo, instruments, linear slides
    out.U16(0);
    out.U8(static_cast<unsigned>(song.global_volume));
    out.U8(static_cast<unsigned>(song.mix_volume));
    out.U8(static_cast<unsigned>(song.speed));
    out.U8(static_cast<unsigned>(song.tempo));
    out.U8(static_cast<unsigned>(song.separation));
    out.U8(0);
    out.U16(0);
    out.U32(0);
    out.U32(0);
    // Channels past the song's count are switched off (pan + 128), which sets the count.
    for (int ch = 0; ch < 64; ++ch) {
        // Channels without an entry in channel_pan default to the centre pan 32.
        const int pan = ch < static_cast<int>(song.channel_pan.size()) ? song.channel_pan[ch] : 32;
        out.U8(ch < song.channels ? static_cast<unsigned>(pan) : 32 + 128);
    }
    // Every channel's volume is 64.
    for (int ch = 0; ch < 64; ++ch) out.U8(64);
    for (int o : song.orders) out.U8(static_cast<unsigned>(o));
    out.U8(255);

    // One table of 32-bit offsets: instruments first, then samples, then patterns, with slot
    // running through all three loops in that order.
    const size_t table = out.size();
    out.Zeros(4 * (song.instruments.size() + samples.size() + song.patterns.size()));
    size_t slot = table;
    for (size_t i = 0; i < song.instruments.size(); ++i, slot += 4) {
        out.PatchU32(slot, static_cast<uint32_t>(out.size()));
        WriteInstrument(out, song.instruments[i], first_sample[i]);
    }
    std::vector<size_t> sample_headers;
    for (size_t i = 0; i < samples.size(); ++i, slot += 4) {
        out.PatchU32(slot, static_cast<uint32_t>(out.size()));
        sample_headers.push_back(out.size());
        WriteSampleHeader(out, *samples[i], *owners[i], 0);
    }
    // Sample data before the patterns: libxmp's 8-bit decoder reads a little past the last
    // block and loses its final frames when that block ends the file.
    for (size_t i = 0; i < samples.size(); ++i) {
        // The sample header's data offset sits 72 bytes into it, after the 48-byte head and five
        // 32-bit fields: length, loop start, loop end, C-5 rate and sustain loop.
        out.PatchU32(sample_headers[i] + 72, static_cast<uint32_t>(out.size()));
        out.Append(sample_data[i]);
    }
    for (size_t i = 0; i < song.patterns.size(); ++i, slot += 4) {
        out.PatchU32(slot, static_cast<uint32_t>(out.size()));
        out.Append(packed_patterns[i]);
    }
    return std::move(out.bytes());
}

}  // namespace vantrel::modwriter
